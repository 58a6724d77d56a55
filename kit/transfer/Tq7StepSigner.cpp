#include "transfer/Tq7StepSigner.h"

#include "core/transport/NimbException.h"

namespace pellora {

Tq7StepSigner documentServiceStepSigner() {
    return [](const Session&, const std::string&, const std::string&, const std::string&, const std::string&,
              int) -> Tq7BlockUploadInfo { throw NimbException("TQ7 step signing is not available"); };
}

}  // namespace pellora
