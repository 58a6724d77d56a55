#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "engine/DateCheck.h"
#include "engine/DetectLog.h"
#include "engine/DetectSettings.h"
#include "engine/FeedbackPost.h"
#include "engine/HostListProbe.h"
#include "engine/KitBinding.h"
#include "engine/KitLogReader.h"
#include "engine/LocalWait.h"
#include "engine/LoginCallback.h"
#include "engine/NameCheck.h"
#include "engine/Ping.h"
#include "engine/StepReport.h"
#include "platform/PlatformServices.h"

namespace pellora::detect {

class IUrlOpener;

// The engine of the diagnosis program. Before the window is shown it checks that no office
// program is open; on the start button it runs one detection as a fixed sequence of steps, each
// started by nextStep; and it carries out the repairs and the feedback post the window asks for.
// Every finding goes out twice: as a send_ signal, which the window receives in its rece_ slot of
// the same event name, and as a detect-log line.
//
// Everything runs on the thread the controller lives on; waits are local event loops, so the
// window stays responsive. A step that throws ends the run as an aborted one, so the user can
// start again. A run can be stopped (the window was closed, the program is ending): nothing of it
// runs after that, no check and no repair, and its log ends with the end marker.
class Controller : public QObject {
    Q_OBJECT
public:
    // Starts the office suite's launcher, which starts its cloud service. The launcher reads this
    // text as it stands; it is no valid URL (a host cannot hold its fields), so it is handed on
    // as written, never parsed.
    static constexpr const char* kLauncherUrl =
        "ubrdovi://type=openWebsite&jsStr=logintype:select|loginSrc:pellora";
    // What the cloud service holds while it runs.
    static constexpr const char* kCloudServiceMark = "__#_DOVI_EXIST_MUTEX_KEY_#__";
    static constexpr const char* kTitle = "Jov登录诊断工具";

    // Shows the message with Retry and Cancel; true for Retry.
    using RetryPrompt = std::function<bool(const QString& title, const QString& message)>;

    struct Options {
        DetectSettings settings;
        PlatformServices platform;
        // Opens web pages and the launcher's address.
        std::shared_ptr<IUrlOpener> opener;
        // None: the office-program check before the window behaves as if Cancel was chosen.
        RetryPrompt retryPrompt;
        // The per-user folder of the kit's work folder and the detect log; empty: dataFolderOf.
        QString dataFolder;
        // Empty: the kit beside the program.
        QString kitLibrary;
        QByteArray cloudServiceMark = kCloudServiceMark;

        // The settings of the default file and the services of this machine.
        static Options forThisMachine(std::shared_ptr<IUrlOpener> opener, RetryPrompt retryPrompt);
    };

    // "$XDG_DATA_HOME/pellora-detect/" (or ~/.local/share/pellora-detect/).
    static QString dataFolderOf(const UserFolders& folders);

    explicit Controller(Options options);
    ~Controller() override;

    // Shows the window only when no office program has a window open (Retry looks again).
    bool checkBeforeShow();
    // False while a run is in progress.
    bool startDetect();
    // Runs the step whose number is next.
    void nextStep();
    bool isRunning() const { return running; }
    // No run in progress and its log complete (the end marker waits for a feedback post's line).
    bool isIdle() const { return !running && !endMarkerPending; }

    // The kit's work folder; the detect log and the kit's logs lie in it.
    const QString& workFolder() const { return workFolderPath; }
    const DetectLog& log() const { return detectLog; }
    const KitBinding& kit() const { return binding; }

