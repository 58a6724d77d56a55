#pragma once

#include "engine/DetectPages.h"
#include "ui/WindowDrag.h"

#include <QImage>
#include <QList>
#include <QMainWindow>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace Ui {
class MainWindow2;
}

namespace pellora::detect {

class ContactDialog;
class IUrlOpener;

// The program's one frameless window. Its start button doubles as the progress display; four
// panels show what each part of a detection run found; at the end a result page lists what was
// repaired, what the user must repair by hand and what is left.
//
// The controller drives the window through its send_ signals, each received by the rece_ slot of
// the same event name; the window answers only through send_start_detect, send_repair,
// send_feedback and send_stop_detect. The connections are direct: the controller relies on a slot
// having run when its emit returns.
class MainWindow2 : public QMainWindow {
    Q_OBJECT

public:
    // Texts of the result lists and panels.
    static const QString kLinePrefix;  // "· "
    static const QString kStartText;   // "开始\n检测"

    // `opener` opens the feedback and help pages of the settings.
    MainWindow2(const DetectSettings& settings, std::shared_ptr<IUrlOpener> opener,
                QWidget* parent = nullptr);
    ~MainWindow2() override;

    // Connects the controller's events to the window's slots and the window's requests to the
    // controller. The program keeps the controller beside the window: built before it, so the kit
    // is loaded before the window is, and destroyed after it.
    template <class Controller>
    void attach(Controller& controller);

    // Whether the window may be shown: asks the controller, whose answer also reaches
    // rece_show_widget. Without a controller there is nothing to run, and the answer is no.
    bool checkBeforeShow();

Q_SIGNALS:
    // The start button was pressed.
    void send_start_detect();
    // The repairs the detection calls for: the first two are false when their repair is wanted,
    // the last is true when the update proxy is to be cleared.
    void send_repair(bool isJovNetworkCanConnect, bool isCloudServiceProcessCanStart, bool isSetUpdateProxy);
    // Sent with true once per run that found nothing.
    void send_feedback(bool isSuccess);
    // The window is closing: a run under way ends, and nothing more of it may run.
    void send_stop_detect();

public Q_SLOTS:
    void rece_show_widget(bool isShow);
    void rece_start_btn_clicked();
    void rece_start_detect_jov_process_exist(bool isExist);
    void rece_local_network_detect_success();
    void rece_local_network_detect_failed();
    void rece_jov_cloud_service_hosts_cannot_connect();
    void rece_jov_cloud_service_hosts_detect_end();
    void rece_pellora_login_detect_success();
    void rece_pellora_login_detect_failed();
    void rece_pellora_login_detect_skipped();
    void rece_date_detect_failed();
    void rece_virus_detect_failed();
    void rece_update_proxy_detect_failed();
    void rece_firewall_detect_failed();
    void rece_system_environment_detect_end();
    void rece_regedit_detect_failed();
    void rece_install_folder_detect_failed();
    void rece_encrypt_detect_failed();
    void rece_cloud_service_process_detect_failed();
    void rece_jov_environment_detect_end();
    void rece_end_detect();
    void rece_jov_network_repair_success(bool isSuccess);
    void rece_cloud_service_process_start_repair_success(bool isSuccess);
    void rece_update_proxy_repair_success(bool isSuccess);
    void rece_jov_network_repair_end();
    void rece_cloud_service_process_start_repair_end();
    void rece_update_proxy_repair_end();
    void rece_manual_repair_button1_clicked();
    void rece_manual_repair_button2_clicked();
    void rece_feedback_button_clicked();
    void rece_restart_button_clicked();
    void rece_contact_button_clicked();
    void rece_close_button_clicked();

protected:
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum Image {
        LocalNetworkIcon,
        JovNetworkIcon,
        SystemEnvironmentIcon,
        JovEnvironmentIcon,
        Loading,
        Warning,
        Success,
        Diagnosing,
        Repairing,
        WhiteSuccess,
        GreenSuccess,
        BlueSuccess,
        Hint,
        Contact,
        Restart,
        kImageCount
    };

    // One of the four panels of the detection view.
    struct Panel {
        QWidget* widget;
        QLabel* status;
        QList<QLabel*> details;
        // Lines shown so far, and whether one of them is a problem.
        int lines = 0;
        bool hasProblem = false;
    };
    enum PanelIndex { LocalNetworkPanel, JovNetworkPanel, SystemEnvironmentPanel, JovEnvironmentPanel };

    // One list of the result page: a title over a bordered box of icon and lines.
    struct ResultList {
        QWidget* widget;
        QWidget* child;
        QLabel* icon;
        QList<QLabel*> details;
    };

    // A repair's line on the result page and whether the repair worked.
    struct RepairResult {
        QString text;
        bool succeeded;
    };

    void connectButtons();
    void loadImages();
    void hideResultWidgets();
    void resetView();
    void resetState();
    void showRepairView();
    QStringList collectProblems() const;
    void showResultPage();

