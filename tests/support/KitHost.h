#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "pellora/INimbModule.h"
#include "pellora/Session.h"

namespace pellora::test {

// What a host program tells the kit of itself; its usage events carry it, and are sent only for a
// known platform id.
struct HostIdentity {
    std::string appName;
    std::string appVersion;
    std::string deviceId;
    std::string platformUId;
};

// What a sign-in delivered: "signed in" with the session, or the failure ("no answer" in time).
struct KitSignin {
    std::string outcome;
    Session session;
};

// The kit as a host program holds it: loaded by its absolute path (or linked in), started in a
// work folder, told the servers and the host, and shut down. The kit keeps the contexts it is given
// only weakly: this object owns them until the library is closed.
class KitHost {
public:
    using ModuleEntry = INimbModule* (*)();

    // Loads the library with dlopen and looks up its module; module() is null when that failed,
    // and failure() says why.
    explicit KitHost(const std::string& libraryPath);
    // The kit linked into this program.
    explicit KitHost(ModuleEntry entry);
    // Releases the module unless release() did, then closes the library.
    ~KitHost();
    KitHost(const KitHost&) = delete;
    KitHost& operator=(const KitHost&) = delete;

    INimbModule* module() const { return module_; }
    const std::string& failure() const { return failure_; }

    // The module's configuration, with the work folder set.
    INimbConfig* start(const std::string& workFolder);
    // The servers of the services. Without a document server the kit gets no document context; an
    // empty drive server is named as none.
    void setServers(const std::string& account, const std::string& dovi = "", const std::string& drive = "");
    void setIdentity(const HostIdentity& identity);

    // Signs in through an account facade of its own, waiting up to limit for the answer. It copies
    // the session through the kit's exported class: a host that calls it links the kit.
    KitSignin signIn(const std::string& account, const std::string& password,
                     std::chrono::milliseconds limit);
    // INimbModule::release: true when the kit is shut down.
    bool release();
    // Closes the library without releasing the module first, as a host that frees the library
    // without a release does: the module's destructor shuts the kit down then. The host has let go
    // of every facade and callback it had from the kit before.
    void unload();

private:
    class Servers;
    class Identity;

    void* library_ = nullptr;
    INimbModule* module_ = nullptr;
    std::string failure_;
    bool released_ = false;
    std::shared_ptr<Servers> servers_;
    std::shared_ptr<Identity> identity_;
};

}  // namespace pellora::test
