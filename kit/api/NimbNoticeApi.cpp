/*
 * Reads and writes one notice setting over the same path, told apart by the request method: GET
 * fetches a NoticeConfig record, PUT stores a value. The base makes its builder without a session,
 * so both calls add the session cookie themselves.
 */
#include "api/NimbNoticeApi.h"

namespace pellora {

namespace {

constexpr char kSettingPath[] = "/p/setting";

}  // namespace

NimbNoticeApi::NimbNoticeApi() = default;

NimbNoticeApi::~NimbNoticeApi() = default;

void NimbNoticeApi::getNoticeConfig(const Session& session, long long appId, const std::string& group,
                                    const char* key, std::weak_ptr<INimbCallback<NoticeConfig>> callback) {
    call(SignReqBuilder::kGet)
        .path(kSettingPath)
        .query("app_id", appId)
        .query("group", group)
        .query("key", key)
        .sessionCookie(session.getJovSid())
        .submitRecord(std::move(callback));
}

// The new value travels as a query parameter, like the key: appId 7, group "a", key "b" and value
// "1" give app_id=7, group=a, key=b and value=1.
void NimbNoticeApi::setNoticeConfig(const Session& session, long long appId, const std::string& group,
                                    const std::string& key, const std::string& value,
                                    std::weak_ptr<INimbCallbackVoid> callback) {
    call(SignReqBuilder::kPut)
        .path(kSettingPath)
        .query("app_id", appId)
        .query("group", group)
        .query("key", key)
        .query("value", value)
        .sessionCookie(session.getJovSid())
        .submitVoid(std::move(callback));
}

}  // namespace pellora
