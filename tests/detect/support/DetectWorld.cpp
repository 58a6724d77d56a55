/*
 * Builds the surroundings the program under test runs in: local servers, a registry file, user
 * folders and platform objects that see only what the test has set up. The constructor starts the
 * servers and records the settings that point to them; a test then changes settings, installs the
 * suite or starts programs. options() comes after that, since it writes and loads the settings and
 * builds platform objects from the state at that moment. One mark name links the parts:
 * LaunchingOpener starts a child that binds it, and CountingMark looks for it.
 */
#include "DetectWorld.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcessEnvironment>
#include <QSettings>
#include <QUuid>

#include <stdexcept>

#include "KitPeers.h"
#include "Namespaces.h"
#include "PeFixtures.h"
#include "engine/OfficeRegistry.h"
#include "platform/AbstractSocketMark.h"
#include "platform/AuthenticodeSigner.h"
#include "platform/NftablesFirewall.h"
#include "platform/UserFolders.h"
#include "platform/XcbWindowList.h"
#include "support/PeerProcess.h"

namespace pellora::detect::test {

namespace {

using pellora::test::RecordedRequest;
using pellora::test::StandInAnswer;

// The account cache values the suite's files hold (base64 texts with the characters that are
// special in ini group names).
const char kSyncGroup[] = "c3luYy9ncm91cA+/x==";
const char kTokenGroup[] = "dG9rZW4vZ3JvdXA/+y=";
const char kIdentifier[] = "aWRlbnRpZmllcg==";

// The constructor gives each of these a GET route that answers 200; the URLs it puts into the
// settings use the same paths, so a new URL there needs an entry here.
const char* const kWebPaths[] = {"/reference", "/www.reference", "/account", "/dovi",    "/drive",
                                 "/roaming",   "/notice",        "/cdn",     "/storage", "/download"};

void writeIni(const QString& file, const QString& key, const QString& value) {
    QSettings ini(file, QSettings::IniFormat);
    ini.setValue(key, value);
}

}  // namespace

// --- Platform stand-ins ------------------------------------------------------------------------

bool ScopedProcessTable::isScoped(const ProcessInfo& process) const {
    // A plain text comparison, so folder_ has to be in the same canonical form as the executable's
    // path.
    return QString::fromUtf8(process.executable).startsWith(folder_);
}

std::vector<ProcessInfo> ScopedProcessTable::processes() const {
    if (failure_ == Failure::StandardException) {
        throw std::runtime_error("the process table cannot be read");
    }
    if (failure_ == Failure::OtherException) {
        // An int is not a std::exception, so a handler for that type does not catch it; only a
        // catch-all does.
        throw 42;
    }
    std::vector<ProcessInfo> scoped;
    for (ProcessInfo& process : table_.processes()) {
        if (isScoped(process)) {
            scoped.push_back(std::move(process));
        }
    }
    return scoped;
}

std::optional<ProcessInfo> ScopedProcessTable::process(qint64 pid) const {
    std::optional<ProcessInfo> found = table_.process(pid);
    // A process outside the folder looks the same to the caller as one that does not exist.
    return found && isScoped(*found) ? found : std::nullopt;
}

int NamespacedFirewall::profileState(FirewallProfile profile) {
    // The network object stays in scope until the function returns, so the rules are loaded and
    // the state is read while it exists. Each call starts with a new one and loads the rules
    // again; -1 means that it is not active or that nft did not accept the rules.
    PrivateNetwork network;
    if (!network.isActive()) {
        return -1;
    }
    if (!rules_.isEmpty()) {
        QTemporaryDir folder;
        writeFile(folder.filePath("rules.nft"), rules_);
        if (runProgram("/usr/sbin/nft", {"-f", folder.filePath("rules.nft")}) != 0) {
            return -1;
        }
    }
    return NftablesFirewall().profileState(profile);
}

bool NamespacedFirewall::isAvailable() {
    return PrivateNetwork().isActive();
}

bool CountingMark::isHeld(const QByteArray& name) const {
    const bool held = AbstractSocketMark().isHeld(name);
    ++looks_;
    // The hook runs after the answer has been taken, so whatever it changes shows only at the next
    // look.
    if (afterLook) {
        afterLook();
    }
    return held;
}

LaunchingOpener::LaunchingOpener(const QString& folder, const QByteArray& mark, CountingMark& looks)
    : folder_(folder), mark_(mark) {
    // With Service::AfterNextLook the first look after the launch finds no mark; then this hook
    // has the child bind it and waits for the reply, so the second look finds it. The flag is
    // cleared first, so one launch asks only once. The hook holds this, so the opener must live as
    // long as looks is being asked.
    looks.afterLook = [this] {
        if (markPending_ && !services.empty()) {
            markPending_ = false;
            services.back()->holdMarkNow();
        }
    };
}

bool LaunchingOpener::open(const QUrl& url) {
    opened << url;
    return true;
}

bool LaunchingOpener::openAsWritten(const QString& address) {
    launched << address;
    // What the office suite's launcher reads; it starts nothing for another text.
    if (address != QLatin1String("ubrdovi://type=openWebsite&jsStr=logintype:select|loginSrc:pellora")) {
        return false;
    }
    QStringList arguments;
    // OpenFails returns before anything starts, though the address is already recorded. Never
    // starts a service that binds no mark and still reports success. With AtOnce the child binds
    // the mark before it says it is ready, so the mark is held when this function returns true.
    switch (service) {
        case Service::OpenFails:
            return false;
        case Service::Never:
            break;
        case Service::AtOnce:
            arguments << "--mark=" + QString::fromLatin1(mark_);
            break;
        case Service::AfterNextLook:
            arguments << "--mark-on-input=" + QString::fromLatin1(mark_);
            markPending_ = true;
            break;
    }
    QDir().mkpath(folder_);
    // Kept in services because destroying the ChildProgram would kill the service.
    services.push_back(std::make_unique<ChildProgram>("jovcloudsvr.exe", arguments, QByteArray(), folder_));
    return services.back()->isReady();
}

// --- The world ---------------------------------------------------------------------------------

void DetectWorld::serveDesktopOpener() {
    // Sets a copied opener program as the one to run and listens on a socket named after it with
    // ".socket" appended. A line with an address comes in there, goes to opener_ and is answered
    // by "ok" or "refused". The signals are delivered by this thread's event loop, so it has to
    // run while an opener waits. A repeated call keeps the copy and the socket.
    QDir().mkpath(path("desktop"));
    const QString program = path("desktop/xdg-open");
    if (!QFile::exists(program)) {
        QFile::copy(DETECT_TEST_OPENER, program);
        QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);
    }
    set("platform/opener_program", program);
    if (openerSocket_) {
        return;
    }
    openerSocket_ = std::make_unique<QLocalServer>();
    openerSocket_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!openerSocket_->listen(program + ".socket")) {
        throw std::runtime_error("the desktop opener's socket: " +
                                 openerSocket_->errorString().toStdString());
    }
    QObject::connect(openerSocket_.get(), &QLocalServer::newConnection, [this] {
        while (QLocalSocket* connection = openerSocket_->nextPendingConnection()) {
            const auto answer = [this, connection] {
                // Without a full line yet, the connection stays open and the next readyRead tries
                // again.
                if (!connection->canReadLine()) {
                    return;
                }
                // readLine() keeps the newline, which is cut off here.
                const QString address = QString::fromUtf8(connection->readLine()).chopped(1);
                connection->write(opener_->openAsWritten(address) ? "ok\n" : "refused\n");
                connection->disconnectFromServer();
            };
            QObject::connect(connection, &QLocalSocket::readyRead, connection, answer);
            QObject::connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
            // The line may have arrived before readyRead was connected, and then no signal would
            // follow for it; so it is looked for once directly.
            answer();
        }
    });
}

