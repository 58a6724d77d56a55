#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QLocalServer>
#include <QMap>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

#include "ChildProgram.h"
#include "DetectTestSupport.h"
#include "UdpTimeFake.h"
#include "engine/Controller.h"
#include "platform/IFirewall.h"
#include "platform/IProcessTable.h"
#include "platform/IRunningMark.h"
#include "platform/IUrlOpener.h"
#include "platform/ProcProcessTable.h"
#include "platform/RegistryStore.h"
#include "support/PlainHttpStandIn.h"
#include "support/ProxyServers.h"

namespace pellora::detect::test {

// The machine's process table narrowed to the programs below one folder: the test's own
// children, since other tests run programs of the same names meanwhile. Listing can be made to
// throw, for the controller's catch-all.
class ScopedProcessTable : public IProcessTable {
public:
    enum class Failure { None, StandardException, OtherException };

    ScopedProcessTable(const QString& folder, int graceMs) : folder_(folder + "/"), table_(graceMs) {}

    void failListing(Failure failure) { failure_ = failure; }

    std::vector<ProcessInfo> processes() const override;
    std::optional<ProcessInfo> process(qint64 pid) const override;
    bool terminate(const ProcessInfo& process) override { return table_.terminate(process); }

private:
    bool isScoped(const ProcessInfo& process) const;

    QString folder_;
    ProcProcessTable table_;
    Failure failure_ = Failure::None;
};

// The firewall as nft reads it inside a network namespace of its own, made for each question,
// with the given rules loaded: the machine's own rule set is never read or changed.
class NamespacedFirewall : public IFirewall {
public:
    explicit NamespacedFirewall(const QByteArray& rules) : rules_(rules) {}
    int profileState(FirewallProfile profile) override;
    // Whether this machine lets the test make network namespaces.
    static bool isAvailable();

private:
    QByteArray rules_;
};

// The machine's running marks, counting the looks; a hook runs after each look.
class CountingMark : public IRunningMark {
public:
    bool isHeld(const QByteArray& name) const override;
    int looks() const { return looks_; }
    std::function<void()> afterLook;

private:
    mutable int looks_ = 0;
};

// Records every address it is asked to open. The office suite's launcher address, in the one
// form the suite's launcher reads, starts a stand-in of the cloud service (a child program under
// the office suite's install folder) that holds the running mark at once, after the next look for
// it, or never; or the opening fails. Any other program address starts nothing.
class LaunchingOpener : public IUrlOpener {
public:
    enum class Service { OpenFails, Never, AtOnce, AfterNextLook };

    LaunchingOpener(const QString& folder, const QByteArray& mark, CountingMark& looks);

    bool open(const QUrl& url) override;
    bool openAsWritten(const QString& address) override;

    Service service = Service::AtOnce;
    // Web pages.
    QList<QUrl> opened;
    // Program addresses, as received.
    QStringList launched;
    std::vector<std::unique_ptr<ChildProgram>> services;

private:
    QString folder_;
    QByteArray mark_;
    bool markPending_ = false;
};

// A machine for one controller, on loopback and in a temporary folder: a web server for the
// reference site, the cloud service's hosts and the feedback server; a time server; the account
// service (KitPeers) and the kit; the office suite's folders, settings store and programs; the
// user's data folder. Every setting starts out as on a machine where everything is fine; a test
// changes what its case needs before it asks for the options.
class DetectWorld {
public:
    static const QDateTime kNetworkTime;

    DetectWorld();
    ~DetectWorld();
    DetectWorld(const DetectWorld&) = delete;
    DetectWorld& operator=(const DetectWorld&) = delete;

    QString path(const QString& relative) const { return folder_.filePath(relative); }
    QString dataFolder() const { return path("data/"); }
    QString appData() const { return path("appdata"); }
    QString localAppData() const { return path("localappdata"); }
    // The suite's folder; its settings name the program folder below it as the install folder.
    QString suiteFolder() const { return path("office"); }
    QString installRoot() const { return path("office/office6"); }
    QString pluginPool() const { return appData() + "/trevassa/jov/addons/pool/win-i386"; }
    QString detectLog() const { return dataFolder() + "detect_log.txt"; }

    pellora::test::PlainHttpStandIn& web() { return web_; }
    QString webUrl(const QString& path) const;
    // An address on loopback that nothing answers.
    static QString closedUrl(const QString& path);

    // "group/key" = value of the program's settings file.
    void set(const QString& key, const QVariant& value) { settings_[key] = value; }
    // Writes the settings file; its path.
    QString settingsFile();

    RegistryStore& registry() { return *registry_; }
    // The office suite, installed and healthy.
    void installSuite();
    void setUpdateProxy();

    // The maker's proxy is a real HTTP proxy (tinyproxy); without it, an address nothing answers.
    pellora::test::HttpProxyServer& useProxy();
    // A time server answering with kNetworkTime, or the given time (in the ways given; none: it
    // stays silent).
    UdpTimeFake& timeServer() { return *time_; }
    void setTimeAnswers(const std::vector<UdpTimeFake::Answer>& answers,
                        const QDateTime& time = kNetworkTime);
    void setClock(const QDateTime& utc, bool maySet);
    FakeClock& clock() { return *clock_; }

    // nft rules of the firewall's namespace; "" means none (off).
    QByteArray firewallRules;
    // "unreadable": nft cannot read the rule set.
    bool firewallUnreadable = false;
    // The X display of the window list; empty: $DISPLAY.
    QByteArray display;

    ScopedProcessTable& processes() { return *processes_; }
    CountingMark& mark() { return *mark_; }
    LaunchingOpener& opener() { return *opener_; }
    const QByteArray& markName() const { return markName_; }

    // A child program under a folder of the world (or the office suite's install folder).
    ChildProgram& startProgram(const QString& name, const QString& folder, const QStringList& arguments = {});

    Controller::Options options();

    // For a driver in a process of its own: the desktop's opener program becomes a stand-in that
    // hands the address it receives, through a socket beside it, to opener() in this process
    // (answered in this thread's event loop). The settings name the program.
    void serveDesktopOpener();

    // The detect log's lines without their time stamps; an empty line stays empty.
    QStringList logLines() const;

private:
    QTemporaryDir folder_;
    pellora::test::PlainHttpStandIn web_;
    QMap<QString, QVariant> settings_;
    std::shared_ptr<RegistryStore> registry_;
    std::unique_ptr<UdpTimeFake> time_;
    std::shared_ptr<FakeClock> clock_;
    std::unique_ptr<pellora::test::HttpProxyServer> proxy_;
    std::shared_ptr<ScopedProcessTable> processes_;
    std::shared_ptr<CountingMark> mark_;
    QByteArray markName_;
    std::shared_ptr<LaunchingOpener> opener_;
    std::unique_ptr<QLocalServer> openerSocket_;
    std::vector<std::unique_ptr<ChildProgram>> programs_;
};

}  // namespace pellora::detect::test
