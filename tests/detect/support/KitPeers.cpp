/*
 * Starts an HTTPS account service on three loopback addresses with one known account, then writes
 * a deployment file describing it and names that file in PELLORA_DEPLOYMENT. The first call of
 * instance() does all this, so it has to come before anything that reads the variable. The file
 * lives in a temporary folder that lasts as long as the single object, and tests can count the
 * sign-ins that reached the service.
 */
#include "KitPeers.h"

#include <cstdlib>

#include "DetectTestSupport.h"
#include "support/PeerProcess.h"
#include "support/TestCa.h"

namespace pellora::detect::test {

namespace {

// The application key pair of the test deployment (16 bytes in base64, 40 hex digits).
constexpr char kAccessId[] = "ZGV0ZWN0LXRlc3Qta2V5MQ==";
constexpr char kSecretKey[] = "5d907316d29225af1f4a1c3abbcf1f860575b456";

}  // namespace

KitPeers& KitPeers::instance() {
    static KitPeers peers;
    return peers;
}

KitPeers::KitPeers() {
    pellora::test::clearProxyEnvironment();
    pellora::test::StandInService::Options options;
    options.addresses = {"127.0.0.1", "127.0.0.2", "127.0.0.3"};
    service_ = std::make_unique<pellora::test::StandInService>(options);
    accounts_ = std::make_unique<pellora::test::AccountStandIn>(*service_, kAccessId, kSecretKey);
    accounts_->addAccount({kAccount, kPassword, "20001", "Tester", "13900000000"});

    const QString deployment = folder_.filePath("pellora-deployment.ini");
    // The multi-argument arg() fills all five places in one pass, so a percent sign in a path or
    // key is not taken for another placeholder.
    const QByteArray text = QString(
                                "[hosts]\naccount=%1\n"
                                "[account]\naccess_id=%2\nsecret_key=%3\n"
                                "[tls]\nca_bundle=%4\n"
                                "[platform]\nregistry_file=%5\n"
                                "[lists]\naddresses=127.0.0.2,127.0.0.3\n")
                                .arg(QString::fromLatin1(kAccountHost), QString::fromLatin1(kAccessId),
                                     QString::fromLatin1(kSecretKey),
                                     QString::fromStdString(pellora::test::TestCa::instance().caFile()),
                                     folder_.filePath("kit-registry.ini"))
                                .toUtf8();
    writeFile(deployment, text);
    // Set last, when the file is complete; the final 1 replaces a value inherited from the
    // environment.
    setenv("PELLORA_DEPLOYMENT", deployment.toLocal8Bit().constData(), 1);
}

// The service stops before the stand-in its routes call.
KitPeers::~KitPeers() {
    // Left to themselves the members would go in reverse order of declaration, accounts_ first,
    // while the service could still call it.
    service_.reset();
    accounts_.reset();
}

QString KitPeers::accountServer() const {
    return QString::fromStdString(service_->url());
}

// Counts over the whole life of the process, so a test should compare the values before and after
// its own step.
int KitPeers::signinRequests() const {
    int count = 0;
    for (const pellora::test::RecordedRequest& request : service_->requests()) {
        count += request.path() == "/api/signin" ? 1 : 0;
    }
    return count;
}

}  // namespace pellora::detect::test
