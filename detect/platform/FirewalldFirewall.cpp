#include "platform/FirewalldFirewall.h"

#include <QByteArray>
#include <QList>

#include "platform/FixedCommand.h"

namespace pellora::detect {

namespace {

// firewall-cmd's exit code for a daemon that does not run.
constexpr int kNotRunning = 252;

// -1, 0 or 1 for the exit code and output of "firewall-cmd --state".
int stateOfAnswer(int exitCode, const QByteArray& output) {
    const QByteArray state = output.split('\n').value(0).trimmed();
    if (exitCode == 0 && state == "running") {
        return 1;
    }
    if (exitCode == kNotRunning && state == "not running") {
        return 0;
    }
    return -1;
}

}  // namespace

FirewalldFirewall::FirewalldFirewall(const QString& program, int timeoutMs)
    : program_(program), timeoutMs_(timeoutMs) {}

int FirewalldFirewall::profileState(FirewallProfile) {
    const std::optional<CommandAnswer> answer = runFixedCommand(program_, {"--state"}, timeoutMs_);
    return answer ? stateOfAnswer(answer->exitCode, answer->output) : -1;
}

}  // namespace pellora::detect
