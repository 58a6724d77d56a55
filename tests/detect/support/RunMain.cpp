// Runs one detection on the diagnosis program's engine and prints the run's detect log. Without a
// window, what the window would do between the signals (asking for the repairs and the success
// feedback) a stand-in does; with --window the real window does it, its start button is pressed
// as a user would, and the result page's status line and the path of its grab, saved as a PNG,
// follow the log. Pages are printed, not opened; the launcher's address is printed and handed, as
// the program does, to the desktop's opener program of the settings (the loopback world's
// stand-in, in run.sh). The settings are the program's (PELLORA_DETECT_CONFIG, else
// pellora-detect.ini beside this program); the machine's clock is only read unless
// --may-set-clock is given; --cloud-service-mark names the running mark the cloud service holds,
// where it is not the office suite's own.
//
//   pellora-detect-run [--may-set-clock] [--cloud-service-mark=NAME] [--signals | --window[=FILE.png]]
//
// The window goes to the display of the Qt platform (QT_QPA_PLATFORM=offscreen without one); the
// grab goes to FILE.png, else pellora-detect-result.png in the current folder.
//
// Exit code: 0 when the run ended, 2 when an office program's window is open, 1 on a problem.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLoggingCategory>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <memory>

#include "HeadlessWindow.h"
#include "WindowRun.h"
#include "engine/Controller.h"
#include "platform/IUrlOpener.h"
#include "ui/DesktopUrlOpener.h"
#include "ui/MainWindow2.h"

using namespace pellora::detect;

namespace {

constexpr int kEnded = 0;
constexpr int kProblem = 1;
constexpr int kOfficeProgramOpen = 2;
// A whole run against loopback peers takes seconds; this is only a stop for a run that hangs.
constexpr int kRunLimitMs = 300000;

class PrintingOpener : public IUrlOpener {
public:
    explicit PrintingOpener(const QString& openerProgram)
        : desktop_({QString::fromLatin1(Controller::kLauncherUrl)}, openerProgram) {}

    bool open(const QUrl& url) override {
        std::fprintf(stderr, "open: %s\n", url.toString().toUtf8().constData());
        return true;
    }
    bool openAsWritten(const QString& address) override {
        std::fprintf(stderr, "open: %s\n", address.toUtf8().constData());
        return desktop_.openAsWritten(address);
    }

private:
    DesktopUrlOpener desktop_;
};

// The machine's clock, read but never set.
class ReadOnlyClock : public ISystemClock {
public:
    explicit ReadOnlyClock(std::shared_ptr<ISystemClock> clock) : clock_(std::move(clock)) {}
    QDateTime nowUtc() const override { return clock_->nowUtc(); }
    bool maySetTime() const override { return false; }
    bool setUtc(const QDateTime&) override { return false; }

private:
    std::shared_ptr<ISystemClock> clock_;
};

// The value of "--NAME=VALUE"; empty without the option.
QString optionValue(const QStringList& arguments, const QString& name) {
    const QString prefix = "--" + name + "=";
    for (const QString& argument : arguments) {
        if (argument.startsWith(prefix)) {
            return argument.mid(prefix.size());
        }
    }
    return {};
}

// "--window" or "--window=FILE": the screenshot's path; empty without the option.
QString windowScreenshot(int argc, char** argv) {
    for (int k = 1; k < argc; ++k) {
        if (std::strcmp(argv[k], "--window") == 0) {
            return QStringLiteral("pellora-detect-result.png");
        }
        if (std::strncmp(argv[k], "--window=", 9) == 0) {
            return QString::fromLocal8Bit(argv[k] + 9);
        }
    }
    return {};
}

// Presses the start button of a stand-in window and runs the event loop until the run has ended.
int runHeadless(QCoreApplication& application, Controller& controller, bool printSignals) {
    test::HeadlessWindow window(controller);
    if (!controller.checkBeforeShow()) {
        return kOfficeProgramOpen;
    }
    controller.startDetect();
    // The run ends in the event loop; its log is complete once no end marker is pending.
    QTimer done;
    QObject::connect(&done, &QTimer::timeout, &application, [&] {
        if (controller.isIdle()) {
            application.quit();
        }
    });
    done.start(20);
    if (controller.isRunning() || !controller.isIdle()) {
        application.exec();
    }
    if (printSignals) {
        std::fprintf(stderr, "%s\n", qPrintable(window.received().join('\n')));
    }
    return kEnded;
}

// Runs the detection through the real window and saves the grab of its result page.
int runWithWindow(Controller& controller, const DetectSettings& settings, std::shared_ptr<IUrlOpener> opener,
                  const QString& screenshot, QByteArray& afterLog) {
    MainWindow2 window(settings, std::move(opener));
    window.attach(controller);
    test::WindowRun run(controller, window);
    QImage result;
    QString status;
    run.atStage = [&](const QString& stage, const QImage& grab) {
        if (stage == QLatin1String("result")) {
            result = grab;
            if (const auto* label = window.findChild<QLabel*>(QStringLiteral("diagnosisStatusLabel"))) {
                status = label->text();
            }
        }
    };
    if (!run.run(kRunLimitMs)) {
        // The window was not shown: the controller found an office program's window.
        return window.isVisible() ? kProblem : kOfficeProgramOpen;
    }
    const QString path = QFileInfo(screenshot).absoluteFilePath();
    if (result.isNull() || !result.save(path, "PNG")) {
        std::fprintf(stderr, "cannot save the result page as %s\n", qPrintable(path));
        return kProblem;
    }
    afterLog = "result: " + status.toUtf8() + "\nresult page: " + QFile::encodeName(path) + "\n";
    return kEnded;
}

}  // namespace

int main(int argc, char** argv) {
    const QString screenshot = windowScreenshot(argc, argv);
    // Widgets need an application of their own kind; the headless run needs no display.
    std::unique_ptr<QCoreApplication> application;
    if (screenshot.isEmpty()) {
        application = std::make_unique<QCoreApplication>(argc, argv);
    } else {
        application = std::make_unique<QApplication>(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
    }
    const QStringList arguments = application->arguments();
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES")) {
        QLoggingCategory::setFilterRules("pellora.detect.debug=false\npellora.detect.info=false");
    }
    Controller::Options options = Controller::Options::forThisMachine(nullptr, {});
    auto opener = std::make_shared<PrintingOpener>(options.settings.platform.openerProgram);
    options.opener = opener;
    if (const QString mark = optionValue(arguments, "cloud-service-mark"); !mark.isEmpty()) {
        options.cloudServiceMark = mark.toUtf8();
    }
    if (!arguments.contains("--may-set-clock")) {
        options.platform.clock = std::make_shared<ReadOnlyClock>(options.platform.clock);
    }
    if (!options.settings.loaded) {
        std::fprintf(stderr, "no settings in %s\n", qPrintable(options.settings.filePath));
        return kProblem;
    }
    const DetectSettings settings = options.settings;
    Controller controller(std::move(options));
    QFile log(controller.log().path());
    const qint64 before = log.exists() ? log.size() : 0;

    QByteArray afterLog;
    const int code = screenshot.isEmpty()
                         ? runHeadless(*application, controller, arguments.contains("--signals"))
                         : runWithWindow(controller, settings, opener, screenshot, afterLog);
    if (code == kOfficeProgramOpen) {
        return code;
    }
    if (!log.open(QIODevice::ReadOnly)) {
        return kProblem;
    }
    log.seek(before);
    const QByteArray text = log.readAll() + afterLog;
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    return code;
}
