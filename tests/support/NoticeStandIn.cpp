#include "support/NoticeStandIn.h"

#include <QJsonObject>

#include "support/StandInReplies.h"

namespace pellora::test {

namespace {

constexpr char kSettingPath[] = "/p/setting";

}  // namespace

NoticeStandIn::NoticeStandIn(StandInService& service, const AccountStandIn& accounts) : accounts_(accounts) {
    service.route(
        "GET", kSettingPath, [this](const RecordedRequest& request) { return get(request); },
        StandInService::Auth::Unsigned);
    service.route(
        "PUT", kSettingPath, [this](const RecordedRequest& request) { return put(request); },
        StandInService::Auth::Unsigned);
}

bool NoticeStandIn::sessionFromCookie(const RecordedRequest& request, StandInSession& out) const {
    std::string sessionId;
    return replies::cookieValue(request, "jov_sid", sessionId) && accounts_.findSession(sessionId, out);
}

StandInAnswer NoticeStandIn::get(const RecordedRequest& request) {
    StandInSession session;
    if (!sessionFromCookie(request, session)) {
        return replies::failure(401, "InvalidSession", "session is not valid");
    }
    std::string appId;
    std::string group;
    std::string key;
    if (!replies::queryPair(request, "app_id", appId)) {
        return replies::failure(400, "InvalidArgument", "app_id is missing");
    }
    // The group is optional: without one the empty string takes its place in the map key, as it
    // does in put(), so both reach the same entry.
    replies::queryPair(request, "group", group);
    // Without a key the whole group is returned; with one, at most that entry.
    const bool oneKey = replies::queryPair(request, "key", key);
    QJsonObject values;
    std::lock_guard<std::mutex> guard(lock_);
    // The line breaks keep the parts apart: user "a" with app "bc" does not collide with user "ab"
    // and app "c". A combination never stored is no error and gives an empty values object with
    // result 0.
    const auto found = settings_.find(session.userId + "\n" + appId + "\n" + group);
    if (found != settings_.end()) {
        for (const auto& [name, value] : found->second) {
            if (!oneKey || name == key) {
                values.insert(replies::qt(name), replies::qt(value));
            }
        }
    }
    return replies::object(QJsonObject{{"result", 0}, {"values", values}});
}

StandInAnswer NoticeStandIn::put(const RecordedRequest& request) {
    StandInSession session;
    if (!sessionFromCookie(request, session)) {
        return replies::failure(401, "InvalidSession", "session is not valid");
    }
    std::string appId;
    std::string group;
    std::string key;
    std::string value;
    if (!replies::queryPair(request, "app_id", appId) || !replies::queryPair(request, "key", key)) {
        return replies::failure(400, "InvalidArgument", "app_id or key is missing");
    }
    replies::queryPair(request, "group", group);
    replies::queryPair(request, "value", value);
    std::lock_guard<std::mutex> guard(lock_);
    // Creates the group and key on first use and overwrites an earlier value. A request without
    // value stores the empty string.
    settings_[session.userId + "\n" + appId + "\n" + group][key] = value;
    return replies::object(QJsonObject{{"result", 0}});
}

}  // namespace pellora::test
