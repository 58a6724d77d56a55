#pragma once

#include <string>

namespace pellora {

class HttpResponse;
class JsonQtDocument;

// The answer text "ok" in double quotes, a JSON string literal some services answer with.
extern const std::string kQuotedOkAnswer;

// The check every signed request's answer passes: returns only for a success, with json holding
// the answer; throws a NimbException of the fitting kind otherwise.
void checkResponse(const HttpResponse& response, JsonQtDocument& json);
// Looks only at failed answers: XML and HTML error pages, and the plain "404 page".
void checkMarkupAnswer(const HttpResponse& response);
// Parses the answer into json; a readable failure becomes a NimbResultException, an unreadable
// answer a NimbJsonException.
void parseJsonAnswer(const HttpResponse& response, JsonQtDocument& json);

}  // namespace pellora
