#include "WindowRun.h"

#include <QPushButton>
#include <QTest>

#include "engine/Controller.h"
#include "ui/MainWindow2.h"

namespace pellora::detect::test {

WindowRun::WindowRun(Controller& controller, MainWindow2& window) : controller_(controller), window_(window) {
    // Connected after the window's own slots: each grab shows what the window made of the event.
    connect(&controller_, &Controller::send_system_environment_detect_end, this,
            [this] { grab(QStringLiteral("mid-run")); });
    connect(&controller_, &Controller::send_update_proxy_repair_end, this,
            [this] { grab(QStringLiteral("result")); });
}

bool WindowRun::run(int limitMs) {
    // The X server may take a while to show it on a busy machine.
    if (!window_.checkBeforeShow() || !QTest::qWaitForWindowExposed(&window_, 20000)) {
        return false;
    }
    grab(QStringLiteral("start"));
    auto* start = window_.findChild<QPushButton*>(QStringLiteral("startButton"));
    if (start == nullptr) {
        return false;
    }
    QTest::mouseClick(start, Qt::LeftButton);
    // The run goes on in the event loop; its log is complete once the controller is idle.
    return QTest::qWaitFor([this] { return controller_.isIdle(); }, limitMs);
}

void WindowRun::grab(const QString& stage) {
    if (atStage) {
        atStage(stage, window_.grab().toImage());
    }
}

}  // namespace pellora::detect::test
