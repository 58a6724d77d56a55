/*
 * Runs the diagnosis as a chain of numbered steps and makes the repairs asked for at its end.
 * startDetect resets the state, and nextStep dispatches through runStep. A step either calls
 * nextStep itself or returns and leaves that to an answer, which is matched by awaiting or by the
 * run number, so late answers are dropped. Steps run inside guarded, which turns an exception into
 * the end of the run and finishes a stopped run once the outermost call is back. Findings come as
 * StepReports, replayed in order as signals and log lines.
 */
#include "engine/Controller.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>

#include "engine/BaiduCallback.h"
#include "engine/DetectPages.h"
#include "engine/Diagnostics.h"
#include "engine/FirewallCheck.h"
#include "engine/LocalWait.h"
#include "engine/OfficeEnvironmentCheck.h"
#include "engine/OfficeProcesses.h"
#include "engine/OfficeProxySettings.h"
#include "engine/OfficeRegistry.h"
#include "engine/PluginFolders.h"
#include "engine/ProcessList.h"
#include "engine/SecurityProgramCheck.h"
#include "engine/TlsTrust.h"
#include "platform/IUrlOpener.h"

namespace pellora::detect {

namespace {

QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The office suite's programs that open documents.
bool isOfficeProgram(const QByteArray& name) {
    return OfficeProcesses::isOfficeProgram(name);
}

// Thrown where a wait was stopped: the step goes no further, and the run ends.
struct RunStopped {};

// Ended before the cloud service is started again: the writer and the cloud service.
const QStringList& programsBeforeRestart() {
    static const QStringList names = {"jov.exe", "jovcloudsvr.exe"};
    return names;
}

// A host name that is safe as a file name: letters, digits, '-' and '.', never "..".
bool isPlainHostName(const QString& host) {
    // The pattern has no slash and needs at least one character, so an empty name is refused. The
    // extra tests refuse the names of the folder itself and of its parent, and with them a name
    // like a..b.
    static const QRegularExpression plain("^[A-Za-z0-9.-]+$");
    return plain.match(host).hasMatch() && !host.contains("..") && host != ".";
}

QString prepareWorkFolder(const Controller::Options& options) {
    QString folder = options.dataFolder;
    // A folder given in the options wins. Otherwise it is derived from the platform's user
    // folders, or from a default UserFolders if the platform brings none.
    if (folder.isEmpty()) {
        folder =
            Controller::dataFolderOf(options.platform.folders ? *options.platform.folders : UserFolders());
    }
    // File names are appended to this path directly: without the slash, a folder x and
    // detect_log.txt would become xdetect_log.txt beside the folder.
    if (!folder.endsWith('/')) {
        folder += '/';
    }
    // Logs of the user's sign-ins are for the user alone.
    if (!QFileInfo::exists(folder) && QDir().mkpath(folder)) {
        // Set only on a folder made just now; one that was already there keeps its permissions.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return folder;
}

KitBinding::Options kitOptions(const Controller::Options& options, const QString& workFolder) {
    KitBinding::Options kit;
    kit.library = options.kitLibrary.isEmpty() ? KitBinding::besideProgram() : options.kitLibrary;
    kit.workFolder = workFolder;
    kit.accountServer = options.settings.accountServer;
    kit.accountName = options.settings.testAccount.name;
    kit.accountPassword = options.settings.testAccount.password;
    return kit;
}

}  // namespace

Controller::Options Controller::Options::forThisMachine(std::shared_ptr<IUrlOpener> opener,
                                                        RetryPrompt retryPrompt) {
    Options options;
    // The settings come first, because the platform services are built from them.
    options.settings = DetectSettings::loadDefault();
    options.platform = PlatformServices::forThisMachine(options.settings.platformOptions());
    options.opener = std::move(opener);
    options.retryPrompt = std::move(retryPrompt);
    return options;
}

QString Controller::dataFolderOf(const UserFolders& folders) {
    return folders.dataHome() + "/pellora-detect/";
}

// Members are built in their order of declaration, whatever the order written here. So options
// must be declared before workFolderPath, and both before binding, detectLog, ping and the others
// that read them. Building workFolderPath also creates the folder, which the logs need.
Controller::Controller(Options opts)
    : options(std::move(opts)),
      workFolderPath(prepareWorkFolder(options)),
      binding(kitOptions(options, workFolderPath)),
      directCallback(std::make_shared<LoginCallback>(this, false)),
      proxyCallback(std::make_shared<LoginCallback>(this, true)),
      detectLog(workFolderPath + "detect_log.txt"),
      ping(options.settings.probes.timeoutMs, tlsConfiguration(options.settings.tlsCaBundle)),
      feedbackPost(DetectPages(options.settings.pages).feedbackPost(),
                   options.settings.pages.feedbackTimeoutMs, tlsConfiguration(options.settings.tlsCaBundle)),
      hostProbe(
          ping,
          [this](const StepReport& report) {
              // Several reports may come for one list of hosts, so awaiting stays as it is here;
              // only the callback for the end of the list takes it and goes on to the next step.
              if (running && awaiting == Awaiting::HostProbe) {
                  replay(report);
              }
          },
          [this] {
              if (takeAwaited(Awaiting::HostProbe)) {
                  guarded([this] { nextStep(); });
              }
          }),
      dateCheck(options.settings.time, options.platform.clock),
      kitLog(workFolderPath) {
    // Not fatal: the sign-in steps are skipped later, and the other checks still run.
    if (!binding.isLoaded()) {
        qCWarning(detectDiagnostics).noquote() << "the kit is not loaded:" << binding.problem();
    }
    connect(&nameCheck, &NameCheck::finished, this, &Controller::cloudHostNamesChecked);
    connect(&dateCheck, &DateCheck::finished, this, [this](const StepReport& report) {
        if (takeAwaited(Awaiting::Date)) {
            guarded([&] {
                replay(report);
                nextStep();
            });
        }
    });
    connect(&feedbackPost, &FeedbackPost::finished, this, &Controller::finishedSlot);
}

// The program is ending: a run still under way ends here, and the log is complete.
Controller::~Controller() {
    // The run is ended first, because that may itself put the end marker on hold for a feedback
    // post. The test below then writes it, since no answer to the post will be waited for.
    stopDetect();
    if (endMarkerPending) {
        endMarkerPending = false;
        detectLog.writeEnd();
    }
}

// --- Office programs ---------------------------------------------------------------------------

bool Controller::checkBeforeShow() {
    const bool show = checkOfficeProcesses();
    Q_EMIT send_show_widget(show);
    return show;
}

bool Controller::checkOfficeProcesses() {
    // Each pass lists the windows afresh, so programs closed in the meantime drop out. The loop
    // ends with true once none is left, and with false when the prompt declines or there is no
    // prompt.
    for (;;) {
        qCInfo(detectDiagnostics).noquote() << u("检测前台进程");
        ProcessMap windows;
        listWindowProcesses(*options.platform.windows, *options.platform.processes, windows);
        QString text = u("有Jov Office应用程序实例 ");
        bool found = false;
        for (auto entry = windows.cbegin(); entry != windows.cend(); ++entry) {
            if (isOfficeProgram(entry.key())) {
                text += QString::fromUtf8(entry.key()) + " ";
                found = true;
            }
        }
        if (!found) {
            return true;
        }
        text += u("在运行，请关闭后重试！");
        detectLog.writeLine(text);
        if (!options.retryPrompt || !options.retryPrompt(u(kTitle), text)) {
            return false;
        }
    }
}

// --- The run -----------------------------------------------------------------------------------

bool Controller::startDetect() {
    // A second start during a run is refused and changes nothing. True means only that a run
    // began: the first steps run inside this call, and an open office program can already have
    // ended the run when it returns.
    if (running) {
        return false;
    }
    // The previous run's feedback post is still out: its run ends here.
    if (endMarkerPending) {
        endMarkerPending = false;
        detectLog.writeEnd();
    }
    running = true;
    stopping = false;
    waits.reset();
    // Continuations remember this number. An answer meant for run 3 that arrives in run 4 no
    // longer matches and is dropped.
    ++runNumber;
    awaiting = Awaiting::Nothing;
    signinSkipped = false;
    endMarkerWritten = false;
    step = -1;
    directLoginOk = false;
    detectLog.writeStart();
    startTime = QDateTime::currentDateTime();
    nextStep();
    return true;
}

void Controller::nextStep() {
    // A stopped run dispatches nothing more; it ends once the step under way has returned.
    if (!running || stopping) {
        return;
    }
    // The counter moves on before the step runs, because many steps call nextStep before they
    // return. At step 7, step becomes 8 first; detectVirus then calls nextStep, which runs step 8
    // while step 7 is still on the stack.
    const int s = step;
    step = s + 1;
    guarded([this, s] { runStep(s); });
}

void Controller::runStep(int s) {
    switch (s) {
        case -1:
            detectOfficeProcesses();
            return;
        case 0:
            detectLocalNetwork();
            return;
        case 1:
            detectCloudServiceHosts();
            return;
        case 2:
            detectStorageHosts();
            return;
        case 3:
            detectCdnHost();
            return;
        case 4:
            Q_EMIT send_jov_cloud_service_hosts_detect_end();
            detectDirectLogin();
            return;
        case 5:
            detectProxyLogin();
            return;
        case 6:
            detectDate();
            return;
        case 7:
            detectVirus();
            return;
        case 8:
            detectFirewall();
            return;
        case 9:
            Q_EMIT send_system_environment_detect_end();
            detectJovEnvironment();
            return;
        default:
            // The window lays out the repairs here and asks for them (rece_repair) before this
            // returns.
            Q_EMIT send_jov_environment_detect_end();
            // After a stop during the repairs, the outermost guarded ends the run with its own log
            // line; endDetect here would end it a second time.
            if (!stopping) {
                endDetect();
            }
            return;
    }
}

// Runs work so that no exception reaches the event loop. RunStopped counts as a normal return; any
// other exception is logged and aborts the run if there is one. Calls nest, and guardDepth counts
// them: RunStopped is caught by the innermost call, the outer ones carry on, and only at depth 0
// is a stopped run ended, when no step is left on the stack to use its state.
void Controller::guarded(const std::function<void()>& work) {
    QString problem;
    bool failed = true;
    ++guardDepth;
    try {
        work();
        failed = false;
    } catch (const RunStopped&) {
        failed = false;
    } catch (const std::exception& exception) {
        problem = QString::fromUtf8(exception.what());
    } catch (...) {
        problem = "unknown exception";
    }
    --guardDepth;
    if (failed) {
        qCWarning(detectDiagnostics).noquote() << problem;
        detectLog.writeLine(problem);
        if (running) {
            abortDetect();
        }
        return;
    }
    if (stopping && running && guardDepth == 0) {
        endStopped();
    }
}

void Controller::stopDetect() {
    if (!running) {
        return;
    }
    // The flag is set before the waits are stopped, so a step that comes out of its wait already
    // finds it. With a step on the stack the run is not ended here: guarded does that when the
    // step has returned.
    stopping = true;
    waits.stop();
    // Waiting for an answer: nothing of the run is on the stack.
    if (guardDepth == 0) {
        endStopped();
    }
}

// Returns only if the full wait took place; otherwise it throws RunStopped. Code after a pause
// therefore never runs in a step stopped during that wait, and callers must be inside guarded.
void Controller::pause(int ms) {
    if (!waits.forMs(ms)) {
        leaveStoppedStep();
    }
}

void Controller::leaveStoppedStep() {
    // Stopped by the program's end as well as by stopDetect.
    stopping = true;
    throw RunStopped();
}

std::function<void(const StepReport&)> Controller::continuation(std::function<void(const StepReport&)> work) {
    return [this, alive = QPointer<Controller>(this), number = runNumber,
            work = std::move(work)](const StepReport& report) {
        // alive is tested first, because running and runNumber are members and may be read only
        // while the controller exists. The run number then drops answers meant for an earlier run.
        if (alive && running && number == runNumber) {
            guarded([&] { work(report); });
        }
    };
}

// Accepts an answer only if the run is waiting for just that kind, and clears the wait at once. A
// repeated answer is therefore refused, and the work that follows can set the next wait without
// having it wiped.
bool Controller::takeAwaited(Awaiting what) {
    if (!running || awaiting != what) {
        return false;
    }
    awaiting = Awaiting::Nothing;
    return true;
}

// Keeps the order of the items, so signals and log lines come out interleaved just as the check
// recorded them.
void Controller::replay(const StepReport& report) {
    for (const StepReport::Item& item : report.items()) {
        if (item.isEvent) {
            emitEvent(item.event);
        } else {
            detectLog.writeLine(item.line);
        }
    }
}

void Controller::emitEvent(DetectEvent event) {
    switch (event) {
        case DetectEvent::LocalNetworkDetectSuccess:
            Q_EMIT send_local_network_detect_success();
            return;
        case DetectEvent::LocalNetworkDetectFailed:
            Q_EMIT send_local_network_detect_failed();
            return;
        case DetectEvent::JovCloudServiceHostsCannotConnect:
            Q_EMIT send_jov_cloud_service_hosts_cannot_connect();
            return;
        case DetectEvent::DateDetectFailed:
            Q_EMIT send_date_detect_failed();
            return;
        case DetectEvent::VirusDetectFailed:
            Q_EMIT send_virus_detect_failed();
            return;
        case DetectEvent::FirewallDetectFailed:
            Q_EMIT send_firewall_detect_failed();
            return;
        case DetectEvent::UpdateProxyDetectFailed:
            Q_EMIT send_update_proxy_detect_failed();
            return;
        case DetectEvent::RegeditDetectFailed:
            Q_EMIT send_regedit_detect_failed();
            return;
        case DetectEvent::InstallFolderDetectFailed:
            Q_EMIT send_install_folder_detect_failed();
            return;
        case DetectEvent::EncryptDetectFailed:
            Q_EMIT send_encrypt_detect_failed();
            return;
        case DetectEvent::CloudServiceProcessDetectFailed:
            Q_EMIT send_cloud_service_process_detect_failed();
            return;
    }
}

// --- Steps -------------------------------------------------------------------------------------

void Controller::detectOfficeProcesses() {
    qCInfo(detectDiagnostics).noquote() << u("检测前台进程");
    ProcessMap windows;
    listWindowProcesses(*options.platform.windows, *options.platform.processes, windows);
    // The first office program found ends the run, with no prompt to close it and try again. The
    // signal goes out before abortDetect, so the window learns the reason before the end.
    for (auto entry = windows.cbegin(); entry != windows.cend(); ++entry) {
        if (isOfficeProgram(entry.key())) {
            detectLog.writeLine(u("有Jov Office应用程序在运行，请关闭后重试"));
            Q_EMIT send_start_detect_jov_process_exist(true);
            abortDetect();
            return;
        }
    }
    Q_EMIT send_start_detect_jov_process_exist(false);
    nextStep();
}

void Controller::detectLocalNetwork() {
    // With a single address configured, the fallback below names that one; with none, the name is
    // empty and the step reports a failure without probing.
    const QStringList& urls = options.settings.probes.referenceUrls;
    // The log names the www host, the second address.
    auto callback = std::make_shared<BaiduCallback>(urls.value(1, urls.value(0)),
                                                    continuation([this](const StepReport& report) {
                                                        replay(report);
                                                        nextStep();
                                                    }));
    if (urls.isEmpty()) {
        // Goes through the same callback as a real failure, so the event and the line are produced
        // alike and the run moves on to the next step.
        callback->onFailed("no reference address");
        return;
    }
    ping.ping(urls, callback);
}

void Controller::detectCloudServiceHosts() {
    // These are members and still hold the hosts of the previous run.
    cloudHostUrls.clear();
    cloudHostAddresses.clear();
    for (const DetectSettings::CloudHost& host : options.settings.probes.cloudHosts) {
        cloudHostUrls << host.url;
        // Only hosts with expected addresses enter the map; all of them enter the list of
        // addresses to check and probe.
        if (!host.expectedAddresses.isEmpty()) {
            cloudHostAddresses.insert(host.url, host.expectedAddresses);
        }
    }
    // The names first, off this thread so that the window stays responsive; the probes follow.
    awaiting = Awaiting::NameCheck;
    nameCheck.start(cloudHostUrls, cloudHostAddresses);
}

void Controller::cloudHostNamesChecked(const StepReport& report) {
    if (!takeAwaited(Awaiting::NameCheck)) {
        return;
    }
    guarded([&] {
        replay(report);
        probeHosts(cloudHostUrls);
    });
}

void Controller::detectStorageHosts() {
    probeHosts(options.settings.probes.storageUrls);
}

void Controller::detectCdnHost() {
    probeHosts(options.settings.probes.cdnUrls);
}

void Controller::probeHosts(const QStringList& urls) {
    // Set before the probe starts: an answer given within the call would otherwise find nothing
    // awaited and be dropped, and the run would stand still.
    awaiting = Awaiting::HostProbe;
    hostProbe.probeUrlList(urls);
}

void Controller::detectDirectLogin() {
    // A sign-in that cannot be tried has not failed: the log says why, and neither sign-in step
    // reports anything, so nothing is repaired because of it.
    if (!binding.isLoaded() || !binding.hasTestAccount()) {
        // Read by detectProxyLogin in the next step and cleared only by startDetect.
        signinSkipped = true;
        detectLog.writeLine(binding.isLoaded() ? u("未配置测试账号，无法测试登录")
                                               : u("未能加载pellora组件，无法测试登录"));
        nextStep();
        return;
    }
    // Taken before the sign-in starts, so that analyseKitLog sees only what the log gained from
    // here on.
    kitLogMark = kitLog.mark(QDate::currentDate());
    startLogin(Awaiting::DirectLogin, directCallback);
}

void Controller::detectProxyLogin() {
    if (signinSkipped) {
        // The window stops showing the sign-in as under way.
        Q_EMIT send_pellora_login_detect_skipped();
        nextStep();
        return;
    }
    // A direct sign-in that worked is announced here and not in its own answer, so the window gets
    // one verdict for both steps.
    if (directLoginOk) {
        Q_EMIT send_pellora_login_detect_success();
        nextStep();
        return;
    }
    const DetectSettings::Proxy& proxy = options.settings.proxy;
    // Without the maker's proxy there is no second attempt: the direct sign-in's failure stands,
    // and the log names no proxied one.
    if (proxy.address.isEmpty()) {
        Q_EMIT send_pellora_login_detect_failed();
        nextStep();
        return;
    }
    // The proxy stays set in the kit until resetProxy. Both answers to the proxied sign-in call
    // that, and so does abortDetect for a run that ends before an answer.
    binding.setProxy(2, proxy.address.toStdString(), proxy.port, std::string(), std::string());
    startLogin(Awaiting::ProxyLogin, proxyCallback);
}

void Controller::startLogin(Awaiting which, const std::shared_ptr<LoginCallback>& callback) {
    // Comes before the call, so that an answer is accepted however early it arrives. The queued
    // failure below holds its own shared pointer, which keeps the callback alive until the event
    // loop runs it.
    awaiting = which;
    if (binding.loginTestAccount(callback)) {
        return;
    }
    // A sign-in the kit did not take has failed, answered through the event loop as the kit
    // answers.
    QMetaObject::invokeMethod(
        callback.get(), [callback] { callback->onFailed(0, "error", "not started"); }, Qt::QueuedConnection);
}

void Controller::rece_login_success(bool isProxy) {
    if (!takeAwaited(isProxy ? Awaiting::ProxyLogin : Awaiting::DirectLogin)) {
        return;
    }
    guarded([&] {
        if (isProxy) {
            Q_EMIT send_permission_detect_result(u("代理登录成功，请手动设置代理登录Jov"));
            Q_EMIT send_proxy_result(0, u("请设置代理登陆Jov"), 0);
            Q_EMIT send_pellora_login_detect_success();
            detectLog.writeLine(u("代理登陆成功"));
            // Done before nextStep, so that the later steps find the kit without the proxy.
            binding.resetProxy();
        } else {
            directLoginOk = true;
            // May wait, and leaves by RunStopped if the run is stopped meanwhile; nextStep is then
            // not reached.
            analyseKitLog();
        }
        nextStep();
    });
}

void Controller::rece_login_failed(bool isProxy) {
    if (!takeAwaited(isProxy ? Awaiting::ProxyLogin : Awaiting::DirectLogin)) {
        return;
    }
    guarded([&] {
        if (isProxy) {
            Q_EMIT send_proxy_result(1, QString(), 1);
            Q_EMIT send_permission_detect_result(u("登录失败，请联系客服人员"));
            Q_EMIT send_pellora_login_detect_failed();
            detectLog.writeLine(u("代理登陆失败"));
            binding.resetProxy();
        } else {
            // No signal here: the verdict is left to the proxied attempt, or to detectProxyLogin
            // if no proxy is configured.
            directLoginOk = false;
            detectLog.writeLine(u("尝试登陆") + accountHost() + u("失败"));
        }
        nextStep();
    });
}

// The kit writes its log on a thread of its own after the answer: the wait ends once the
// sign-in's block is there, or at the latest after the setting's time.
void Controller::analyseKitLog() {
    const KitLogMark mark = kitLogMark;
    // The date is asked for again at each look, so a wait that passes midnight goes on with the
    // new day. Running out of time is no error: whatever the log has gained by then is analysed.
    const LocalWait::End waited = waits.until(options.settings.waits.kitLogMs, [&] {
        return KitLogReader::holdsFinishedSignin(kitLog.gainedSince(mark, QDate::currentDate()));
    });
    if (waited == LocalWait::End::Stopped) {
        leaveStoppedStep();
    }
    const QString text = kitLog.gainedSince(mark, QDate::currentDate());
    if (text.isEmpty()) {
        qCInfo(detectDiagnostics) << "the kit's log gained nothing:" << kitLog.dayFile(QDate::currentDate());
    }
    for (const QString& line : KitLogReader::analyse(text, accountHost())) {
        detectLog.writeLine(line);
    }
}

void Controller::detectDate() {
    awaiting = Awaiting::Date;
    // A check of an ended run that is still under way answers for this one.
    dateCheck.start();
}

void Controller::detectVirus() {
    ProcessMap processes;
    listAllProcesses(*options.platform.processes, processes);
    replay(SecurityProgramCheck::detectVirus(processes));
    nextStep();
}

void Controller::detectFirewall() {
    replay(FirewallCheck::detectFirewall(*options.platform.firewall));
    nextStep();
}

void Controller::detectJovEnvironment() {
    const OfficeEnvironmentCheck check(*options.platform.registry, *options.platform.folders,
                                       *options.platform.signer, options.settings);
    // The findings are replayed before the restart, which ends programs and may take several
    // waits. A stop during those waits leaves the step, so neither the cloud service report nor
    // nextStep follows.
    replay(check.detectJovEnvironment());
    replay(OfficeEnvironmentCheck::cloudServiceReport(restartCloudService()));
    nextStep();
}

// --- Ends of a run -----------------------------------------------------------------------------

void Controller::endDetect() {
    Q_EMIT send_end_detect();
    // Without repairs (no window asked for them) the run still ends with its marker.
    writeEndMarker();
    removeAccountHostFile();
    finishRun();
}

void Controller::abortDetect() {
    Q_EMIT send_end_detect();
    writeEndMarker();
    removeAccountHostFile();
    // A run that stopped inside the proxied sign-in leaves the kit without the proxy.
    binding.resetProxy();
    finishRun();
}

// A stopped run: the line says why it has no more findings.
void Controller::endStopped() {
    detectLog.writeLine(u("检测已停止"));
    abortDetect();
}

// Called last by both ends of a run: until then running is true, so a startDetect called from a
// slot that is run directly by send_end_detect is refused.
void Controller::finishRun() {
    running = false;
    awaiting = Awaiting::Nothing;
}

// Writes the marker at most once per run, so the repairs and endDetect can both call it. While a
// feedback post is out it is only put on hold, so that the line about the post still lands before
// it; finishedSlot, the next startDetect or the destructor then writes it.
void Controller::writeEndMarker() {
    if (endMarkerWritten || endMarkerPending) {
        return;
    }
    if (feedbackPost.isRunning()) {
        endMarkerPending = true;
        return;
    }
    detectLog.writeEnd();
    endMarkerWritten = true;
}

void Controller::removeAccountHostFile() {
    const QString host = accountHost();
    // The name comes from the settings and is joined to a path for deletion, so it is checked
    // first. A file that is not there is no error.
    if (isPlainHostName(host)) {
        QFile::remove(workFolderPath + host);
    }
}

// A configured host wins; otherwise it is the host part of the account server's address, without
// scheme, port or path. The result can be empty, which isPlainHostName refuses.
QString Controller::accountHost() const {
    const QString& host = options.settings.accountHost;
    return host.isEmpty() ? QUrl(options.settings.accountServer).host() : host;
}

// --- Repairs -----------------------------------------------------------------------------------

void Controller::rece_repair(bool isJovNetworkCanConnect, bool isCloudServiceProcessCanStart,
                             bool isSetUpdateProxy) {
    // The first two flags ask for a repair when false, the third when true. A success signal goes
    // out only for a repair that ran, but the end signals go out for all three. With (true, false,
    // false) only repairCloudServiceStart runs, and its result lies between the first and second
    // end signals. A stop during a repair leaves the whole block, so the signals after it do not
    // come.
    guarded([&] {
        // The run was stopped before its repairs: none starts.
        if (stopping) {
            return;
        }
        if (!isJovNetworkCanConnect) {
            Q_EMIT send_jov_network_repair_success(repairJovNetwork());
        }
        Q_EMIT send_jov_network_repair_end();
        if (!isCloudServiceProcessCanStart) {
            Q_EMIT send_cloud_service_process_start_repair_success(repairCloudServiceStart());
        }
        Q_EMIT send_cloud_service_process_start_repair_end();
        if (isSetUpdateProxy) {
            Q_EMIT send_update_proxy_repair_success(clearUpdateProxy());
        }
        Q_EMIT send_update_proxy_repair_end();
        writeEndMarker();
    });
}

// The proxy is written before the restart, so the newly started service finds it in place. If the
// restart fails the result is false, but the proxy setting stays written.
bool Controller::repairJovNetwork() {
    if (!writeCloudProxy()) {
        detectLog.writeLine(u("设置Trevassa云代理失败"));
        return false;
    }
    detectLog.writeLine(u("设置Trevassa云代理成功"));
    if (restartCloudService()) {
        detectLog.writeLine(u("云服务进程可以正常启动"));
        return true;
    }
    detectLog.writeLine(u("云服务进程不能正常启动"));
    return false;
}

bool Controller::repairCloudServiceStart() {
    const QString pool = pluginPoolFolder();
    if (pool.isEmpty() || !QFileInfo(pool).isDir()) {
        detectLog.writeLine(u("未找到云服务进程相关插件目录"));
        return false;
    }
    // The programs are ended before the folders are cleaned, because files held open by a running
    // program may resist deletion. Each failure ends the sequence with its own log line, so
    // nothing is deleted while the programs could not be ended.
    if (!killProcesses(programsBeforeRestart())) {
        detectLog.writeLine(u("清理进程失败，请重启电脑重试"));
        return false;
    }
    if (!cleanPluginFolders(pool)) {
        detectLog.writeLine(u("清理云服务进程相关插件子目录失败"));
        return false;
    }
    if (!restartCloudService()) {
        detectLog.writeLine(u("云服务进程启动失败"));
        return false;
    }
    return true;
}

bool Controller::clearUpdateProxy() {
    return OfficeProxySettings(*options.platform.registry).clearUpdateProxy();
}

bool Controller::writeCloudProxy() {
    const DetectSettings::Proxy& proxy = options.settings.proxy;
    // Without a configured address nothing is written and the result is false, which
    // repairJovNetwork logs as a failure.
    return !proxy.address.isEmpty() &&
           OfficeProxySettings(*options.platform.registry).writeCloudProxy(proxy.address, proxy.port);
}

bool Controller::killProcesses(const QStringList& names) {
    StepReport report;
    // The install root is read from the registry at each call and is empty if there is no install
    // information.
    OfficeProcesses processes(*options.platform.processes, *options.platform.windows, installRoot());
    const bool ended = processes.killProcesses(names, report);
    replay(report);
    return ended;
}

QString Controller::installRoot() const {
    const OfficeRegistry registry(*options.platform.registry);
    return registry.hasInstallInfo() ? registry.readInstallRoot() : QString();
}

QString Controller::pluginPoolFolder() const {
    return PluginFolders(options.platform.folders->appData(), {}).poolFolder();
}

bool Controller::cleanPluginFolders(const QString& folder) {
    StepReport report;
    // The pause can throw RunStopped out of cleanPluginFolders. The cleaning then stops where it
    // is, and the lines collected in report are not replayed.
    const PluginFolders plugins(options.platform.folders->appData(),
                                [this] { pause(options.settings.waits.pluginFolderMs); });
    const bool cleaned = plugins.cleanPluginFolders(folder, report);
    replay(report);
    return cleaned;
}

// Ends the old programs first: the check below only sees whether the running mark is held, and an
// old process still holding it would pass for a successful restart.
bool Controller::restartCloudService() {
    if (!killProcesses(programsBeforeRestart())) {
        return false;
    }
    // The launcher's own scheme, never a local file: the desktop starts the program registered
    // for it.
    if (!options.opener || !options.opener->openAsWritten(QString::fromLatin1(kLauncherUrl))) {
        qCWarning(detectDiagnostics) << "the launcher could not be opened";
        return false;
    }
    const DetectSettings::Waits& timing = options.settings.waits;
    // Each look comes after a wait, so even a fast start costs one cloudServiceMs. With 20 tries
    // of 500 ms it gives up after about 10 s; with 0 tries it returns false without looking.
    for (int look = 0; look < timing.cloudServiceTries; ++look) {
        pause(timing.cloudServiceMs);
        if (isCloudServiceRunning()) {
            return true;
        }
    }
    return false;
}

bool Controller::isCloudServiceRunning() const {
    return options.platform.runningMark->isHeld(options.cloudServiceMark);
}

// --- Feedback ----------------------------------------------------------------------------------

void Controller::rece_feedback(bool isSuccess) {
    // Feedback may come when no run is under way; guarded then only logs a problem. A negative
    // answer opens the feedback page, a positive one sends the post, whose result arrives in
    // finishedSlot.
    guarded([&] {
        if (!isSuccess) {
            if (options.opener) {
                DetectPages::open(*options.opener, DetectPages(options.settings.pages).feedbackPage());
            }
            return;
        }
        feedbackPost.sendSuccess();
    });
}

void Controller::finishedSlot(const QString& line) {
    // The line is written before a marker on hold, so it still belongs to the run that the marker
    // closes. Setting endMarkerWritten then keeps a later writeEndMarker from adding a second one.
    detectLog.writeLine(line);
    if (endMarkerPending) {
        endMarkerPending = false;
        detectLog.writeEnd();
        endMarkerWritten = true;
    }
}

}  // namespace pellora::detect
