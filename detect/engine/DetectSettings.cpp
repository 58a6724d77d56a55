/*
 * Turns one ini file into a DetectSettings value. load() starts from the defaults in the struct
 * and overwrites them key by key through text(), list() and positive(), which settle what a
 * missing, empty or malformed entry means. defaultPath() chooses the file for loadDefault(), and
 * platformOptions() later copies out the part that the platform services take.
 */
#include "engine/DetectSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace pellora::detect {

namespace {

// The roles of the cloud service's hosts, in probing order.
const char* const kCloudRoles[] = {"account", "dovi", "drive", "roaming", "notice"};

// The fallback covers only an absent key: a key that is present but empty returns an empty string.
// An unquoted a,b arrives as two entries and is returned as "a,b".
QString text(const QSettings& file, const char* key, const QString& fallback = QString()) {
    const QVariant value = file.value(QString::fromLatin1(key));
    if (!value.isValid()) {
        return fallback;
    }
    // An unquoted value with commas comes back as a list: it was meant whole.
    return (value.typeId() == QMetaType::QStringList ? value.toStringList().join(',') : value.toString())
        .trimmed();
}

// A comma-separated list; blanks around the entries do not count.
QStringList list(const QSettings& file, const QString& key) {
    QStringList result;
    // The ini reader has already split an unquoted list, while a quoted one arrives as a single
    // string and is split here. Both "a, ,b" forms give the entries a and b.
    const QVariant value = file.value(key);
    const QStringList parts =
        value.typeId() == QMetaType::QStringList ? value.toStringList() : value.toString().split(',');
    for (const QString& part : parts) {
        if (!part.trimmed().isEmpty()) {
            result << part.trimmed();
        }
    }
    return result;
}

QStringList list(const QSettings& file, const char* key) {
    return list(file, QString::fromLatin1(key));
}

// A positive number of milliseconds (or a count); the fallback when absent or not such a number.
int positive(const QSettings& file, const char* key, int fallback) {
    // toInt() clears ok for text that is not wholly a number, so "3s", "0", "-5" and an empty
    // value all give the fallback, while "250" gives 250.
    bool ok = false;
    const int value = text(file, key).toInt(&ok);
    return ok && value > 0 ? value : fallback;
}

}  // namespace

// A non-empty environment variable wins, even if no file is there. Otherwise the application
// object must already exist, because the program's folder is asked of it.
QString DetectSettings::defaultPath() {
    const QString configured = qEnvironmentVariable(kEnvironmentVariable);
    if (!configured.isEmpty()) {
        return configured;
    }
    return QDir(QCoreApplication::applicationDirPath()).filePath(kFileName);
}

DetectSettings DetectSettings::loadDefault() {
    return load(defaultPath());
}

DetectSettings DetectSettings::load(const QString& path) {
    DetectSettings settings;
    settings.filePath = path;
    // Without a regular file the defaults go back with loaded still false. filePath is set before
    // this test, so a caller can still tell which path was tried.
    if (!QFileInfo(path).isFile()) {
        return settings;
    }
    const QSettings file(path, QSettings::IniFormat);
    // A file that cannot be read or parsed leaves loaded false, but the keys are still looked up
    // and the missing ones take their defaults.
    settings.loaded = file.status() == QSettings::NoError;

    Probes& probes = settings.probes;
    probes.referenceUrls = list(file, "local_network/reference_urls");
    for (const char* role : kCloudRoles) {
        // A role without an address is skipped, so cloudHosts can be shorter than the role list:
        // find an entry by its role, not by its position. For "drive" the keys are
        // cloud_hosts/drive and cloud_hosts/drive_addresses.
        const QString url = text(file, (QString("cloud_hosts/") + role).toLatin1().constData());
        if (!url.isEmpty()) {
            probes.cloudHosts << CloudHost{role, url,
                                           list(file, QString("cloud_hosts/%1_addresses").arg(role))};
        }
    }
    probes.storageUrls = list(file, "storage_hosts/urls");
    probes.cdnUrls = list(file, "cdn_hosts/urls");
    // The current value of the field is passed as its own fallback, so the number in the struct's
    // declaration is the single place where a default is kept. The other time-outs and waits
    // follow the same pattern.
    probes.timeoutMs = positive(file, "local_network/probe_timeout_ms", probes.timeoutMs);

    settings.time.servers = list(file, "time/servers");
    settings.time.connectTimeoutMs =
        positive(file, "time/connect_timeout_ms", settings.time.connectTimeoutMs);
    settings.time.answerTimeoutMs = positive(file, "time/answer_timeout_ms", settings.time.answerTimeoutMs);

    settings.pages.feedbackServer = text(file, "pages/feedback_server");
    settings.pages.helpDesk = text(file, "pages/help_desk");
    settings.pages.feedbackTimeoutMs =
        positive(file, "pages/feedback_timeout_ms", settings.pages.feedbackTimeoutMs);

    settings.proxy.address = text(file, "proxy/address");
    settings.proxy.port = positive(file, "proxy/port", settings.proxy.port);
    settings.testAccount.name = text(file, "test_account/name");
    settings.testAccount.password = text(file, "test_account/password");
    settings.accountHost = text(file, "kit/account_host");
    settings.accountServer = text(file, "kit/account_server");

    settings.support.email = text(file, "support/email");
    settings.support.qqGroup = text(file, "support/qq_group");
    settings.support.phone = text(file, "support/phone");

    // Empty names are left out, so acceptedNames never gains an empty string here; with neither
    // key set the list stays empty.
    for (const char* key : {"signer/accepted_name_1", "signer/accepted_name_2"}) {
        if (const QString name = text(file, key); !name.isEmpty()) {
            settings.signer.acceptedNames << name;
        }
    }
    settings.signer.caBundle = text(file, "signer/ca_bundle");

    settings.accountCache.syncInfoGroup = text(file, "account_cache/sync_info_group");
    settings.accountCache.tokenGroup = text(file, "account_cache/token_group");
    settings.accountCache.expectedIdentifier = text(file, "account_cache/expected_identifier");

    Waits& waits = settings.waits;
    waits.kitLogMs = positive(file, "waits/kit_log_ms", waits.kitLogMs);
    waits.pluginFolderMs = positive(file, "waits/plugin_folder_ms", waits.pluginFolderMs);
    waits.cloudServiceMs = positive(file, "waits/cloud_service_ms", waits.cloudServiceMs);
    waits.cloudServiceTries = positive(file, "waits/cloud_service_tries", waits.cloudServiceTries);
    waits.terminateGraceMs = positive(file, "waits/terminate_grace_ms", waits.terminateGraceMs);

    settings.tlsCaBundle = text(file, "tls/ca_bundle");
    settings.platform.registryFile = text(file, "platform/registry_file");
    settings.platform.nftProgram = text(file, "platform/nft_program", settings.platform.nftProgram);
    settings.platform.openerProgram = text(file, "platform/opener_program", settings.platform.openerProgram);
    return settings;
}

// The bundle passed on is the signer's, not tlsCaBundle, which serves network connections. These
// are copies: later changes to the settings do not reach options already made.
PlatformServices::Options DetectSettings::platformOptions() const {
    PlatformServices::Options options;
    options.registryFile = platform.registryFile;
    options.nftProgram = platform.nftProgram;
    options.signerCaBundle = signer.caBundle;
    options.terminateGraceMs = waits.terminateGraceMs;
    return options;
}

}  // namespace pellora::detect
