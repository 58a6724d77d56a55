/*
 * Loads the kit library, obtains its module through an exported function, creates the facades and
 * configures the module, all in the constructor. A failed step stores its reason in problem_ and
 * leaves account_ null, which is what isLoaded() tests. Proxy changes go to the module's
 * configuration, and the test sign-in goes through the account facade.
 */
#include "engine/KitBinding.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "pellora/INimbModule.h"
#include "pellora/NimbProxy.h"

namespace pellora::detect {

namespace {

class AccountContext : public INimbAccountContext {
public:
    explicit AccountContext(const QString& server) : server_(server.toStdString()) {}
    const char* getAccountServer() override { return server_.c_str(); }

private:
    // Owned here because getAccountServer() hands out a pointer into it, which stays valid as long
    // as this context lives.
    std::string server_;
};

}  // namespace

QString KitBinding::besideProgram() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(kLibraryName);
}

KitBinding::KitBinding(const Options& options)
    : accountName_(options.accountName.toStdString()),
      accountPassword_(options.accountPassword.toStdString()) {
    // Only the file named: the loader would try other names in its folder for a missing one.
    if (!QDir::isAbsolutePath(options.library) || !QFileInfo(options.library).isFile()) {
        problem_ = "no kit at " + options.library;
        return;
    }
    library_.setFileName(options.library);
    if (!library_.load()) {
        problem_ = library_.errorString();
        return;
    }
    using GetModule = INimbModule* (*)();
    const auto getModule = reinterpret_cast<GetModule>(library_.resolve("GetNimbModule"));
    // A library without the exported function and one whose function returns null end in the same
    // problem text.
    module_ = getModule ? getModule() : nullptr;
    if (!module_) {
        problem_ = "the kit offers no module";
        return;
    }
    account_ = module_->createAccount();
    dovi_ = module_->createDovi();
    file_ = module_->createFile();
    // Only the account facade is required; the other two are not tested, so a null one does not
    // stop the loading.
    if (!account_) {
        problem_ = "the kit made no account facade";
        return;
    }
    configure(options);
}

// The module is never released and the library never unloaded: the kit's threads run until the
// process ends.
KitBinding::~KitBinding() {
    // The facades go in reverse order of creation. Left to the members' own destruction order,
    // accountContext_ would be released before them, as it is declared after them.
    file_.reset();
    dovi_.reset();
    account_.reset();
}

// Needs a non-null module_; the constructor calls it last, once the account facade exists.
void KitBinding::configure(const Options& options) {
    INimbConfig* config = module_->getConfig();
    config->setWorkFolder(options.workFolder.toStdString());
    config->setLogLevel(0);
    config->setInfoCollectEnabled(false);
    if (!options.accountServer.isEmpty()) {
        accountContext_ = std::make_shared<AccountContext>(options.accountServer);
        config->setAccountContext(accountContext_);
    }
}

bool KitBinding::hasTestAccount() const {
    return !accountName_.empty() && !accountPassword_.empty();
}

void KitBinding::setProxy(int type, const std::string& host, int port, const std::string& user,
                          const std::string& password) {
    // The test is for the module, not for isLoaded(): the proxy can be set even when the account
    // facade could not be made.
    if (!module_) {
        return;
    }
    NimbProxy proxy;
    proxy.type = type;
    proxy.host = host;
    proxy.port = port;
    proxy.user = user;
    proxy.password = password;
    module_->getConfig()->setProxy(proxy);
}

void KitBinding::resetProxy() {
    if (module_) {
        module_->getConfig()->setProxy(NimbProxy());
    }
}

bool KitBinding::loginTestAccount(const std::shared_ptr<INimbCallback<Session>>& callback) {
    // A loaded kit guarantees account_ is not null. An empty name or password stops the sign-in
    // here, and the callback is then not called.
    if (!isLoaded() || !hasTestAccount()) {
        return false;
    }
    account_->getLoginApi()->signin(accountName_, accountPassword_, callback);
    return true;
}

}  // namespace pellora::detect
