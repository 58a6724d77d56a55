/*
 * Reads the state of the three firewall profiles and reduces them to one step report. An
 * unreadable profile outweighs everything else, then comes an open private or public profile, then
 * the domain profile; only when none applies is the firewall reported as off.
 */
#include "engine/FirewallCheck.h"

#include "engine/Diagnostics.h"
#include "platform/IFirewall.h"

namespace pellora::detect {

namespace {

// A negative state means the profile could not be read; it gets its heading in the diagnostics but
// no state line.
int readProfile(IFirewall& firewall, FirewallProfile profile, const char* word) {
    const int state = firewall.profileState(profile);
    qCDebug(detectDiagnostics).noquote() << QString("Settings for the firewall %1 profile:").arg(word);
    if (state >= 0) {
        qCDebug(detectDiagnostics).noquote()
            << QString::fromUtf8("防火墙状态 : %1").arg(QString::fromUtf8(state == 1 ? "已打开" : "已关闭"));
    }
    return state;
}

}  // namespace

StepReport FirewallCheck::detectFirewall(IFirewall& firewall) {
    const int publicState = readProfile(firewall, FirewallProfile::Public, "public");
    const int privateState = readProfile(firewall, FirewallProfile::Private, "private");
    const int domainState = readProfile(firewall, FirewallProfile::Domain, "domain");
    const auto failed = [](const char* line) {
        return StepReport().event(DetectEvent::FirewallDetectFailed).line(QString::fromUtf8(line));
    };
    if (publicState < 0 || privateState < 0 || domainState < 0) {
        return failed("无法检查防火墙状态");
    }
    // With public 1 and domain 1 the general line is reported; the domain line needs public and
    // private both not 1.
    if (privateState == 1 || publicState == 1) {
        return failed("防火墙为打开状态");
    }
    if (domainState == 1) {
        return failed("域防火墙为打开状态");
    }
    return StepReport().line(QString::fromUtf8("防火墙为关闭状态"));
}

}  // namespace pellora::detect
