#include "core/address/ResolverHook.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <gnu/lib-names.h>
#include <netdb.h>
#include <netinet/in.h>

#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "core/address/CodePatcher.h"
#include "core/address/NearCodePage.h"
#include "core/platform/RegistryStore.h"

namespace pellora {

namespace {

using GetAddrInfoFunction = int (*)(const char*, const char*, const addrinfo*, addrinfo**);

int hookedGetAddrInfo(const char* name, const char* service, const addrinfo* hints, addrinfo** result);

// The lock of the override map: taken by a compare-exchange of 0 to 1 in a busy loop, released
// by a decrement. It is held for map walks only, never across a real lookup.
class SpinLockHolder {
public:
    explicit SpinLockHolder(std::atomic<int>& word) : word_(word) {
        int expected = 0;
        while (
            !word_.compare_exchange_weak(expected, 1, std::memory_order_acquire, std::memory_order_relaxed)) {
            expected = 0;
            std::this_thread::yield();
        }
    }
    ~SpinLockHolder() { word_.fetch_sub(1, std::memory_order_release); }

    SpinLockHolder(const SpinLockHolder&) = delete;
    SpinLockHolder& operator=(const SpinLockHolder&) = delete;

private:
    std::atomic<int>& word_;
};

GetAddrInfoFunction findRealGetAddrInfo() {
    // libc's own entry rather than whatever is interposed before it (a sanitizer runtime, say).
    void* symbol = nullptr;
    if (void* libc = dlopen(LIBC_SO, RTLD_LAZY | RTLD_NOLOAD)) {
        symbol = dlsym(libc, "getaddrinfo");
        dlclose(libc);
    }
    if (!symbol) {
        symbol = dlsym(RTLD_DEFAULT, "getaddrinfo");
    }
    return reinterpret_cast<GetAddrInfoFunction>(symbol);
}

class ResolverHookState {
public:
    ResolverHookState() : real_(findRealGetAddrInfo()), callReal_(real_) { mapAlive_ = true; }

    // Library unload: no patch may outlive the code it jumps to.
    ~ResolverHookState() {
        removePatch();
        mapAlive_ = false;
        {
            SpinLockHolder hold(mapLock_);
            overrides_.clear();
        }
        if (attached_) {
            // Someone patched over the hook and it could not be taken out: calls still go
            // through the trampolines, so their page stays mapped.
            static_cast<void>(page_.release());
        }
    }

    ResolverHookState(const ResolverHookState&) = delete;
    ResolverHookState& operator=(const ResolverHookState&) = delete;

    void install() {
        std::lock_guard<std::mutex> guard(patchMutex_);
        if (!switchOn() || !real_ || attached_) {
            return;
        }
        if (!page_) {
            page_ = NearCodePage::mapNear(reinterpret_cast<const void*>(real_));
            if (!page_) {
                return;
            }
        }
        // A fresh slot each time: a thread that entered an earlier patch may still run its slot.
        const size_t slots = page_->size() / kTrampolineSize;
        uint8_t* slot = page_->data() + (nextSlot_++ % slots) * kTrampolineSize;
        // The detour runs as soon as the patch is written, and must then call the trampoline.
        callReal_.store(reinterpret_cast<GetAddrInfoFunction>(slot), std::memory_order_release);
        if (installDetour(slot, reinterpret_cast<void*>(real_),
                          reinterpret_cast<const void*>(&hookedGetAddrInfo)) != DetourResult::kOk) {
            callReal_.store(real_, std::memory_order_release);
            return;
        }
        slot_ = slot;
        attached_ = true;
    }

    void uninstall() {
        {
            SpinLockHolder hold(mapLock_);
            overrides_.clear();
        }
        removePatch();
    }

    void setEnabled(bool enabled) { enabled_ = enabled; }

    bool isActive() { return enabled_ && switchOn() && mapAlive_ && attached_; }

