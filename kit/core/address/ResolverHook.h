#pragma once

#include <string>

namespace pellora {

// Lets a request reach a chosen IPv4 address of a host while its URL keeps the host name (so
// TLS still checks that name): libc's getaddrinfo is patched in memory to run through a detour
// that, for a name containing an overridden host, replaces the address of the first IPv4 result
// of the real lookup.

// Where the switch that turns the whole hook off lives in the registry store: the integer 1
// there keeps libc untouched.
constexpr const char* kResolverHookKeyPath = "HKEY_CURRENT_USER\\Software\\Trevassa\\Office\\6.0\\Common";
constexpr const char* kResolverHookSwitchName = "disablepellorahook";

// Patches getaddrinfo unless the switch forbids it, it is patched already, or the patch cannot
// be made safely (libc stays untouched then): the other threads of the process are held still
// while the bytes change, and a thread that cannot be held keeps the hook off. Run by the
// module's start-up. A patch that the switch now forbids is taken out instead.
void installResolverHook();
// Drops every override and takes the patch out; true when no patch is in afterwards. The patch
// stays while a thread cannot be held still, and every later removal, and an install that the
// switch forbids, tries again. Run by the module's release; the patch is also taken out when the
// library is unloaded, which waits for lookups that are inside the detour.
bool uninstallResolverHook();

void setResolverHookEnabled(bool enabled);
// True when enabled, allowed by the switch and getaddrinfo is patched: only then do overrides
// take effect.
bool isResolverHookActive();

// From now on lookups of names containing host answer address (dotted IPv4) in their first IPv4
// result. Nothing happens while the hook is not active; text that is no dotted IPv4 address
// drops the host's override.
void addResolverOverride(const std::string& host, const std::string& address);
void removeResolverOverride(const std::string& host);

// The switch is read from the registry store once, on first use; this reads it again.
void reloadResolverHookSwitch();

// The code the hook patches: libc's getaddrinfo (null when it was not found).
const void* resolverHookTarget();

}  // namespace pellora
