#pragma once

#include <QJsonObject>
#include <cstddef>
#include <string>

#include "support/RecordedRequest.h"
#include "support/StandInService.h"

// Small pieces the service stand-ins share: reading requests and writing answers.
namespace pellora::test::replies {

// A JSON answer made of the object.
StandInAnswer object(const QJsonObject& object, int status = 200);
// {"result": result, "msg": message} with a failure status.
StandInAnswer failure(int status, const std::string& result, const std::string& message);
// {"result": "ok"}.
StandInAnswer ok();
// 400 InvalidArgument: what is missing.
StandInAnswer missing(const std::string& what);
// 401 InvalidSession.
StandInAnswer invalidSession();

// The request body as a JSON object; false when it is none.
bool bodyObject(const RecordedRequest& request, QJsonObject& out);
// A member that must be a JSON string; false when absent or of another type.
bool stringMember(const QJsonObject& object, const char* name, std::string& out);

// The percent-decoded value of a query pair; false when the pair is absent.
bool queryPair(const RecordedRequest& request, const std::string& name, std::string& value);
// The path segment at index (0 is the one after the leading '/'), as sent; "" when the path has
// fewer.
std::string pathSegment(const RecordedRequest& request, std::size_t index);
// The value of one cookie of the "cookie" header; false when absent.
bool cookieValue(const RecordedRequest& request, const std::string& name, std::string& value);

// Lower-case hex of that many random bytes.
std::string randomHex(std::size_t bytes);

inline QString qt(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace pellora::test::replies
