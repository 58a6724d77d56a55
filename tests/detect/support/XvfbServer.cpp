#include "XvfbServer.h"

namespace pellora::detect::test {

XvfbServer::XvfbServer() {
    // Xvfb writes the display number it took to the descriptor it is given once it accepts
    // clients: its standard output here.
    process_.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "320x240x24"});
    QByteArray output;
    while (!output.contains('\n') && process_.waitForReadyRead(20000)) {
        output += process_.readAllStandardOutput();
    }
    if (output.contains('\n')) {
        display_ = ":" + output.trimmed();
    }
}

XvfbServer::~XvfbServer() {
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(10000)) {
            process_.kill();
            process_.waitForFinished(10000);
        }
    }
}

}  // namespace pellora::detect::test