    void addOverride(const std::string& host, const std::string& address) {
        if (host.empty() || address.empty() || !isActive()) {
            return;
        }
        in_addr parsed{};
        const bool valid = inet_pton(AF_INET, address.c_str(), &parsed) == 1;
        SpinLockHolder hold(mapLock_);
        if (valid) {
            overrides_[host] = parsed.s_addr;
        } else {
            overrides_.erase(host);
        }
    }

    void removeOverride(const std::string& host) {
        if (!isActive()) {
            return;
        }
        SpinLockHolder hold(mapLock_);
        overrides_.erase(host);
    }

    void reloadSwitch() { switch_ = readSwitch(); }

    const void* target() const { return reinterpret_cast<const void*>(real_); }

    int lookup(const char* name, const char* service, const addrinfo* hints, addrinfo** result) {
        const GetAddrInfoFunction callReal = callReal_.load(std::memory_order_acquire);
        if (!enabled_ || !name || !mapAlive_) {
            return callReal(name, service, hints, result);
        }
        const std::optional<uint32_t> address = findOverride(name);
        const int status = callReal(name, service, hints, result);
        if (status != 0 || !address || !result || !*result) {
            return status;
        }
        addrinfo* first = *result;
        if (first->ai_family == AF_INET && first->ai_addr && first->ai_addrlen >= sizeof(sockaddr_in)) {
            reinterpret_cast<sockaddr_in*>(first->ai_addr)->sin_addr.s_addr = *address;
        }
        return 0;
    }

private:
    static int readSwitch() {
        const std::optional<long long> value = readRegistryInt(kResolverHookKeyPath, kResolverHookSwitchName);
        return value && *value == 1 ? 0 : 1;
    }

    bool switchOn() {
        int value = switch_;
        if (value < 0) {
            value = readSwitch();
            switch_ = value;
        }
        return value == 1;
    }

    // The first override in key order whose host occurs in name.
    std::optional<uint32_t> findOverride(const char* name) {
        SpinLockHolder hold(mapLock_);
        for (const auto& [host, address] : overrides_) {
            if (std::strstr(name, host.c_str())) {
                return address;
            }
        }
        return std::nullopt;
    }

    void removePatch() {
        std::lock_guard<std::mutex> guard(patchMutex_);
        if (attached_ &&
            removeDetour(slot_, reinterpret_cast<const void*>(&hookedGetAddrInfo)) == DetourResult::kOk) {
            attached_ = false;
        }
    }

    const GetAddrInfoFunction real_;
    // What the detour calls: the trampoline while patched (and afterwards, for late threads).
    std::atomic<GetAddrInfoFunction> callReal_;
    std::atomic<bool> enabled_{false};
    std::atomic<int> switch_{-1};  // -1 until read from the store
    std::atomic<bool> mapAlive_{false};
    std::atomic<int> mapLock_{0};
    std::map<std::string, uint32_t> overrides_;

    std::mutex patchMutex_;
    std::unique_ptr<NearCodePage> page_;
    size_t nextSlot_ = 0;
    uint8_t* slot_ = nullptr;
    std::atomic<bool> attached_{false};
};

ResolverHookState& hookState() {
    static ResolverHookState state;
    return state;
}

// Made at library load, so it is destroyed at unload after everything made later (the module).
[[maybe_unused]] const ResolverHookState& loadedState = hookState();

int hookedGetAddrInfo(const char* name, const char* service, const addrinfo* hints, addrinfo** result) {
    return hookState().lookup(name, service, hints, result);
}

}  // namespace

void installResolverHook() {
    hookState().install();
}

void uninstallResolverHook() {
    hookState().uninstall();
}

void setResolverHookEnabled(bool enabled) {
    hookState().setEnabled(enabled);
}

bool isResolverHookActive() {
    return hookState().isActive();
}

void addResolverOverride(const std::string& host, const std::string& address) {
    hookState().addOverride(host, address);
}

void removeResolverOverride(const std::string& host) {
    hookState().removeOverride(host);
}

void reloadResolverHookSwitch() {
    hookState().reloadSwitch();
}

const void* resolverHookTarget() {
    return hookState().target();
}

}  // namespace pellora
