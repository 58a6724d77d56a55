#include "core/address/ResolverHook.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <gnu/lib-names.h>
#include <netdb.h>
#include <netinet/in.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "core/address/CodePatcher.h"
#include "core/address/NearCodePage.h"
#include "core/platform/Futex.h"
#include "core/platform/ProcessMaps.h"
#include "core/platform/RegistryStore.h"
#include "core/platform/ThreadStopper.h"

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

// What the detour calls for the real lookup: a patch's trampoline, or getaddrinfo itself while
// there is no patch. Counts the lookups that may still call it, so that a trampoline is filled
// again, and the library unloaded, only once none can.
class CallTarget {
public:
    void setFunction(GetAddrInfoFunction function) { function_.store(function); }
    GetAddrInfoFunction function() const { return function_.load(); }

    bool idle() const { return calls_.load() == 0; }

    // Returns once no lookup is counted here. Lookups are not woken for: one that woke the
    // waiter would still be running the library's code afterwards.
    void waitUntilIdle() {
        constexpr auto kRecheck = std::chrono::milliseconds(1);
        for (uint32_t calls = calls_.load(); calls != 0; calls = calls_.load()) {
            futexWait(calls_, calls, kRecheck);
        }
    }

    // The target a lookup calls, counted: one that is replaced between its reading and its
    // counting is let go and the new one taken, so a target that is no longer current and is
    // idle is never called again.
    static CallTarget& enter(const std::atomic<CallTarget*>& current) {
        for (;;) {
            CallTarget* target = current.load();
            target->calls_.fetch_add(1);
            if (current.load() == target) {
                return *target;
            }
            target->leave();
        }
    }

    void leave() { calls_.fetch_sub(1); }

private:
    std::atomic<GetAddrInfoFunction> function_{nullptr};
    std::atomic<uint32_t> calls_{0};
};

class CountedCall {
public:
    explicit CountedCall(const std::atomic<CallTarget*>& current) : target_(CallTarget::enter(current)) {}
    ~CountedCall() { target_.leave(); }
    CountedCall(const CountedCall&) = delete;
    CountedCall& operator=(const CountedCall&) = delete;

    GetAddrInfoFunction function() const { return target_.function(); }

private:
    CallTarget& target_;
};

// What a trampoline slot of the page holds. A slot is filled only when no thread can be running
// in it or be about to.
enum class SlotState {
    kFree,
    kAttached,
    kDraining,  // the patch is out: free once no lookup may still call the trampoline
    kRetired,   // its moved code calls out, so a thread may come back into it at any time
};

class ResolverHookState {
public:
    ResolverHookState() : real_(findRealGetAddrInfo()) {
        unpatched_.setFunction(real_);
        mapAlive_ = true;
    }

    // Library unload: no patch may outlive the code it jumps to, and no lookup may still be
    // running in the detour when the code goes.
    ~ResolverHookState() {
        removePatch();
        mapAlive_ = false;
        {
            SpinLockHolder hold(mapLock_);
            overrides_.clear();
        }
        if (attached_) {
            // The patch could not be taken out (another thread would not stop, or someone patched
            // over it): the relay is sent to the original instead, and the page, which calls go
            // through from now on, is kept.
            disarmDetour(slot_);
        }
        if (everAttached_) {
            drainDetour();
        }
        bool keepPage = attached_;
        for (SlotState state : slots_) {
            keepPage = keepPage || state == SlotState::kRetired;
        }
        if (keepPage) {
            static_cast<void>(page_.release());
        }
        // Threads released by the last removal may still be leaving the signal handler.
        ThreadStopper::waitUntilAllLeft();
    }

    ResolverHookState(const ResolverHookState&) = delete;
    ResolverHookState& operator=(const ResolverHookState&) = delete;

    void install() {
        std::lock_guard<std::mutex> guard(patchMutex_);
        if (!switchOn()) {
            // A patch that an earlier removal could not take out is not wanted now either.
            removePatchLocked();
            return;
        }
        if (!real_ || attached_) {
            return;
        }
        const std::optional<size_t> slot = freeSlot();
        if (!slot || prepareDetour(slotCode(*slot), reinterpret_cast<void*>(real_),
                                   reinterpret_cast<const void*>(&hookedGetAddrInfo)) != DetourResult::kOk) {
            return;
        }
        // The detour calls the trampoline as soon as the jump is in; a lookup still inside the
        // detour from an earlier patch may call it even before. The slot is complete by now.
        current_.store(&slotTargets_[*slot]);
        if (attachDetour(slotCode(*slot)) != DetourResult::kOk) {
            current_.store(&unpatched_);
            slots_[*slot] = SlotState::kDraining;
            return;
        }
        slots_[*slot] = SlotState::kAttached;
        slot_ = slotCode(*slot);
        attached_ = true;
        everAttached_ = true;
    }