const QDateTime DetectWorld::kNetworkTime = QDateTime(QDate(2024, 5, 1), QTime(10, 15, 0), Qt::UTC);

// The clock starts one hour ahead of the time server, at 11:15 against 10:15 UTC, and refuses to
// be set until setClock() replaces it. The random part of the mark name keeps test runs apart,
// since abstract socket names are shared across a network namespace.
DetectWorld::DetectWorld()
    : registry_(std::make_shared<RegistryStore>(path("registry.ini"))),
      time_(std::make_unique<UdpTimeFake>(std::vector<UdpTimeFake::Answer>{UdpTimeFake::Answer::Good},
                                          kNetworkTime)),
      clock_(std::make_shared<FakeClock>(kNetworkTime.addSecs(3600), false)),
      mark_(std::make_shared<CountingMark>()),
      markName_(("pellora-test-mark-" + QUuid::createUuid().toString(QUuid::WithoutBraces)).toLatin1()) {
    KitPeers& kit = KitPeers::instance();
    for (const char* webPath : kWebPaths) {
        web_.route("GET", webPath, [](const RecordedRequest&) { return StandInAnswer::text(200, "ok"); });
    }
    web_.route("POST", "/articles", [](const RecordedRequest&) { return StandInAnswer::json("{}"); });
    for (const char* folder : {"data", "appdata", "localappdata", "home", "office", "elsewhere"}) {
        QDir().mkpath(path(folder));
    }
    // The service gets a folder of its own because installSuite() puts a file named
    // jovcloudsvr.exe into suiteFolder(), and ChildProgram runs a file already there instead of
    // copying the helper.
    opener_ = std::make_shared<LaunchingOpener>(suiteFolder() + "/service", markName_, *mark_);

    const QString ip = "127.0.0.1";
    set("local_network/reference_urls", QStringList{webUrl("/reference"), webUrl("/www.reference")});
    // "account" fills cloud_hosts/account and cloud_hosts/account_addresses; "notice" gets a URL
    // but no addresses.
    for (const char* role : {"account", "dovi", "drive", "roaming", "notice"}) {
        set(QString("cloud_hosts/") + role, webUrl(QString("/") + role));
        if (QString(role) != "notice") {
            set(QString("cloud_hosts/%1_addresses").arg(role), ip);
        }
    }
    set("storage_hosts/urls", QStringList{webUrl("/cdn"), webUrl("/storage")});
    set("cdn_hosts/urls", webUrl("/download"));
    set("time/servers", time_->server());
    set("time/connect_timeout_ms", 2000);
    set("time/answer_timeout_ms", 5000);
    set("pages/feedback_server", QString::fromStdString(web_.url()));
    set("pages/help_desk", QString::fromStdString(web_.url()));
    set("support/email", "support@pellora.test");
    set("support/qq_group", "123456789");
    set("support/phone", "400-000-0000");
    set("proxy/address", ip);
    set("proxy/port", pellora::test::pickFreePort());
    set("kit/account_host", KitPeers::kAccountHost);
    set("kit/account_server", kit.accountServer());
    set("test_account/name", KitPeers::kAccount);
    set("test_account/password", KitPeers::kPassword);
    set("signer/accepted_name_1", PeFixtures::kMakerName);
    set("signer/accepted_name_2", PeFixtures::kMakerNameSpaced);
    set("signer/ca_bundle", PeFixtures::instance().caBundle());
    set("account_cache/sync_info_group", kSyncGroup);
    set("account_cache/token_group", kTokenGroup);
    set("account_cache/expected_identifier", kIdentifier);
    // The sign-in's log is waited for, not timed; the other waits only pace the repairs.
    set("waits/kit_log_ms", 20000);
    set("waits/plugin_folder_ms", 1);
    set("waits/cloud_service_ms", 20);
    set("waits/cloud_service_tries", 3);
    set("waits/terminate_grace_ms", 2000);
    set("platform/registry_file", registry_->filePath());
}

