#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/PlatformServices.h"

namespace pellora::detect {

// The deployment values of the diagnosis program, read from one ini file: the path in
// PELLORA_DETECT_CONFIG, else pellora-detect.ini beside the program. Every host is given with its
// scheme ("https://host[:port]", time servers as "host[:port]"). Waits and time-outs default to
// the program's usual values (3 s for a probe, for instance); tests shorten them. A missing file
// leaves every host and name empty.
struct DetectSettings {
    static constexpr const char* kEnvironmentVariable = "PELLORA_DETECT_CONFIG";
    static constexpr const char* kFileName = "pellora-detect.ini";

    // One of the cloud service's hosts: probed, and its name checked against the addresses the
    // service uses (not checked when there are none).
    struct CloudHost {
        QString role;
        QString url;
        QStringList expectedAddresses;
    };

    struct Probes {
        // The reference web site: its bare domain, then its www host.
        QStringList referenceUrls;
        // Account, cloud-document, drive, roaming and notice hosts, in this order.
        QList<CloudHost> cloudHosts;
        QStringList storageUrls;
        QStringList cdnUrls;
        int timeoutMs = 3000;
    };

    struct Time {
        QStringList servers;
        int connectTimeoutMs = 3000;
        int answerTimeoutMs = 5000;
    };

    struct Pages {
        // Scheme, host and port of the feedback server and of the help desk.
        QString feedbackServer;
        QString helpDesk;
        int feedbackTimeoutMs = 3000;
    };

    struct Proxy {
        QString address;
        int port = 37070;
    };

    struct TestAccount {
        QString name;
        // Never logged.
        QString password;
    };

    struct Support {
        QString email;
        QString qqGroup;
        QString phone;
    };

    struct Signer {
        QStringList acceptedNames;
        // PEM bundle the signer's certificate must chain to; empty: the system's store.
        QString caBundle;
    };

    struct AccountCache {
        QString syncInfoGroup;
        QString tokenGroup;
        QString expectedIdentifier;
    };

    struct Waits {
        int kitLogMs = 500;
        int pluginFolderMs = 1000;
        int cloudServiceMs = 2000;
        int cloudServiceTries = 3;
        // Between asking a process to end and forcing it.
        int terminateGraceMs = 3000;
    };

    struct Platform {
        // File of the settings store that stands in for the registry; empty: the default file.
        QString registryFile;
        QString nftProgram = "/usr/sbin/nft";
        // The desktop's opener program, which starts the program registered for an address's
        // scheme (the office suite's launcher).
        QString openerProgram = "/usr/bin/xdg-open";
    };

    static QString defaultPath();
    static DetectSettings load(const QString& path);
    // The settings of the default file.
    static DetectSettings loadDefault();

    // What the machine's services are made with.
    PlatformServices::Options platformOptions() const;

    QString filePath;
    bool loaded = false;

    Probes probes;
    Time time;
    Pages pages;
    Proxy proxy;
    TestAccount testAccount;
    // Host name of the account service.
    QString accountHost;
    // Scheme, host and port of the account service the test sign-in goes to; empty: the kit's
    // own default.
    QString accountServer;
    Support support;
    Signer signer;
    AccountCache accountCache;
    Waits waits;
    // PEM bundle that verifies the probed hosts and the feedback server; empty: the system's store.
    QString tlsCaBundle;
    Platform platform;
};

}  // namespace pellora::detect
