/*
 * Plays the controller's part by turning event strings into signals, looked up by name through
 * Qt's meta-object system, and by recording the requests it receives. Scripted events and repair
 * answers both pass through emitEvent(), so afterEvent sees them in the order they are emitted.
 */
#include "detect/ui/ScriptedController.h"

#include <QMetaObject>

namespace pellora::detect::test {

// An event without "(" calls a signal with no arguments; otherwise "(true)" passes true and any
// other ending passes false. For "start_detect_jov_process_exist(true)" the bracket is at 30 and
// the first 30 characters name the signal. Directly connected receivers have finished before
// afterEvent runs.
bool ScriptedController::emitEvent(const QString& event) {
    const qsizetype open = event.indexOf(QLatin1Char('('));
    const QByteArray signal = "send_" + event.left(open).toLatin1();
    bool invoked = false;
    if (open < 0) {
        invoked = QMetaObject::invokeMethod(this, signal.constData(), Qt::DirectConnection);
    } else {
        const bool argument = event.mid(open) == QLatin1String("(true)");
        invoked =
            QMetaObject::invokeMethod(this, signal.constData(), Qt::DirectConnection, Q_ARG(bool, argument));
    }
    if (invoked && afterEvent) {
        afterEvent(event);
    }
    return invoked;
}

bool ScriptedController::checkBeforeShow() {
    Q_EMIT send_show_widget(showWindow);
    return showWindow;
}

bool ScriptedController::startDetect() {
    ++startRequests;
    return true;
}

// The first two flags report health, so false asks for a repair, while the third asks for one when
// true. With (false, true, true) the network and proxy repairs emit a result and an end, the cloud
// service only its end.
void ScriptedController::rece_repair(bool isJovNetworkCanConnect, bool isCloudServiceProcessCanStart,
                                     bool isSetUpdateProxy) {
    repairRequests << QList<bool>{isJovNetworkCanConnect, isCloudServiceProcessCanStart, isSetUpdateProxy};
    emitRepair(!isJovNetworkCanConnect, "jov_network_repair_success", repairs.jovNetwork,
               "jov_network_repair_end");
    emitRepair(!isCloudServiceProcessCanStart, "cloud_service_process_start_repair_success",
               repairs.cloudService, "cloud_service_process_start_repair_end");
    emitRepair(isSetUpdateProxy, "update_proxy_repair_success", repairs.updateProxy,
               "update_proxy_repair_end");
}

void ScriptedController::emitRepair(bool wanted, const char* result, bool success, const char* end) {
    if (wanted) {
        emitEvent(QString::fromLatin1(result) +
                  (success ? QStringLiteral("(true)") : QStringLiteral("(false)")));
    }
    emitEvent(QString::fromLatin1(end));
}

void ScriptedController::rece_feedback(bool isSuccess) {
    feedbacks << isSuccess;
}

}  // namespace pellora::detect::test
