/*
 * Runs one program to its end and hands back its exit code and standard output. Waiting for the
 * start and waiting for the end each get the full timeoutMs, so a call can last longer than that.
 */
#include "platform/FixedCommand.h"

#include <QProcess>
#include <QProcessEnvironment>

namespace pellora::detect {

std::optional<CommandAnswer> runFixedCommand(const QString& program, const QStringList& arguments,
                                             int timeoutMs) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(timeoutMs)) {
        return std::nullopt;
    }
    // After kill() the second wait lets the process be collected before its QProcess is destroyed;
    // the result stays none even if it ends then.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(timeoutMs);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit) {
        return std::nullopt;
    }
    return CommandAnswer{process.exitCode(), process.readAllStandardOutput()};
}

}  // namespace pellora::detect
