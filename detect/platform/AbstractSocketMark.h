#pragma once

#include <QByteArray>

#include "platform/IRunningMark.h"

namespace pellora::detect {

// A running mark as a Unix socket bound to the name in the abstract namespace (of this network
// namespace): the name is held exactly while some process keeps such a socket, and it goes with
// the process.
class AbstractSocketMark : public IRunningMark {
public:
    bool isHeld(const QByteArray& name) const override;
};

// Holds a mark for as long as the object lives (a program that shows it runs).
class HeldMark {
public:
    explicit HeldMark(const QByteArray& name);
    ~HeldMark();
    HeldMark(const HeldMark&) = delete;
    HeldMark& operator=(const HeldMark&) = delete;

    // False when the name was held already (or no socket could be made).
    bool isHeld() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace pellora::detect
