/*
 * Turns the controller's signals into a text log and into a small set of findings, and answers the
 * controller at two points as a user interface would. The constructor does all the wiring:
 * recording slots come first, then the slots that change the findings. A run starts with reset(),
 * detection signals then fill the flags and problem lists, and the end of the detection makes
 * askForRepairs() call back into the controller. Successful repairs take their entries out again,
 * and showResult() gives the success feedback only if problems() is empty by then.
 */
#include "HeadlessWindow.h"

#include "engine/Controller.h"

namespace pellora::detect::test {

namespace {

// The three overloads must stand before describe(): for bool and int the template finds only
// functions declared ahead of it. Without this one a bool would be promoted to int and logged as 1
// or 0.
QString argumentText(bool value) {
    return value ? "true" : "false";
}
QString argumentText(int value) {
    return QString::number(value);
}
QString argumentText(const QString& value) {
    return value;
}

// Joins the arguments in signal order: a name "x" with true and 2 gives "x(true, 2)". Without
// arguments the bare name is returned, with no empty parentheses.
template <typename... Args>
QString describe(const char* name, const Args&... arguments) {
    QStringList texts;
    (texts.append(argumentText(arguments)), ...);
    return sizeof...(Args) == 0 ? QString(name) : QString(name) + "(" + texts.join(", ") + ")";
}

}  // namespace

// Args is deduced from the signal's own signature, so one function serves signals of differing
// arguments. The slot keeps the name as a pointer, not a copy, so pass string literals or text
// that outlives the connection.
template <typename... Args>
void HeadlessWindow::record(void (Controller::*signal)(Args...), const char* name) {
    connect(&controller_, signal, this,
            [this, name](Args... arguments) { received_ << describe(name, arguments...); });
}

HeadlessWindow::HeadlessWindow(Controller& controller) : controller_(controller) {
    // Recorded first: each signal is in the list before the window acts on it.
    record(&Controller::send_show_widget, "send_show_widget");
    record(&Controller::send_start_detect_jov_process_exist, "send_start_detect_jov_process_exist");
    record(&Controller::send_local_network_detect_success, "send_local_network_detect_success");
    record(&Controller::send_local_network_detect_failed, "send_local_network_detect_failed");
    record(&Controller::send_jov_cloud_service_hosts_cannot_connect,
           "send_jov_cloud_service_hosts_cannot_connect");
    record(&Controller::send_jov_cloud_service_hosts_detect_end, "send_jov_cloud_service_hosts_detect_end");
    record(&Controller::send_pellora_login_detect_success, "send_pellora_login_detect_success");
    record(&Controller::send_pellora_login_detect_failed, "send_pellora_login_detect_failed");
    record(&Controller::send_pellora_login_detect_skipped, "send_pellora_login_detect_skipped");
    record(&Controller::send_date_detect_failed, "send_date_detect_failed");
    record(&Controller::send_virus_detect_failed, "send_virus_detect_failed");
    record(&Controller::send_firewall_detect_failed, "send_firewall_detect_failed");
    record(&Controller::send_system_environment_detect_end, "send_system_environment_detect_end");
    record(&Controller::send_update_proxy_detect_failed, "send_update_proxy_detect_failed");
    record(&Controller::send_regedit_detect_failed, "send_regedit_detect_failed");
    record(&Controller::send_install_folder_detect_failed, "send_install_folder_detect_failed");
    record(&Controller::send_encrypt_detect_failed, "send_encrypt_detect_failed");
    record(&Controller::send_cloud_service_process_detect_failed, "send_cloud_service_process_detect_failed");
    record(&Controller::send_jov_environment_detect_end, "send_jov_environment_detect_end");
    record(&Controller::send_end_detect, "send_end_detect");
    record(&Controller::send_jov_network_repair_end, "send_jov_network_repair_end");
    record(&Controller::send_cloud_service_process_start_repair_end,
           "send_cloud_service_process_start_repair_end");
    record(&Controller::send_update_proxy_repair_end, "send_update_proxy_repair_end");
    record(&Controller::send_permission_detect_result, "send_permission_detect_result");
    record(&Controller::send_proxy_result, "send_proxy_result");
    record(&Controller::send_jov_network_repair_success, "send_jov_network_repair_success");
    record(&Controller::send_cloud_service_process_start_repair_success,
           "send_cloud_service_process_start_repair_success");
    record(&Controller::send_update_proxy_repair_success, "send_update_proxy_repair_success");

    // What the window keeps of the findings.
    connect(&controller, &Controller::send_start_detect_jov_process_exist, this, [this](bool isExist) {
        // Only false clears the findings; with true those of the run before stay in place.
        if (!isExist) {
            reset();
        }
    });
    // This flag starts as false and needs the success signal. The failure signal is only recorded,
    // so a run that reports neither still counts the local network as a problem.
    connect(&controller, &Controller::send_local_network_detect_success, this,
            [this] { localNetworkOk_ = true; });
    // Works the other way round: the flag starts as true, and one report is enough to keep it
    // false until the next reset().
    connect(&controller, &Controller::send_jov_cloud_service_hosts_cannot_connect, this,
            [this] { cloudHostsOk_ = false; });
    // A skipped login touches nothing here, so it leaves the flag as true and counts as no
    // problem.
    connect(&controller, &Controller::send_pellora_login_detect_success, this, [this] { loginOk_ = true; });
    connect(&controller, &Controller::send_pellora_login_detect_failed, this, [this] { loginOk_ = false; });
    connect(&controller, &Controller::send_date_detect_failed, this, [this] { systemProblems_ << "date"; });
    connect(&controller, &Controller::send_virus_detect_failed, this, [this] { systemProblems_ << "virus"; });
    connect(&controller, &Controller::send_firewall_detect_failed, this,
            [this] { systemProblems_ << "firewall"; });
    // The flag and the list entry part ways later: a successful repair removes the entry, while
    // the flag stays set until reset().
    connect(&controller, &Controller::send_update_proxy_detect_failed, this, [this] {
        updateProxySet_ = true;
        jovProblems_ << "update proxy";
    });
    connect(&controller, &Controller::send_regedit_detect_failed, this, [this] {
        // Repeated registry reports within one run leave a single entry.
        if (!jovProblems_.contains("registry")) {
            jovProblems_ << "registry";
        }
    });
    connect(&controller, &Controller::send_install_folder_detect_failed, this,
            [this] { jovProblems_ << "install folder"; });
    connect(&controller, &Controller::send_encrypt_detect_failed, this, [this] { jovProblems_ << "cache"; });
    connect(&controller, &Controller::send_cloud_service_process_detect_failed, this, [this] {
        cloudServiceOk_ = false;
        jovProblems_ << "cloud service";
    });
    // The slot runs directly within the emit, so the findings must be complete before this signal:
    // a later report would miss the repair request.
    connect(&controller, &Controller::send_jov_environment_detect_end, this, &HeadlessWindow::askForRepairs);
    connect(&controller, &Controller::send_cloud_service_process_start_repair_success, this,
            [this](bool isSuccess) {
                if (isSuccess) {
                    cloudServiceOk_ = true;
                    // The text must match the one added on failure exactly. removeAll() also
                    // clears repeated entries, which that slot does not prevent.
                    jovProblems_.removeAll("cloud service");
                }
            });
    connect(&controller, &Controller::send_update_proxy_repair_success, this, [this](bool isSuccess) {
        if (isSuccess) {
            jovProblems_.removeAll("update proxy");
        }
    });
    // Repairs count for the result only if their success was signalled before this point.
    connect(&controller, &Controller::send_update_proxy_repair_end, this, &HeadlessWindow::showResult);
}

// The swap leaves the log empty, so each signal is handed out once; received() starts afresh as
// well.
QStringList HeadlessWindow::takeReceived() {
    QStringList taken;
    taken.swap(received_);
    return taken;
}

// The order is fixed: network findings, then system, then suite problems, the last two in order of
// arrival. The cloud service and update proxy flags are not consulted, since their entries are
// already in jovProblems_.
QStringList HeadlessWindow::problems() const {
    QStringList found;
    if (!localNetworkOk_) {
        found << "local network";
    }
    if (!cloudHostsOk_) {
        found << "cloud hosts";
    }
    if (!loginOk_) {
        found << "login";
    }
    return found + systemProblems_ + jovProblems_;
}

// The starting values differ on purpose: the local network must prove itself, the others are fine
// until reported. The log in received_ is kept.
void HeadlessWindow::reset() {
    localNetworkOk_ = false;
    cloudHostsOk_ = true;
    loginOk_ = true;
    cloudServiceOk_ = true;
    updateProxySet_ = false;
    systemProblems_.clear();
    jovProblems_.clear();
    repairsAsked_.clear();
}

void HeadlessWindow::askForRepairs() {
    // The local network's own state is left out of this flag. With unreachable hosts, a running
    // cloud service and a proxy set, the request reads "0 1 1".
    const bool networkOk = cloudHostsOk_ && loginOk_;
    // Stored before the call, so slots that run during rece_repair() already find the text.
    repairsAsked_ =
        QString("%1 %2 %3").arg(int(networkOk)).arg(int(cloudServiceOk_)).arg(int(updateProxySet_));
    controller_.rece_repair(networkOk, cloudServiceOk_, updateProxySet_);
}

void HeadlessWindow::showResult() {
    if (problems().isEmpty()) {
        controller_.rece_feedback(true);
    }
}

}  // namespace pellora::detect::test