    // The repairs and what they rest on.
    bool repairJovNetwork();
    bool repairCloudServiceStart();
    bool clearUpdateProxy();
    bool restartCloudService();
    bool killProcesses(const QStringList& names);
    bool cleanPluginFolders(const QString& folder);
    bool writeCloudProxy();
    bool isCloudServiceRunning() const;
    // The office suite's plug-in pool.
    QString pluginPoolFolder() const;

Q_SIGNALS:
    void send_show_widget(bool isShow);
    void send_start_detect_jov_process_exist(bool isExist);
    void send_local_network_detect_success();
    void send_local_network_detect_failed();
    void send_jov_cloud_service_hosts_cannot_connect();
    void send_jov_cloud_service_hosts_detect_end();
    void send_pellora_login_detect_success();
    void send_pellora_login_detect_failed();
    // The test sign-in could not be tried (no kit, no test account): neither outcome comes.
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
    // Texts for the user after the sign-in through the maker's proxy; nothing receives them yet.
    void send_permission_detect_result(const QString& text);
    void send_proxy_result(int code, const QString& text, int kind);
    void send_jov_network_repair_success(bool isSuccess);
    void send_cloud_service_process_start_repair_success(bool isSuccess);
    void send_update_proxy_repair_success(bool isSuccess);

public Q_SLOTS:
    // Ends a run under way before its next check: the window was closed or the program is
    // ending. What is under way stops at its next wait; no repair starts after it.
    void stopDetect();
    void rece_login_success(bool isProxy);
    void rece_login_failed(bool isProxy);
    void rece_repair(bool isJovNetworkCanConnect, bool isCloudServiceProcessCanStart, bool isSetUpdateProxy);
    void rece_feedback(bool isSuccess);
    // The one line of a feedback post's outcome (its answer, error or time-out).
    void finishedSlot(const QString& line);

private:
    // What the run waits for between steps; an answer nobody waits for is dropped.
    enum class Awaiting { Nothing, NameCheck, HostProbe, DirectLogin, ProxyLogin, Date };

    void runStep(int s);
    // Runs part of a run inside the catch-all: what escapes is logged and ends the run. A stopped
    // run ends once the outermost of these has returned.
    void guarded(const std::function<void()>& work);
    // Lets time pass; leaves the step when the run is stopped meanwhile.
    void pause(int ms);
    // Unwinds the step under way to its catch-all, which ends the run.
    [[noreturn]] void leaveStoppedStep();
    // A continuation of this run; dropped once the run has ended.
    std::function<void(const StepReport&)> continuation(std::function<void(const StepReport&)> work);
    bool takeAwaited(Awaiting what);
    void replay(const StepReport& report);
    void emitEvent(DetectEvent event);

    bool checkOfficeProcesses();
    void detectOfficeProcesses();
    void detectLocalNetwork();
    void detectCloudServiceHosts();
    void detectStorageHosts();
    void detectCdnHost();
    void probeHosts(const QStringList& urls);
    void cloudHostNamesChecked(const StepReport& report);
    void detectDirectLogin();
    void detectProxyLogin();
    void startLogin(Awaiting which, const std::shared_ptr<LoginCallback>& callback);
    void detectDate();
    void detectVirus();
    void detectFirewall();
    void detectJovEnvironment();
    void analyseKitLog();
    void removeAccountHostFile();
    void endDetect();
    void abortDetect();
    void endStopped();
    void writeEndMarker();
    void finishRun();
    QString accountHost() const;
    // The suite's install folder; empty without install information.
    QString installRoot() const;

    Options options;
    QString workFolderPath;

    // In the order they are built; they go in the reverse order.
    KitBinding binding;
    int step = -1;
    std::shared_ptr<LoginCallback> directCallback;
    std::shared_ptr<LoginCallback> proxyCallback;
    bool directLoginOk = false;
    DetectLog detectLog;
    Ping ping;
    QDateTime startTime;
    FeedbackPost feedbackPost;

    NameCheck nameCheck;
    HostListProbe hostProbe;
    DateCheck dateCheck;
    KitLogReader kitLog;
    // The cloud service's hosts of step 1, probed once their names are checked.
    QStringList cloudHostUrls;
    QMap<QString, QStringList> cloudHostAddresses;
    // The test sign-in cannot be tried (no kit, no test account): steps 4 and 5 find nothing.
    bool signinSkipped = false;
    // Where the kit's log stood when the direct sign-in began.
    KitLogMark kitLogMark;
    Awaiting awaiting = Awaiting::Nothing;
    bool running = false;
    // The run is to end at once; what is on the stack unwinds first.
    bool stopping = false;
    // How many catch-alls are on the stack.
    int guardDepth = 0;
    LocalWait waits;
    // Counts the runs, so that a continuation of an ended run is recognised.
    int runNumber = 0;
    bool endMarkerWritten = false;
    // The end marker waits for the feedback post's line.
    bool endMarkerPending = false;
};

}  // namespace pellora::detect