DetectWorld::~DetectWorld() = default;

QString DetectWorld::webUrl(const QString& webPath) const {
    return QString::fromStdString(web_.url()) + webPath;
}

QString DetectWorld::closedUrl(const QString& webPath) {
    // The port is only picked, not listened on, so a connection to it should be refused as long as
    // nobody else takes it.
    return QString("http://127.0.0.1:%1%2").arg(pellora::test::pickFreePort()).arg(webPath);
}

QString DetectWorld::settingsFile() {
    const QString file = path("pellora-detect.ini");
    // QSettings merges into an existing file, so keys of an earlier call would otherwise stay.
    QFile::remove(file);
    QSettings ini(file, QSettings::IniFormat);
    for (auto entry = settings_.cbegin(); entry != settings_.cend(); ++entry) {
        const QVariant& value = entry.value();
        // Lists are written as the program's comma-separated text.
        ini.setValue(entry.key(), value.typeId() == QMetaType::QStringList ? value.toStringList().join(", ")
                                                                           : value.toString());
    }
    ini.sync();
    return file;
}

void DetectWorld::installSuite() {
    // Lays out an installed suite: registry values, folders, launchers and the account cache. The
    // cache uses the same group and identifier constants that the constructor put into the
    // settings, so the two agree unless a test changes one.
    registry_->writeString(OfficeRegistry::kCommonKey, "InstallRoot", installRoot());
    registry_->writeString(OfficeRegistry::kCommonKey, "Version", "6.0.1");
    QDir().mkpath(localAppData() + "/Trevassa/Jov Cloud Files/userdata/dovi/filecache");
    QDir().mkpath(installRoot() + "/suite6");
    writeFile(installRoot() + "/suite6/tdoviaccountsdk.dll", "library");
    for (const char* launcher : {"ubrlaunch.exe", "jovcloudsvr.exe"}) {
        PeFixtures::copy(PeFixtures::instance().makerSigned(), suiteFolder() + "/" + launcher);
    }
    const QString cache = appData() + "/trevassa/taccountsdk/";
    QDir().mkpath(cache);
    // The group constant contains a slash itself, which QSettings takes as a separator: the text
    // before its first slash becomes the ini section, and the rest goes into the key. The token
    // group below behaves the same way.
    writeIni(cache + "accountSyncInfo.ini", QString(kSyncGroup) + "/VXNlcklk", "MTIzNA==");
    writeIni(cache + "accountTable.ini", "table/rows", "1");
    writeIni(cache + "tokenTable.ini", QString(kTokenGroup) + "/IdentifierKey", kIdentifier);
}

