/*
 * Each call signs one step through a DoviFileApi of its own; the signer keeps just the raw
 * transfer pointer, so a non-null transfer must outlive it.
 */
#include "transfer/Tq7StepSigner.h"

#include "api/dovi/DoviFileApi.h"

namespace pellora {

Tq7StepSigner documentServiceStepSigner(IProcessCallback* transfer) {
    return [transfer](const Session& session, const std::string& key, const std::string& stage,
                      const std::string& uploadId, const std::string& type, int part) {
        DoviFileApi api;
        api.setTransfer(transfer);
        return api.requestTq7BlockSync(session, key, stage, uploadId, type, part);
    };
}

}  // namespace pellora
