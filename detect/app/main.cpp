// pellora-detect: finds out why a user cannot sign in to the cloud service, repairs what it can and
// shows the rest in one window. It takes no command-line options.
#include "engine/Controller.h"
#include "ui/DesktopUrlOpener.h"
#include "ui/MainWindow2.h"
#include "ui/MyMessageBox.h"

#include <QApplication>

#include <memory>

int main(int argc, char** argv) {
    using namespace pellora::detect;

    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(true);
    // Every text of the program is UTF-8, in the source and in its files: no locale codec to set.

    Controller::Options options = Controller::Options::forThisMachine(nullptr, &MyMessageBox::askRetry);
    const DetectSettings settings = options.settings;
    // Web pages, and the office suite's launcher that starts its cloud service.
    auto opener = std::make_shared<DesktopUrlOpener>(
        QStringList{QString::fromLatin1(Controller::kLauncherUrl)}, settings.platform.openerProgram);
    options.opener = opener;

    // The controller loads the kit; it is built before the window and outlives it.
    Controller controller(std::move(options));
    MainWindow2 window(settings, opener);
    window.attach(controller);

    // Shows the window, or asks again while an office program is open, until the user cancels.
    if (!window.checkBeforeShow()) {
        return 0;
    }
    return QApplication::exec();
}