void DetectWorld::setUpdateProxy() {
    registry_->writeString(OfficeRegistry::kProxyInfoKey, "proxytype", "2");
    // The address comes from a block reserved for documentation, so no real proxy stands there.
    registry_->writeString(OfficeRegistry::kProxyInfoKey, "proxyaddr", "192.0.2.1:8080");
}

pellora::test::HttpProxyServer& DetectWorld::useProxy() {
    // Until the first call, proxy/port names a port that was merely picked as free. Call this
    // before options(), which writes the port into the settings file.
    if (!proxy_) {
        proxy_ = std::make_unique<pellora::test::HttpProxyServer>();
        set("proxy/port", proxy_->port());
    }
    return *proxy_;
}

void DetectWorld::setTimeAnswers(const std::vector<UdpTimeFake::Answer>& answers, const QDateTime& time) {
    // The new server has an address of its own, so the setting must follow; options made earlier
    // still name the old server.
    time_ = std::make_unique<UdpTimeFake>(answers, time);
    set("time/servers", time_->server());
}

QStringList DetectWorld::logLines() const {
    QStringList lines = QString::fromUtf8(readFile(detectLog())).split("\r\n");
    // A text ending in a line break splits into a last empty piece, and an empty or unreadable log
    // into a single one; it is dropped, so "a\r\nb\r\n" gives two lines and an empty log none.
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    for (QString& line : lines) {
        // "yyyy-MM-dd hh:mm:ss : "
        if (line.size() >= 22 && line.mid(19, 3) == " : ") {
            // The date and time take 19 characters and the separator 3, so the message starts at
            // index 22. Lines without such a stamp stay whole.
            line = line.mid(22);
        }
    }
    return lines;
}

void DetectWorld::setClock(const QDateTime& utc, bool maySet) {
    // Options made earlier share the previous clock and keep it; only later ones get this one.
    clock_ = std::make_shared<FakeClock>(utc, maySet);
}

ChildProgram& DetectWorld::startProgram(const QString& name, const QString& folder,
                                        const QStringList& arguments) {
    QDir().mkpath(folder);
    // Held by pointer, so references returned earlier stay valid when the vector grows.
    programs_.push_back(std::make_unique<ChildProgram>(name, arguments, display, folder));
    return *programs_.back();
}

Controller::Options DetectWorld::options() {
    Controller::Options options;
    // Loaded first, because the process table and the signer below take values from the settings.
    options.settings = DetectSettings::load(settingsFile());
    // /proc names executables by their canonical paths.
    processes_ = std::make_shared<ScopedProcessTable>(QFileInfo(folder_.path()).canonicalFilePath(),
                                                      options.settings.waits.terminateGraceMs);
    options.platform.clock = clock_;
    if (firewallUnreadable) {
        // /bin/false stands in for the nft program and exits with an error whatever it is asked.
        options.platform.firewall = std::make_shared<NftablesFirewall>("/bin/false");
    } else {
        options.platform.firewall = std::make_shared<NamespacedFirewall>(firewallRules);
    }
    options.platform.processes = processes_;
    options.platform.windows = std::make_shared<XcbWindowList>(display);
    options.platform.runningMark = mark_;
    options.platform.signer = std::make_shared<AuthenticodeSigner>(options.settings.signer.caBundle);
    options.platform.registry = registry_;
    // Starts empty, so the folders of the user running the tests do not get in through it.
    QProcessEnvironment environment;
    environment.insert("APPDATA", appData());
    environment.insert("LOCALAPPDATA", localAppData());
    environment.insert("HOME", path("home"));
    options.platform.folders = std::make_shared<UserFolders>(environment);
    options.opener = opener_;
    options.dataFolder = dataFolder();
    // The name LaunchingOpener hands to the service it starts; with another one, the program would
    // look for a mark nobody binds.
    options.cloudServiceMark = markName_;
    return options;
}

}  // namespace pellora::detect::test
