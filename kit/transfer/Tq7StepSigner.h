#pragma once

#include <functional>
#include <string>

#include "pellora/Tq7BlockUploadInfo.h"

namespace pellora {

class IProcessCallback;
class Session;

// Gets one step of a TQ7 multipart upload signed: (session, object key, stage "uploading",
// "complete" or "abort", upload id, content type, part number, sent only when above 0) gives the
// signed URL and headers of that step. Throws NimbException when the signer refuses.
using Tq7StepSigner = std::function<Tq7BlockUploadInfo(const Session& session, const std::string& objectKey,
                                                       const std::string& stage, const std::string& uploadId,
                                                       const std::string& contentType, int partNumber)>;

// The document service's signing of the steps (its TQ7 block request). transfer (not owned, may be
// null): the transfer whose cancel also stops these requests.
Tq7StepSigner documentServiceStepSigner(IProcessCallback* transfer);

}  // namespace pellora
