#pragma once

#include <string>
#include <vector>

#include "core/transport/BodySink.h"
#include "transfer/CountedBody.h"

namespace pellora {

class IProcessCallback;
class PartFile;

// The resumable download of the TQ7 and QiNiu stores. The bytes gather in a part file named after
// the content's SHA-1 (PartFile) and grow by ranged GETs from the part file's size on:
// - a 206 must say it starts exactly there, or its body is refused and the part file keeps only
//   what it had;
// - a 200 (a store that ignores ranges) starts the part file again from zero;
// - a 416 while the part file already holds the whole object goes on to the check;
// - only a 2xx body ever reaches the part file, and no more of it than its answer announces (an
//   answer that announces no length writes nothing); a body that ends short of that length fails
//   the run, keeping what came.
// The SHA-1 is computed while the bytes are written; the target is replaced only by content with
// the expected SHA-1, and a part file with any other content is dropped. A failed or cancelled run
// that leaves the part file empty removes it and the side folder.
class RangedDownload : private IBodySink {
public:
    // tag names the requests in the dump; failure is the message of a download the store refused.
    RangedDownload(std::string tag, std::string failure, const std::string* proxy);

    // True once the target holds the verified content; false after a cancel (the part file keeps
    // its good prefix for the next try). Throws NimbException otherwise: before any file is touched
    // when sha1 is not 40 hex digits.
    bool run(const std::string& url, const std::string& target, const std::string& sha1,
             IProcessCallback* progress);

private:
    bool begin(int status, const std::vector<std::string>& headers) override;
    size_t write(const char* data, size_t n) override;
    // Whether the answer's body may go on the part file, and from where.
    bool acceptAnswer(int status, const std::vector<std::string>& headers);
    static void dropIfEmpty(PartFile& part);

    std::string tag_;
    std::string failure_;
    const std::string* proxy_;
    // Valid during run only.
    PartFile* part_ = nullptr;
    bool decided_ = false;
    CountedBody count_{CountedBody::Length::kRequired};
};

}  // namespace pellora