    bool uninstall() {
        {
            SpinLockHolder hold(mapLock_);
            overrides_.clear();
        }
        return removePatch();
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
        const CountedCall call(current_);
        const GetAddrInfoFunction callReal = call.function();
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

    void waitUntilNoLookupIsCounted() {
        unpatched_.waitUntilIdle();
        for (size_t i = 0; i < slots_.size(); ++i) {
            slotTargets_[i].waitUntilIdle();
        }
    }

    // Returns once no thread runs the detour's code or is about to: the counted lookups have
    // ended, and with every thread held none stands in this library's code, where a thread is
    // between the patch's jump and its counting, or between its last count and its return.
    void drainDetour() {
        constexpr int kAttempts = 100;
        const std::optional<Mapping> code = mappingOf(reinterpret_cast<const void*>(&hookedGetAddrInfo));
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            waitUntilNoLookupIsCounted();
            bool inside = false;
            {
                const std::unique_ptr<ThreadStopper> threads = ThreadStopper::stopOtherThreads();
                if (!threads || !code) {
                    return;
                }
                for (size_t i = 0; i < threads->threadCount(); ++i) {
                    inside = inside || code->contains(threads->instructionPointer(i));
                }
            }
            if (!inside) {
                return;
            }
            std::this_thread::yield();
        }
    }

    uint8_t* slotCode(size_t slot) const { return page_->data() + slot * kTrampolineSize; }

    // A slot no thread can be in; none when every slot may still be in use: the hook stays off.
    std::optional<size_t> freeSlot() {
        if (!page_) {
            page_ = NearCodePage::mapNear(reinterpret_cast<const void*>(real_));
            if (!page_) {
                return std::nullopt;
            }
            slots_.assign(page_->size() / kTrampolineSize, SlotState::kFree);
            slotTargets_ = std::make_unique<CallTarget[]>(slots_.size());
            for (size_t i = 0; i < slots_.size(); ++i) {
                slotTargets_[i].setFunction(reinterpret_cast<GetAddrInfoFunction>(slotCode(i)));
            }
        }
        for (size_t i = 0; i < slots_.size(); ++i) {
            if (slots_[i] == SlotState::kFree ||
                (slots_[i] == SlotState::kDraining && slotTargets_[i].idle())) {
                return i;
            }
        }
        return std::nullopt;
    }

    // Takes the patch out; true once none is in. It stays when the other threads cannot be held
    // still, and the next removal or install tries again. Lookups that are already in the detour
    // finish through the trampoline, which is kept until they have.
    bool removePatch() {
        std::lock_guard<std::mutex> guard(patchMutex_);
        return removePatchLocked();
    }

    bool removePatchLocked() {
        if (!attached_) {
            return true;
        }
        if (removeDetour(slot_, reinterpret_cast<const void*>(&hookedGetAddrInfo)) != DetourResult::kOk) {
            return false;
        }
        attached_ = false;
        current_.store(&unpatched_);
        const size_t slot = static_cast<size_t>(slot_ - page_->data()) / kTrampolineSize;
        slots_[slot] = trampolineMakesCalls(slot_) ? SlotState::kRetired : SlotState::kDraining;
        return true;
    }

    const GetAddrInfoFunction real_;
    CallTarget unpatched_;
    std::unique_ptr<CallTarget[]> slotTargets_;  // one per slot of the page
    std::atomic<CallTarget*> current_{&unpatched_};
    std::atomic<bool> enabled_{false};
    std::atomic<int> switch_{-1};  // -1 until read from the store
    std::atomic<bool> mapAlive_{false};
    std::atomic<int> mapLock_{0};
    std::map<std::string, uint32_t> overrides_;

    std::mutex patchMutex_;
    std::unique_ptr<NearCodePage> page_;
    std::vector<SlotState> slots_;
    uint8_t* slot_ = nullptr;
    std::atomic<bool> attached_{false};
    bool everAttached_ = false;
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

bool uninstallResolverHook() {
    return hookState().uninstall();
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
