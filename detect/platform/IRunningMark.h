#pragma once

#include <QByteArray>

namespace pellora::detect {

// The named mark a program holds while it runs, by which others see that it runs.
class IRunningMark {
public:
    virtual ~IRunningMark() = default;
    virtual bool isHeld(const QByteArray& name) const = 0;
};

}  // namespace pellora::detect
