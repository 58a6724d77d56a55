#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>

namespace pellora::detect {
class Controller;
class MainWindow2;
}  // namespace pellora::detect

namespace pellora::detect::test {

// Drives one detection through the real window, as a user would: shows the window when the
// controller lets it, presses its start button and lets the run go on in the event loop until the
// controller is idle. The window is grabbed at the start, when the system checks have ended, and
// on the result page; `atStage` gets each grab with its name ("start", "mid-run", "result").
class WindowRun : public QObject {
    Q_OBJECT

public:
    WindowRun(Controller& controller, MainWindow2& window);

    std::function<void(const QString& stage, const QImage& grab)> atStage;

    // False when the window was not shown (an office program is open) or the run did not end
    // within `limitMs`.
    bool run(int limitMs);

private:
    void grab(const QString& stage);

    Controller& controller_;
    MainWindow2& window_;
};

}  // namespace pellora::detect::test
