#pragma once

namespace pellora {

// Progress and cancellation of one transfer. The transport reports progress from libcurl's thread
// and aborts the transfer at the next report once isCanceled is true.
class IProcessCallback {
public:
    virtual ~IProcessCallback() = default;

    // Byte counts as doubles: the whole size and what is done so far.
    virtual void progress(double total, double done) = 0;
    virtual bool isCanceled() = 0;
};

}  // namespace pellora
