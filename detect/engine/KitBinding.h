#pragma once

#include <QLibrary>
#include <QString>
#include <memory>
#include <string>

#include "pellora/INimbCallback.h"
#include "pellora/Session.h"

namespace pellora {
class INimbAccount;
class INimbAccountContext;
class INimbDovi;
class INimbFile;
class INimbModule;
}  // namespace pellora

namespace pellora::detect {

// The kit, loaded at run time for the test sign-in: the library by its absolute path (never by
// a name a search path resolves), its module, and the account facade (the document and file
// facades are made as the kit expects and never used). The kit's work folder, its log level 0
// (every task logs), no usage events and the account server are set once, before any request.
class KitBinding {
public:
    static constexpr const char* kLibraryName = "libpellora.so";

    struct Options {
        // Absolute path of the library.
        QString library;
        // Ends with '/'; the kit makes it.
        QString workFolder;
        // Scheme, host and port of the account service; empty: the kit's own default.
        QString accountServer;
        // The test account; never logged.
        QString accountName;
        QString accountPassword;
    };

    // The library beside the running program.
    static QString besideProgram();

    explicit KitBinding(const Options& options);
    ~KitBinding();
    KitBinding(const KitBinding&) = delete;
    KitBinding& operator=(const KitBinding&) = delete;

    // The kit is loaded and its account facade made.
    bool isLoaded() const { return account_ != nullptr; }
    // Why it is not.
    const QString& problem() const { return problem_; }
    bool hasTestAccount() const;

    // type: 1 or 2 HTTP, 3 SOCKS4, 4 SOCKS5.
    void setProxy(int type, const std::string& host, int port, const std::string& user,
                  const std::string& password);
    // The kit goes without a proxy of its own again.
    void resetProxy();
    // Starts the test sign-in; the answer reaches the callback on a kit thread. False, and no
    // answer, without the kit or a test account.
    bool loginTestAccount(const std::shared_ptr<INimbCallback<Session>>& callback);

private:
    void configure(const Options& options);

    QLibrary library_;
    INimbModule* module_ = nullptr;
    std::unique_ptr<INimbAccount> account_;
    std::unique_ptr<INimbDovi> dovi_;
    std::unique_ptr<INimbFile> file_;
    std::shared_ptr<INimbAccountContext> accountContext_;
    std::string accountName_;
    std::string accountPassword_;
    QString problem_;
};

}  // namespace pellora::detect
