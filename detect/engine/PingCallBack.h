#pragma once

#include <QString>

namespace pellora::detect {

// Told the outcome of one probe: a list of addresses succeeds on its first reachable address and
// fails with the error text of its last.
class PingCallBack {
public:
    virtual ~PingCallBack() = default;
    virtual void onSuccess() = 0;
    virtual void onFailed(const QString& error) = 0;
};

}  // namespace pellora::detect
