#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace pellora::detect {

// What a program answered: its exit code and its standard output.
struct CommandAnswer {
    int exitCode = -1;
    QByteArray output;
};

// Runs a program with a fixed argument list (never through a shell), without input and in the C
// locale, so that its answer reads the same on every machine. None when it cannot be started,
// crashes or does not end within the time.
std::optional<CommandAnswer> runFixedCommand(const QString& program, const QStringList& arguments,
                                             int timeoutMs);

}  // namespace pellora::detect
