#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

namespace pellora::detect::test {

// Stands in for the detection controller on the window's side: emits the events a test scripts,
// and answers the window's requests the way the controller does, the repairs running inside the
// window's send_repair (each repair's result when its repair is wanted, then its end).
class ScriptedController : public QObject {
    Q_OBJECT

public:
    // Whether each repair succeeds when it runs.
    struct Repairs {
        bool jovNetwork = true;
        bool cloudService = true;
        bool updateProxy = true;
    };

    // Emits send_ plus the event: "local_network_detect_failed", "start_detect_jov_process_exist(true)".
    // False when there is no such event.
    bool emitEvent(const QString& event);

    bool checkBeforeShow();

    Repairs repairs;
    // What checkBeforeShow answers.
    bool showWindow = true;
    // Called after every event, also those emitted inside the window's requests.
    std::function<void(const QString& event)> afterEvent;

    int startRequests = 0;
    int stopRequests = 0;
    QList<QList<bool>> repairRequests;
    QList<bool> feedbacks;

Q_SIGNALS:
    void send_show_widget(bool isShow);
    void send_start_detect_jov_process_exist(bool isExist);
    void send_local_network_detect_success();
    void send_local_network_detect_failed();
    void send_jov_cloud_service_hosts_cannot_connect();
    void send_jov_cloud_service_hosts_detect_end();
    void send_pellora_login_detect_success();
    void send_pellora_login_detect_failed();
    void send_pellora_login_detect_skipped();
    void send_date_detect_failed();
    void send_virus_detect_failed();
    void send_firewall_detect_failed();
    void send_system_environment_detect_end();
    void send_update_proxy_detect_failed();
    void send_regedit_detect_failed();
    void send_install_folder_detect_failed();
    void send_encrypt_detect_failed();
    void send_cloud_service_process_detect_failed();
    void send_jov_environment_detect_end();
    void send_end_detect();
    void send_jov_network_repair_end();
    void send_cloud_service_process_start_repair_end();
    void send_update_proxy_repair_end();
    void send_permission_detect_result(const QString& text);
    void send_proxy_result(int code, const QString& text, int kind);
    void send_jov_network_repair_success(bool isSuccess);
    void send_cloud_service_process_start_repair_success(bool isSuccess);
    void send_update_proxy_repair_success(bool isSuccess);

public Q_SLOTS:
    bool startDetect();
    void stopDetect() { ++stopRequests; }
    void rece_repair(bool isJovNetworkCanConnect, bool isCloudServiceProcessCanStart, bool isSetUpdateProxy);
    void rece_feedback(bool isSuccess);

private:
    void emitRepair(bool wanted, const char* result, bool success, const char* end);
};

}  // namespace pellora::detect::test
