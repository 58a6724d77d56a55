#include "support/CannedAnswers.h"

namespace pellora::test::canned {

StandInAnswer xmlError(int status, const std::string& code) {
    return StandInAnswer::text(status,
                               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error><Code>" + code +
                                   "</Code><Message>The request failed.</Message><RequestId>4442587FB7D0A2F9"
                                   "</RequestId></Error>",
                               "application/xml");
}

StandInAnswer xmlWithoutCode(int status) {
    return StandInAnswer::text(status,
                               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error><Message>Internal error"
                               "</Message></Error>",
                               "application/xml");
}

StandInAnswer htmlPage(int status) {
    return StandInAnswer::text(status,
                               "<html>\r\n<head><title>" + std::to_string(status) +
                                   " Bad Gateway</title></head>\r\n<body>\r\n<center><h1>" +
                                   std::to_string(status) +
                                   " Bad Gateway</h1></center>\r\n</body>\r\n</html>",
                               "text/html");
}

StandInAnswer notFoundPage() {
    return StandInAnswer::text(404, "404 page not found", "text/plain; charset=utf-8");
}

// Quotes and backslashes in result or message must come already escaped, or the body stops being
// JSON.
StandInAnswer resultError(int status, const std::string& result, const std::string& message) {
    return StandInAnswer::json("{\"result\":\"" + result + "\",\"msg\":\"" + message + "\"}", status);
}

StandInAnswer codeError(int status, int code, const std::string& message) {
    return StandInAnswer::json("{\"code\":" + std::to_string(code) + ",\"msg\":\"" + message + "\"}", status);
}

// The caller supplies the whole body, braces included; it is not checked here.
StandInAnswer bareObject(int status, const std::string& body) {
    return StandInAnswer::json(body, status);
}

// The text starts with a bare word, so a JSON parser fails at once, even under status 200.
StandInAnswer unparsable(int status) {
    return StandInAnswer::text(status, "service temporarily unavailable {", "text/plain");
}

}  // namespace pellora::test::canned
