/*
 * Turns the events of one detection run into what the window shows, and ends the run on a result
 * page. The detection slots record findings in flags and text lists and write them into the
 * panels; the last of them hands the flags to the controller through send_repair. The repair slots
 * then correct those lists, and the final one builds the result page from what remains. Widgets
 * are moved and grown step by step from the places the form gave them, so a new run needs
 * resetView and resetState first: one restores the geometry and texts, the other the flags, lists
 * and line counts.
 */
#include "ui/MainWindow2.h"

#include "engine/DetectSettings.h"
#include "platform/IUrlOpener.h"
#include "ui/ContactDialog.h"
#include "ui/FittedText.h"
#include "ui/UiEnvironment.h"
#include "ui_MainWindow2.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QPixmap>

#include <algorithm>
#include <iterator>

namespace pellora::detect {

const QString MainWindow2::kLinePrefix = QStringLiteral("· ");
// The progress text replaces this on the start button during a run; resetView writes it back.
const QString MainWindow2::kStartText = QStringLiteral("开始\n检测");

namespace {

// One line of a panel or a result list.
constexpr int kLineHeight = 20;

// Where the form puts what the window moves; a restart puts it back there.
constexpr QSize kWindowSize(260, 630);
constexpr QRect kStatusWidgetRect(20, 170, 220, 40);
// Widget geometry is relative to the parent, so a move of the status line as a whole leaves this
// rect and the label's unchanged.
constexpr QRect kStatusIconRect(10, 10, 24, 24);
constexpr QRect kStatusLabelRect(40, 10, 171, 20);
constexpr int kPanelX = 20;
// In the order of PanelIndex. With every line in use the last panel is pushed down by the 1 + 2 +
// 3 lines above it, from 355 to 475, and is itself 40 + 5 * 20 = 140 high: it ends at 615, inside
// the window's 630.
constexpr int kPanelTops[] = {220, 265, 310, 355};
constexpr QSize kPanelSize(220, 40);
constexpr QRect kPanelStatusRect(190, 10, 16, 16);
constexpr QRect kNoProblemRect(0, 400, 261, 191);
// The tops of the three lists matter only until stackResultLists places the shown ones. The
// heights are those of lists without lines; fillResultList adds to them.
constexpr QRect kSuccessRepairRect(0, 600, 261, 50);
constexpr QRect kSuccessRepairChildRect(20, 30, 221, 10);
constexpr QRect kManualRepairRect(0, 650, 261, 51);
constexpr QRect kManualRepairChildRect(20, 30, 221, 11);
constexpr QRect kNoRepairRect(0, 275, 261, 41);
constexpr QRect kNoRepairChildRect(20, 30, 221, 11);
constexpr QRect kFootRect(0, 530, 261, 101);

// How the views move the status line.
constexpr int kDiagnosingShift = 40;
// The shifts add up on one another: the icon's x goes from 10 to 50 while diagnosing, to 30 while
// repairing and back to 50 on the result page, the label's from 40 to 80, 60 and 80.
constexpr int kRepairingShift = -20;
constexpr int kResultShift = 20;
constexpr int kResultPageRise = -120;
// Takes the no-problem box from 400 to 100, just below the raised status line, which then covers
// 50 to 90.
constexpr int kNoProblemRise = -300;

constexpr char kStatusBlue[] = "#417FF9";
constexpr char kStatusRed[] = "#ff0000";
// Panel lines: problems in red, notes in the colour of the panels' titles.
constexpr char kProblemColor[] = "red";
constexpr char kNoteColor[] = "#36425A";

// In the order of the Image enum, whose values index the loaded images. The assertion in
// loadImages checks the count alone: two entries swapped here would still compile and show each
// other's picture.
const char* const kImageFiles[] = {
    ":/image/localNetworkIcon.png",   ":/image/jovNetworkIcon.png",   ":/image/systemEnvironmentIcon.png",
    ":/image/jovEnvironmentIcon.png", ":/image/loading16px.png",      ":/image/warning16px.png",
    ":/image/success16px.png",        ":/image/diagnosing.png",       ":/image/repairing.png",
    ":/image/whiteSuccess24px.png",   ":/image/greenSuccess24px.png", ":/image/blueSuccess16px.png",
    ":/image/hint16px.png",           ":/image/contact16px.png",      ":/image/restart16px.png",
};

// What a run can find.
const QString kNoNetwork = QStringLiteral("未连接到网络");
const QString kHostsUnreachable = QStringLiteral("无法连通Jov云服务");
const QString kLoginFailed = QStringLiteral("使用pellora登录失败");
const QString kWrongDate = QStringLiteral("本地系统时间异常");
const QString kSecurityProgram = QStringLiteral("安全软件存在");
const QString kFirewall = QStringLiteral("防火墙拦截");
const QString kUpdateProxy = QStringLiteral("设置了升级代理");
const QString kRegistry = QStringLiteral("注册表异常");
const QString kInstallFolder = QStringLiteral("安装目录不完整");
const QString kEncryptedCache = QStringLiteral("账号缓存文件被加密");
const QString kCloudServiceDown = QStringLiteral("云服务未能启动");
// The manual list's wording for unreachable hosts; the panel and the unrepaired list use
// kHostsUnreachable for the same finding.
const QString kCloudNetwork = QStringLiteral("云服务网络异常");
// Not a finding: the test sign-in could not be tried.
const QString kLoginUntested = QStringLiteral("未测试登录");

// The form's way of styling a label's text.
QString labelStyle(int points, const char* color) {
    // The points go in first, then family and colour together in one pass, so a percent sign in
    // either of those would not be taken for a placeholder. The family is quoted because a font
    // name may contain spaces.
    return QStringLiteral("font: %1pt \"%2\"; color: %3;")
        .arg(points)
        .arg(QLatin1String(kLabelFontFamily), QLatin1String(color));
}

QString panelLineStyle(const char* color) {
    return labelStyle(10, color);
}

}  // namespace

// The contact dialog has no parent, so the unique_ptr alone owns it and it is a window of its own,
// which the close button has to close too. In the constructor's body the name opener means the
// parameter, already moved from, and not the member.
MainWindow2::MainWindow2(const DetectSettings& settings, std::shared_ptr<IUrlOpener> opener, QWidget* parent)
    : QMainWindow(parent),
      form(std::make_unique<Ui::MainWindow2>()),
      contactDialog(std::make_unique<ContactDialog>(
          nullptr,
          SupportContacts{settings.support.email, settings.support.qqGroup, settings.support.phone})),
      pages(settings.pages),
      opener(std::move(opener)) {
    UiEnvironment::install();
    // Without a system title bar the window depends on its own close button and on the mouse
    // handlers at the end. Qt hides a visible window when its flags change, so this belongs before
    // the first show.
    setWindowFlag(Qt::FramelessWindowHint);
    form->setupUi(this);

    const Ui::MainWindow2& f = *form;
    // The order must be that of PanelIndex and also the order from top to bottom: nextPanelLine
    // pushes down every panel with a higher index. The number of labels is the number of lines a
    // panel can show.
    panels = {{
        {f.locaNetworkWidget, f.localNetworkStatus, {f.localNetworkDetail}},
        {f.jovNetworkWidget, f.jovNetworkStatus, {f.jovNetworkDetail1, f.jovNetworkDetail2}},
        {f.systemEnvironmentWidget,
         f.systemEnvironmentStatus,
         {f.systemEnvironmentDetail1, f.systemEnvironmentDetail2, f.systemEnvironmentDetail3}},
        {f.jovEnvironmentWidget,
         f.jovEnvironmentStatus,
         {f.jovEnvironmentDetail1, f.jovEnvironmentDetail2, f.jovEnvironmentDetail3, f.jovEnvironmentDetail4,
          f.jovEnvironmentDetail5}},
    }};
    successList = {f.successRepairWidget,
                   f.successRepairChildWidget,
                   f.successRepairChildIcon,
                   {f.successRepairDetail1, f.successRepairDetail2, f.successRepairDetail3}};
    successIcons = {f.successRepairChildIcon, f.successRepairChildIcon2, f.successRepairChildIcon3};
    manualList = {f.manualRepairWidget,
                  f.manualRepairChildWidget,
                  f.manualRepairChildIcon,
                  {f.manualRepairDetail1, f.manualRepairDetail2}};
    unrepairedList = {f.noRepairWidget,
                      f.noRepairChildWidget,
                      f.noRepairChildIcon,
                      {f.noRepairDetail1, f.noRepairDetail2, f.noRepairDetail3, f.noRepairDetail4,
                       f.noRepairDetail5, f.noRepairDetail6, f.noRepairDetail7, f.noRepairDetail8,
                       f.noRepairDetail9, f.noRepairDetail10, f.noRepairDetail11}};

    connectButtons();
    hideResultWidgets();
    loadImages();
}

// Defined here because the header only declares Ui::MainWindow2 and ContactDialog, and a
// unique_ptr needs the complete type to delete its object.
MainWindow2::~MainWindow2() = default;

void MainWindow2::connectButtons() {
    const Ui::MainWindow2& f = *form;
    connect(f.startButton, &QPushButton::clicked, this, &MainWindow2::rece_start_btn_clicked);
    connect(f.closeButton, &QPushButton::clicked, this, &MainWindow2::rece_close_button_clicked);
    connect(f.manualRepairButton1, &QPushButton::clicked, this,
            &MainWindow2::rece_manual_repair_button1_clicked);
    connect(f.manualRepairButton2, &QPushButton::clicked, this,
            &MainWindow2::rece_manual_repair_button2_clicked);
    connect(f.feedbackButton, &QPushButton::clicked, this, &MainWindow2::rece_feedback_button_clicked);
    connect(f.restartButton, &QPushButton::clicked, this, &MainWindow2::rece_restart_button_clicked);
    connect(f.contactButton, &QPushButton::clicked, this, &MainWindow2::rece_contact_button_clicked);
}

bool MainWindow2::checkBeforeShow() {
    // The function is empty until attach sets it, and calling an empty std::function throws, hence
    // the test before the call.
    return controllerCheck && controllerCheck();
}

void MainWindow2::loadImages() {
    static_assert(std::size(kImageFiles) == kImageCount);
    for (int k = 0; k < kImageCount; ++k) {
        // An image that fails to load stays null, and a label given it shows no picture; the
        // program goes on.
        images[k].load(QString::fromLatin1(kImageFiles[k]));
    }
    // The panels' title icons are set once: resetView clears the status icons but leaves these.
    showImage(form->localNetworkIcon, LocalNetworkIcon);
    showImage(form->jovNetworkIcon, JovNetworkIcon);
    showImage(form->systemEnvironmentIcon, SystemEnvironmentIcon);
    showImage(form->jovEnvironmentIcon, JovEnvironmentIcon);
}

// Runs at construction and again from resetView. The local network's detail label is the one panel
// line hidden here; nextPanelLine shows it when there is something to write.
void MainWindow2::hideResultWidgets() {
    const Ui::MainWindow2& f = *form;
    for (QWidget* widget : std::initializer_list<QWidget*>{
             f.localNetworkDetail, f.noProblemWidget, f.successRepairWidget, f.manualRepairWidget,
             f.manualRepairButton1, f.manualRepairButton2, f.footWidget, f.noRepairWidget}) {
        setWidgetVisible(widget, false);
    }
}

// --- The controller's events -------------------------------------------------------------------

void MainWindow2::rece_show_widget(bool isShow) {
    if (isShow) {
        show();
    } else {
        QCoreApplication::quit();
    }
}

void MainWindow2::rece_start_btn_clicked() {
    // The view does not change yet: the controller's answer, rece_start_detect_jov_process_exist,
    // either begins the run or asks the user to close the program.
    Q_EMIT send_start_detect();
}

void MainWindow2::rece_start_detect_jov_process_exist(bool isExist) {
    if (isExist) {
        // Nothing ran: the user closes the office program and presses start again.
        setStatus(Warning, QStringLiteral("请关闭Jov进程后重试"), kStatusRed);
        return;
    }
    // Lets rece_end_detect tell a run that broke off from one whose result page is already up.
    running = true;
    // A second start cannot come in during the run. The button goes on showing the progress while
    // disabled, and resetView enables it again.
    form->startButton->setEnabled(false);
    for (const Panel& panel : panels) {
        showImage(panel.status, Loading);
    }
    // The moves come before the text because it is shortened to the label's visible width: at x 80
    // a label 171 wide keeps 140 inside the status line's 220.
    moveWidgetBy(form->diagnosisStatusIcon, kDiagnosingShift, 0);
    moveWidgetBy(form->diagnosisStatusLabel, kDiagnosingShift, 0);
    setStatus(Diagnosing, QStringLiteral("正在诊断 ..."), kStatusBlue);
    setProgress(QStringLiteral("12%"));
}

void MainWindow2::rece_local_network_detect_success() {
    // Unlike the other flags this one starts as false, so the network counts as missing until this
    // event arrives.
    localNetworkOk = true;
    showImage(panels[LocalNetworkPanel].status, Success);
    setProgress(QStringLiteral("23%"));
}

void MainWindow2::rece_local_network_detect_failed() {
    addPanelLine(LocalNetworkPanel, kNoNetwork);
    setProgress(QStringLiteral("23%"));
}

void MainWindow2::rece_jov_cloud_service_hosts_cannot_connect() {
    // Only noted here. The line is written at the end of the host checks, so it appears once
    // however often this event comes.
    cloudHostsOk = false;
    setProgress(QStringLiteral("30%"));
}

void MainWindow2::rece_jov_cloud_service_hosts_detect_end() {
    if (!cloudHostsOk) {
        addPanelLine(JovNetworkPanel, kHostsUnreachable);
    }
    setProgress(QStringLiteral("40%"));
}

void MainWindow2::rece_pellora_login_detect_success() {
    loginOk = true;
    // With the hosts unreachable the panel already shows its warning, which a working sign-in must
    // not replace.
    if (cloudHostsOk) {
        showImage(panels[JovNetworkPanel].status, Success);
    }
    setProgress(QStringLiteral("45%"));
}

void MainWindow2::rece_pellora_login_detect_failed() {
    loginOk = false;
    // Below the hosts' line when there is one; the panels below move by this one line only.
    addPanelLine(JovNetworkPanel, kLoginFailed);
    setProgress(QStringLiteral("45%"));
}

// loginOk keeps its starting value, true, so an untested sign-in asks for no repair and does not
// appear among the unrepaired problems.
void MainWindow2::rece_pellora_login_detect_skipped() {
    // Neither fine nor failed: the panel says so, and nothing of it is shown as under way.
    addPanelNote(JovNetworkPanel, kLoginUntested);
    setProgress(QStringLiteral("45%"));
}

void MainWindow2::rece_date_detect_failed() {
    // The checks of the two environment panels only collect their findings; the panel is written
    // by the event that ends its group.
    addProblem(systemEnvironmentProblems, kWrongDate);
    setProgress(QStringLiteral("50%"));
}

void MainWindow2::rece_virus_detect_failed() {
    addProblem(systemEnvironmentProblems, kSecurityProgram);
    setProgress(QStringLiteral("55%"));
}

void MainWindow2::rece_firewall_detect_failed() {
    // Kept beside the text in the list: the manual list is built from this flag, while
    // collectProblems leaves the firewall out.
    firewallBlocked = true;
    addProblem(systemEnvironmentProblems, kFirewall);
    setProgress(QStringLiteral("60%"));
}

void MainWindow2::rece_system_environment_detect_end() {
    showPanelProblems(SystemEnvironmentPanel, systemEnvironmentProblems);
    setProgress(QStringLiteral("65%"));
}

void MainWindow2::rece_update_proxy_detect_failed() {
    updateProxySet = true;
    addProblem(jovEnvironmentProblems, kUpdateProxy);
    setProgress(QStringLiteral("70%"));
}

void MainWindow2::rece_regedit_detect_failed() {
    addProblem(jovEnvironmentProblems, kRegistry);
    setProgress(QStringLiteral("75%"));
}

void MainWindow2::rece_install_folder_detect_failed() {
    addProblem(jovEnvironmentProblems, kInstallFolder);
    setProgress(QStringLiteral("80%"));
}

void MainWindow2::rece_encrypt_detect_failed() {
    addProblem(jovEnvironmentProblems, kEncryptedCache);
    setProgress(QStringLiteral("85%"));
}

void MainWindow2::rece_cloud_service_process_detect_failed() {
    cloudServiceOk = false;
    addProblem(jovEnvironmentProblems, kCloudServiceDown);
    setProgress(QStringLiteral("90%"));
}

void MainWindow2::rece_jov_environment_detect_end() {
    // The panel must be complete before showRepairView, since the repairs and the result page
    // happen inside that call.
    showPanelProblems(JovEnvironmentPanel, jovEnvironmentProblems);
    setProgress(QStringLiteral("96%"));
    showRepairView();
}

void MainWindow2::rece_end_detect() {
    // A run that ends before its result page (a step failed on the way) gives the user the start
    // button back.
    if (running) {
        resetView();
        resetState();
    }
}

void MainWindow2::rece_jov_network_repair_success(bool isSuccess) {
    // Results are kept in the order they arrive, and fillRepairList matches lines and icons by
    // that position.
    repairResults << RepairResult{
        isSuccess ? QStringLiteral("Jov网络修复完成") : QStringLiteral("Jov网络修复失败"), isSuccess};
}

void MainWindow2::rece_cloud_service_process_start_repair_success(bool isSuccess) {
    if (isSuccess) {
        cloudServiceOk = true;
        // Taken out by its text, so the finding must have been added with the same constant. After
        // a failed repair it stays, and the result page shows it twice: as a failed repair and as
        // a problem left over.
        jovEnvironmentProblems.removeAll(kCloudServiceDown);
    }
    repairResults << RepairResult{
        isSuccess ? QStringLiteral("云服务进程启动修复完成") : QStringLiteral("云服务进程启动修复失败"),
        isSuccess};
}

void MainWindow2::rece_update_proxy_repair_success(bool isSuccess) {
    if (isSuccess) {
        jovEnvironmentProblems.removeAll(kUpdateProxy);
    }
    repairResults << RepairResult{
        isSuccess ? QStringLiteral("升级代理修复完成") : QStringLiteral("升级代理修复失败"), isSuccess};
}

void MainWindow2::rece_jov_network_repair_end() {
    setProgress(QStringLiteral("30%"));
}

void MainWindow2::rece_cloud_service_process_start_repair_end() {
    setProgress(QStringLiteral("65%"));
}

void MainWindow2::rece_update_proxy_repair_end() {
    setProgress(QStringLiteral("96%"));
    // This is the one call that builds the result page, so the event has to come even when there
    // was no proxy to clear.
    showResultPage();
}

// --- Buttons ---------------------------------------------------------------------------------------

void MainWindow2::rece_manual_repair_button1_clicked() {
    // The first manual entry is the network's when the hosts were not reachable.
    openPage(cloudHostsOk ? pages.firewallHelp() : pages.networkHelp());
}

void MainWindow2::rece_manual_repair_button2_clicked() {
    // This button is visible only when the manual list has two entries, and then the firewall is
    // the second.
    openPage(pages.firewallHelp());
}

void MainWindow2::rece_feedback_button_clicked() {
    openPage(pages.feedbackPage());
}

// Returns to the start view without starting a run; the user presses start again.
void MainWindow2::rece_restart_button_clicked() {
    resetView();
    resetState();
}

void MainWindow2::rece_contact_button_clicked() {
    contactDialog->show();
    // A dialog that is already open, perhaps behind other windows, is brought to the front and
    // given the focus.
    contactDialog->raise();
    contactDialog->activateWindow();
}

void MainWindow2::rece_close_button_clicked() {
    // The dialog goes first: as a separate window it would otherwise stay on the screen after this
    // one has closed.
    contactDialog->window()->close();
    // Inside a parent this widget is not a window and is left open. Otherwise close leads to
    // closeEvent, which also stops a run under way.
    if (isWindow()) {
        close();
    }
}

void MainWindow2::openPage(const QUrl& page) {
    if (opener) {
        DetectPages::open(*opener, page);
    }
}

// --- Views -----------------------------------------------------------------------------------------

void MainWindow2::showRepairView() {
    moveWidgetBy(form->diagnosisStatusIcon, kRepairingShift, 0);
    moveWidgetBy(form->diagnosisStatusLabel, kRepairingShift, 0);
    setStatus(Repairing, QStringLiteral("正在尝试修复 ..."), kStatusBlue);
    setProgress(QStringLiteral("20%"));
    // The controller repairs inside this emit and shows its results through the slots above, the
    // last of which builds the result page: nothing may follow it here.
    Q_EMIT send_repair(cloudHostsOk && loginOk, cloudServiceOk, updateProxySet);
}

// Called after the repairs, so what they removed from the lists is gone. At most ten texts result:
// three from the flags, two of the system environment and five of the Jov environment, which fit
// the eleven lines of the unrepaired list.
QStringList MainWindow2::collectProblems() const {
    QStringList problems;
    if (!localNetworkOk) {
        problems << kNoNetwork;
    }
    if (!cloudHostsOk) {
        problems << kHostsUnreachable;
    }
    if (!loginOk) {
        problems << kLoginFailed;
    }
    // The firewall is the user's to repair: it is in the manual list.
    for (const QString& problem : systemEnvironmentProblems) {
        if (problem != kFirewall) {
            problems << problem;
        }
    }
    return problems + jovEnvironmentProblems;
}

void MainWindow2::showResultPage() {
    // Cleared before anything else, so that a rece_end_detect after this leaves the page standing.
    running = false;
    const bool nothingFound = localNetworkOk && cloudHostsOk && loginOk &&
                              systemEnvironmentProblems.isEmpty() && jovEnvironmentProblems.isEmpty();
    const Ui::MainWindow2& f = *form;
    moveWidgetBy(f.diagnosisStatusIcon, kResultShift, 0);
    moveWidgetBy(f.diagnosisStatusLabel, kResultShift, 0);
    moveWidgetBy(f.diagnosisStatusWidget, 0, kResultPageRise);
    if (nothingFound) {
        setStatus(GreenSuccess, QStringLiteral("诊断完成"), kStatusBlue);
    } else {
        setStatus(WhiteSuccess, QStringLiteral("修复结束"), kStatusBlue);
    }
    setWidgetVisible(f.startButton, false);
    for (const Panel& panel : panels) {
        setWidgetVisible(panel.widget, false);
    }

    if (nothingFound) {
        showImage(f.noProblemChildIcon, Hint);
        moveWidgetBy(f.noProblemWidget, 0, kNoProblemRise);
        setWidgetVisible(f.noProblemWidget, true);
    } else {
        fillRepairList();
        QStringList manual;
        // The network entry must stay ahead of the firewall's: the first button chooses its page
        // by cloudHostsOk, and the second always opens the firewall help.
        if (!cloudHostsOk) {
            manual << kCloudNetwork;
        }
        if (firewallBlocked) {
            manual << kFirewall;
        }
        const int manualShown = fillResultList(manualList, manual, Hint);
        setWidgetVisible(f.manualRepairButton1, manualShown >= 1);
        setWidgetVisible(f.manualRepairButton2, manualShown >= 2);
        fillResultList(unrepairedList, collectProblems(), Warning);
        // Stacking needs the final heights, and which lists are shown, so it follows the filling
        // of all three.
        stackResultLists();
    }

    f.restartButton->setIcon(QIcon(QPixmap::fromImage(images[Restart])));
    f.contactButton->setIcon(QIcon(QPixmap::fromImage(images[Contact])));
    setWidgetVisible(f.footWidget, true);
    if (nothingFound) {
        Q_EMIT send_feedback(true);
    }
}

int MainWindow2::fillResultList(ResultList& list, const QStringList& entries, Image icon) {
    showImage(list.icon, icon);
    // Entries beyond the list's labels are dropped. The count returned is that of the lines shown,
    // which the callers use for their buttons and icons.
    const int shown = std::min<int>(entries.size(), list.details.size());
    for (int k = 0; k < shown; ++k) {
        setFittedText(list.details[k], kLinePrefix + entries[k]);
        // The box and the list around it grow together by 20 a line. The growth adds to the
        // current size, so a list must be back at its empty height before it is filled again.
        growWidget(list.child, 0, 0, 0, kLineHeight);
        growWidget(list.widget, 0, 0, 0, kLineHeight);
    }
    setWidgetVisible(list.widget, shown > 0);
    return shown;
}

void MainWindow2::fillRepairList() {
    QStringList texts;
    for (const RepairResult& result : repairResults) {
        texts << result.text;
    }
    const int shown = fillResultList(successList, texts, BlueSuccess);
    // The first of these icons is the list's own, which fillResultList has just set to success; a
    // failed first repair replaces it with the warning here. Icons without a line stay empty.
    for (int k = 0; k < shown && k < int(successIcons.size()); ++k) {
        showImage(successIcons[k], repairResults[k].succeeded ? BlueSuccess : Warning);
    }
}

void MainWindow2::stackResultLists() {
    // QRect::bottom is the last row inside the rect: with the status line at 50 and 40 high it is
    // 89, so the first list starts at 90.
    int top = form->diagnosisStatusWidget->geometry().bottom() + 1;
    for (const ResultList* list : {&successList, &manualList, &unrepairedList}) {
        // isHidden asks about the list itself, whereas isVisible would also be false while the
        // window is not on the screen.
        if (!list->widget->isHidden()) {
            list->widget->move(list->widget->x(), top);
            top += list->widget->height();
        }
    }
    // Every list at its longest needs a few pixels more than the form leaves above the foot: the
    // window grows rather than hiding a line.
    const int footTop = std::max(kFootRect.top(), top);
    form->footWidget->move(kFootRect.left(), footTop);
    // With three repairs, two manual entries and ten problems the lists are 110, 91 and 241 high
    // and end at 532. The foot then moves from 530 to 532 and the window grows from 630 to 632.
    resize(kWindowSize.width(), kWindowSize.height() + footTop - kFootRect.top());
}

// Puts everything back by fixed rects rather than by reversing the moves, so it works from any
// stage of a run. Skipping it would make the next run's shifts and growth start from the last
// one's.
void MainWindow2::resetView() {
    const Ui::MainWindow2& f = *form;
    resize(kWindowSize);
    placeWidget(f.noProblemWidget, kNoProblemRect);
    clearPixmap(f.noProblemChildIcon);
    const struct {
        ResultList* list;
        QRect rect;
        QRect childRect;
    } lists[] = {
        {&manualList, kManualRepairRect, kManualRepairChildRect},
        {&successList, kSuccessRepairRect, kSuccessRepairChildRect},
        {&unrepairedList, kNoRepairRect, kNoRepairChildRect},
    };
    for (const auto& entry : lists) {
        placeWidget(entry.list->widget, entry.rect);
        placeWidget(entry.list->child, entry.childRect);
        clearPixmap(entry.list->icon);
        for (QLabel* detail : entry.list->details) {
            clearLabel(detail);
        }
    }
    for (QLabel* icon : successIcons) {
        clearPixmap(icon);
    }
    placeWidget(f.footWidget, kFootRect);
    hideResultWidgets();

    f.startButton->setText(kStartText);
    f.startButton->setEnabled(true);
    setWidgetVisible(f.startButton, true);

    placeWidget(f.diagnosisStatusWidget, kStatusWidgetRect);
    placeWidget(f.diagnosisStatusIcon, kStatusIconRect);
    placeWidget(f.diagnosisStatusLabel, kStatusLabelRect);
    clearPixmap(f.diagnosisStatusIcon);
    setStatusText(QString(), kStatusBlue);
    setWidgetVisible(f.diagnosisStatusWidget, true);

    for (int k = 0; k < int(panels.size()); ++k) {
        Panel& panel = panels[k];
        placeWidget(panel.widget, QRect(QPoint(kPanelX, kPanelTops[k]), kPanelSize));
        placeWidget(panel.status, kPanelStatusRect);
        clearPixmap(panel.status);
        for (QLabel* detail : panel.details) {
            clearLabel(detail);
            // A note may have left the line in the panel's text colour.
            detail->setStyleSheet(panelLineStyle(kProblemColor));
        }
        setWidgetVisible(panel.widget, true);
    }
}

// The values repeat the members' initializers in the header, and the two must agree or a second
// run would start differently from the first.
void MainWindow2::resetState() {
    localNetworkOk = false;
    cloudHostsOk = true;
    loginOk = true;
    cloudServiceOk = true;
    updateProxySet = false;
    firewallBlocked = false;
    systemEnvironmentProblems.clear();
    jovEnvironmentProblems.clear();
    repairResults.clear();
    running = false;
    for (Panel& panel : panels) {
        // Goes with the clearing of the labels in resetView. With the old count, the local network
        // panel's single line would count as used and the next failure would not be shown.
        panel.lines = 0;
        panel.hasProblem = false;
    }
}

// --- Panels and status -----------------------------------------------------------------------------

void MainWindow2::addPanelLine(PanelIndex index, const QString& problem) {
    // A full panel takes no line, and its icon and hasProblem stay as they are.
    if (writePanelLine(index, problem, kProblemColor)) {
        panels[index].hasProblem = true;
        showImage(panels[index].status, Warning);
    }
}

void MainWindow2::addPanelNote(PanelIndex index, const QString& note) {
    // After unreachable hosts the note becomes the panel's second line and the warning stays.
    if (writePanelLine(index, note, kNoteColor) && !panels[index].hasProblem) {
        showImage(panels[index].status, Hint);
    }
}

bool MainWindow2::writePanelLine(PanelIndex index, const QString& text, const char* color) {
    QLabel* detail = nextPanelLine(index);
    if (detail == nullptr) {
        return false;
    }
    // The style comes before the text, because the font decides how much of the text fits.
    detail->setStyleSheet(panelLineStyle(color));
    setFittedText(detail, kLinePrefix + text);
    return true;
}

QLabel* MainWindow2::nextPanelLine(PanelIndex index) {
    Panel& panel = panels[index];
    // Checked before anything moves, so a full panel leaves the layout untouched.
    if (panel.lines >= panel.details.size()) {
        return nullptr;
    }
    QLabel* detail = panel.details[panel.lines];
    growWidget(panel.widget, 0, 0, 0, kLineHeight);
    setWidgetVisible(detail, true);
    // The status icon moves once, from 10 to 30, to stand beside the first line; further lines
    // leave it there.
    if (panel.lines == 0) {
        moveWidgetBy(panel.status, 0, kLineHeight);
    }
    ++panel.lines;
    for (int below = index + 1; below < int(panels.size()); ++below) {
        moveWidgetBy(panels[below].widget, 0, kLineHeight);
    }
    return detail;
}

void MainWindow2::showPanelProblems(PanelIndex index, const QStringList& problems) {
    if (problems.isEmpty()) {
        showImage(panels[index].status, Success);
        return;
    }
    // Repeated findings were dropped when collected, so the three system and five Jov environment
    // texts fit their panels' labels.
    for (const QString& problem : problems) {
        addPanelLine(index, problem);
    }
}

void MainWindow2::addProblem(QStringList& problems, const QString& problem) {
    // A check that reports twice in one run still shows one line.
    if (!problems.contains(problem)) {
        problems << problem;
    }
}

// The percentages are fixed marks tied to events, not measured. The environment checks report only
// failures, so when the system ones all pass the text goes from 45% straight to 65%; the repairs
// begin again at 20%.
void MainWindow2::setProgress(const QString& text) {
    form->startButton->setText(text);
}

void MainWindow2::setStatus(Image image, const QString& text, const char* color) {
    showImage(form->diagnosisStatusIcon, image);
    setStatusText(text, color);
}

void MainWindow2::setStatusText(const QString& text, const char* color) {
    form->diagnosisStatusLabel->setStyleSheet(labelStyle(12, color));
    setFittedText(form->diagnosisStatusLabel, text);
}

void MainWindow2::showImage(QLabel* label, Image image) const {
    if (label != nullptr) {
        label->setPixmap(QPixmap::fromImage(images[image]));
    }
}

// --- Widget operations -----------------------------------------------------------------------------

void MainWindow2::clearLabel(QLabel* label) {
    if (label != nullptr) {
        label->clear();
        // QLabel::clear leaves the tooltip, which would still show the full text of a shortened
        // line.
        label->setToolTip(QString());
    }
}

void MainWindow2::clearPixmap(QLabel* label) {
    if (label != nullptr) {
        label->setPixmap(QPixmap());
    }
}

void MainWindow2::setWidgetVisible(QWidget* widget, bool visible) {
    if (widget != nullptr) {
        widget->setVisible(visible);
    }
}

void MainWindow2::moveWidgetBy(QWidget* widget, int dx, int dy) {
    if (widget != nullptr) {
        widget->move(widget->pos() + QPoint(dx, dy));
    }
}

void MainWindow2::growWidget(QWidget* widget, int dx, int dy, int dw, int dh) {
    if (widget != nullptr) {
        // Moves the rect by dx and dy and enlarges it by dw and dh. The right and bottom edges
        // take both amounts; with 0, 0, 0, 20 a panel of 220 by 40 becomes 220 by 60 with its top
        // in place.
        widget->setGeometry(widget->geometry().adjusted(dx, dy, dx + dw, dy + dh));
    }
}

void MainWindow2::placeWidget(QWidget* widget, const QRect& geometry) {
    if (widget != nullptr) {
        widget->setGeometry(geometry);
    }
}

// --- Closing and dragging --------------------------------------------------------------------------

void MainWindow2::closeEvent(QCloseEvent* event) {
    // However the window closes (its button, the desktop, the program quitting), the detection
    // ends with it: no check or repair runs for a window nobody sees.
    Q_EMIT send_stop_detect();
    QMainWindow::closeEvent(event);
}

void MainWindow2::mousePressEvent(QMouseEvent* event) {
    // A press that starts no drag goes on to QMainWindow. The move and release handlers likewise
    // pass on only what the drag did not take.
    if (drag.press(this, event) == WindowDrag::Start::None) {
        QMainWindow::mousePressEvent(event);
    }
}

void MainWindow2::mouseMoveEvent(QMouseEvent* event) {
    if (!drag.move(this, event)) {
        QMainWindow::mouseMoveEvent(event);
    }
}

void MainWindow2::mouseReleaseEvent(QMouseEvent* event) {
    if (!drag.release(event)) {
        QMainWindow::mouseReleaseEvent(event);
    }
}

}  // namespace pellora::detect
