#pragma once

#include <string>

#include "pellora/Export.h"
#include "pellora/SignKeyPair.h"

namespace pellora {

class JsonQtValue;

// The signed-in user's session. Every authenticated call signs with its key pair; callers read it
// through the getters only.
class PELLORA_EXPORT Session {
public:
    Session();
    Session(const std::string& accessId, const std::string& secretKey, const std::string& jovSid,
            const std::string& userId);
    Session(const Session& other);
    Session& operator=(const Session& other);
    ~Session();

    // Every key is optional: an answer without them gives an empty session, which callers
    // recognise by its empty session id.
    static Session fromJsonObject(const JsonQtValue& json);

    const std::string& getJovSid() const;
    const std::string& getUserId() const;
    const SignKeyPair& getKeyPair() const;
    const std::string& getLoginToken() const;
    bool isFirstLogin() const;

private:
    std::string jov_sid_;
    std::string userid_;
    SignKeyPair keyPair_;
    bool firstlogin_;
    std::string token_;
    std::string loginmode_;
};

// The answer of an application login: the session and whether the password must be changed.
class PELLORA_EXPORT SessionExt {
public:
    SessionExt();
    SessionExt(const SessionExt& other);
    SessionExt& operator=(const SessionExt& other);
    ~SessionExt();

    static SessionExt fromJsonObject(const JsonQtValue& json);

    Session session;
    bool changepwd;
};

}  // namespace pellora