    void setProgress(const QString& text);
    void setStatus(Image image, const QString& text, const char* color);
    void setStatusText(const QString& text, const char* color);
    void showImage(QLabel* label, Image image) const;
    // A problem line in a panel: the panel grows a line, the panels below move down one; the
    // status icon shows the warning and, with the first line, moves down beside it.
    void addPanelLine(PanelIndex index, const QString& problem);
    // A line that tells what was not checked, laid out as a problem line but in the panel's text
    // colour; the status icon shows the hint unless the panel has a problem.
    void addPanelNote(PanelIndex index, const QString& note);
    // Writes the panel's next line in that colour; false when the panel is full.
    bool writePanelLine(PanelIndex index, const QString& text, const char* color);
    // The line's label, once the panel has made room for it; null when the panel is full.
    QLabel* nextPanelLine(PanelIndex index);
    void showPanelProblems(PanelIndex index, const QStringList& problems);
    // Writes the entries into the list's lines, the list growing one line per entry shown.
    int fillResultList(ResultList& list, const QStringList& entries, Image icon);
    // The repaired list: beside each line the success icon, or the warning where the repair failed.
    void fillRepairList();
    // Stacks the shown lists of the result page below the status line, and the foot below them.
    void stackResultLists();
    static void addProblem(QStringList& problems, const QString& problem);
    void openPage(const QUrl& page);

    static void clearLabel(QLabel* label);
    static void clearPixmap(QLabel* label);
    static void setWidgetVisible(QWidget* widget, bool visible);
    static void moveWidgetBy(QWidget* widget, int dx, int dy);
    static void growWidget(QWidget* widget, int dx, int dy, int dw, int dh);
    static void placeWidget(QWidget* widget, const QRect& geometry);

    std::unique_ptr<Ui::MainWindow2> form;
    // Set by attach.
    std::function<bool()> controllerCheck;
    std::array<QImage, kImageCount> images;

    bool localNetworkOk = false;
    bool cloudHostsOk = true;
    bool loginOk = true;
    bool cloudServiceOk = true;
    bool updateProxySet = false;
    bool firewallBlocked = false;
    QStringList systemEnvironmentProblems;
    QStringList jovEnvironmentProblems;
    QList<RepairResult> repairResults;
    // From the start of a run to its result page.
    bool running = false;

    std::unique_ptr<ContactDialog> contactDialog;
    WindowDrag drag;
    DetectPages pages;
    std::shared_ptr<IUrlOpener> opener;

    std::array<Panel, 4> panels;
    ResultList successList;
    // The icons beside the repaired list's lines; the first is the list's own.
    QList<QLabel*> successIcons;
    ResultList manualList;
    ResultList unrepairedList;
};

template <class Controller>
void MainWindow2::attach(Controller& controller) {
    using C = Controller;
    using W = MainWindow2;
    connect(&controller, &C::send_show_widget, this, &W::rece_show_widget);
    connect(&controller, &C::send_start_detect_jov_process_exist, this,
            &W::rece_start_detect_jov_process_exist);
    connect(&controller, &C::send_local_network_detect_success, this, &W::rece_local_network_detect_success);
    connect(&controller, &C::send_local_network_detect_failed, this, &W::rece_local_network_detect_failed);
    connect(&controller, &C::send_jov_cloud_service_hosts_cannot_connect, this,
            &W::rece_jov_cloud_service_hosts_cannot_connect);
    connect(&controller, &C::send_jov_cloud_service_hosts_detect_end, this,
            &W::rece_jov_cloud_service_hosts_detect_end);
    connect(&controller, &C::send_pellora_login_detect_success, this, &W::rece_pellora_login_detect_success);
    connect(&controller, &C::send_pellora_login_detect_failed, this, &W::rece_pellora_login_detect_failed);
    connect(&controller, &C::send_pellora_login_detect_skipped, this, &W::rece_pellora_login_detect_skipped);
    connect(&controller, &C::send_date_detect_failed, this, &W::rece_date_detect_failed);
    connect(&controller, &C::send_virus_detect_failed, this, &W::rece_virus_detect_failed);
    connect(&controller, &C::send_firewall_detect_failed, this, &W::rece_firewall_detect_failed);
    connect(&controller, &C::send_system_environment_detect_end, this,
            &W::rece_system_environment_detect_end);
    connect(&controller, &C::send_update_proxy_detect_failed, this, &W::rece_update_proxy_detect_failed);
    connect(&controller, &C::send_regedit_detect_failed, this, &W::rece_regedit_detect_failed);
    connect(&controller, &C::send_install_folder_detect_failed, this, &W::rece_install_folder_detect_failed);
    connect(&controller, &C::send_encrypt_detect_failed, this, &W::rece_encrypt_detect_failed);
    connect(&controller, &C::send_cloud_service_process_detect_failed, this,
            &W::rece_cloud_service_process_detect_failed);
    connect(&controller, &C::send_jov_environment_detect_end, this, &W::rece_jov_environment_detect_end);
    connect(&controller, &C::send_end_detect, this, &W::rece_end_detect);
    connect(&controller, &C::send_jov_network_repair_success, this, &W::rece_jov_network_repair_success);
    connect(&controller, &C::send_cloud_service_process_start_repair_success, this,
            &W::rece_cloud_service_process_start_repair_success);
    connect(&controller, &C::send_update_proxy_repair_success, this, &W::rece_update_proxy_repair_success);
    connect(&controller, &C::send_jov_network_repair_end, this, &W::rece_jov_network_repair_end);
    connect(&controller, &C::send_cloud_service_process_start_repair_end, this,
            &W::rece_cloud_service_process_start_repair_end);
    connect(&controller, &C::send_update_proxy_repair_end, this, &W::rece_update_proxy_repair_end);

    connect(this, &W::send_start_detect, &controller, &C::startDetect);
    connect(this, &W::send_repair, &controller, &C::rece_repair);
    connect(this, &W::send_feedback, &controller, &C::rece_feedback);
    connect(this, &W::send_stop_detect, &controller, &C::stopDetect);
    controllerCheck = [&controller] { return controller.checkBeforeShow(); };
}

}  // namespace pellora::detect
