#pragma once

#include <QObject>
#include <QStringList>

namespace pellora::detect {
class Controller;
}

namespace pellora::detect::test {

// Stands in for the main window where there is none: receives every signal of the controller
// (recorded in order as "send_name" or "send_name(arguments)"), keeps the findings the window
// keeps, asks for the repairs when the detection ends and for the success feedback when nothing
// was found, as the window does, each inside the controller's emit.
class HeadlessWindow : public QObject {
    Q_OBJECT
public:
    explicit HeadlessWindow(Controller& controller);

    const QStringList& received() const { return received_; }
    // The signals received since the last call.
    QStringList takeReceived();
    // What the window would show as found: empty when nothing was.
    QStringList problems() const;
    // The repairs asked for, as the three flags of rece_repair ("1 1 0").
    const QString& repairsAsked() const { return repairsAsked_; }

private:
    template <typename... Args>
    void record(void (Controller::*signal)(Args...), const char* name);
    void reset();
    void askForRepairs();
    void showResult();

    Controller& controller_;
    QStringList received_;
    bool localNetworkOk_ = false;
    bool cloudHostsOk_ = true;
    bool loginOk_ = true;
    bool cloudServiceOk_ = true;
    bool updateProxySet_ = false;
    QStringList systemProblems_;
    QStringList jovProblems_;
    QString repairsAsked_;
};

}  // namespace pellora::detect::test
