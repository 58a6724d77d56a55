/*
 * Builds verification records whose one member read here is the "ssid" text. The public readers of
 * the first two types both delegate to one template, so a change to how the id is read reaches
 * both.
 */
#include "pellora/AccountVerify.h"

#include "model/RecordReading.h"

namespace pellora {

using namespace reading;

namespace {

// Verify needs a default constructor and an ssid member. Callers must name the type explicitly,
// because it appears only in the return type and cannot be deduced from json.
template <typename Verify>
Verify readVerify(const JsonQtValue& json) {
    Verify verify;
    verify.ssid = text(json, "ssid");
    return verify;
}

}  // namespace

AccountVerify::AccountVerify() = default;
AccountVerify::AccountVerify(const AccountVerify& other) = default;
AccountVerify& AccountVerify::operator=(const AccountVerify& other) = default;
AccountVerify::~AccountVerify() = default;

AccountVerify AccountVerify::fromJsonObject(const JsonQtValue& json) {
    return readVerify<AccountVerify>(json);
}

SMSVerify::SMSVerify() = default;
SMSVerify::SMSVerify(const SMSVerify& other) = default;
SMSVerify& SMSVerify::operator=(const SMSVerify& other) = default;
SMSVerify::~SMSVerify() = default;

SMSVerify SMSVerify::fromJsonObject(const JsonQtValue& json) {
    return readVerify<SMSVerify>(json);
}

OauthVerify::OauthVerify() = default;
OauthVerify::OauthVerify(const OauthVerify& other) = default;
OauthVerify& OauthVerify::operator=(const OauthVerify& other) = default;
OauthVerify::~OauthVerify() = default;

}  // namespace pellora
