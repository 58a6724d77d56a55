/*
 * Turns an answer into parsed JSON or a typed exception. checkResponse first lets
 * checkMarkupAnswer throw for failed answers that are markup or a plain 404 page, then
 * parseJsonAnswer handles the rest. The order matters, because an XML error would otherwise count
 * as readable and lose its own exception type.
 */
#include "core/transport/ResponseCheck.h"

#include "core/json/JsonGetters.h"
#include "core/json/JsonQtDocument.h"
#include "core/transport/HttpResponse.h"
#include "core/transport/NimbException.h"
#include "core/util/TextUtil.h"

namespace pellora {

const std::string kQuotedOkAnswer = "\"ok\"";

namespace {

bool endsWithMarkup(const std::string& body) {
    return !body.empty() && body.back() == '>';
}

bool isXmlAnswer(const std::string& body) {
    return startsWith(body, "<?xml") && endsWithMarkup(body);
}

}  // namespace

void checkResponse(const HttpResponse& response, JsonQtDocument& json) {
    checkMarkupAnswer(response);
    parseJsonAnswer(response, json);
}

void checkMarkupAnswer(const HttpResponse& response) {
    if (response.isSuccess()) {
        return;
    }
    const std::string& body = response.getBody();
    const int status = response.getStatus();
    if (isXmlAnswer(body)) {
        const size_t open = body.find("<Code>");
        if (open != std::string::npos) {
            // 6 is the length of the opening tag, so <Code>NoSuchKey</Code> yields NoSuchKey.
            // Without a closing tag the result stays empty.
            const size_t begin = open + 6;
            const size_t close = body.find("</Code>", begin);
            if (close != std::string::npos) {
                throw NimbXmlException(body.substr(begin, close - begin), body, status);
            }
        }
        throw NimbXmlException("", body, status);
    }
    // Tested after XML, because a closing > alone is enough here and would match XML answers too.
    if (startsWith(body, "<html>") || endsWithMarkup(body)) {
        throw NimbHtmlException(body, status);
    }
    if (status == 404 && startsWith(body, "404 page")) {
        throw NimbException(body, 404);
    }
}

void parseJsonAnswer(const HttpResponse& response, JsonQtDocument& json) {
    const bool success = response.isSuccess();
    const int status = response.getStatus();
    // Never destroyed: tasks the module drains at exit or unload still read it.
    static const std::string& kEmptyObject = *new std::string("{}");
    const std::string& answer = response.getBody();
    // A success with no body or with null is parsed as {}, so callers get an empty object instead
    // of an error.
    const std::string& body = success && (answer.empty() || answer == "null") ? kEmptyObject : answer;
    // A quoted ok in any letter case and XML are accepted even if the parser rejects them.
    const bool readable = json.parse(body) || equalsNoCase(body, kQuotedOkAnswer) || isXmlAnswer(body);
    if (!readable) {
        throw NimbJsonException(body, status);
    }
    if (success) {
        return;
    }
    const JsonQtValue& root = json.root();
    // result takes precedence over code when an answer has both.
    const JsonQtValue result = getJsonMemberOrNull(root, "result");
    if (!result.isNull()) {
        throw NimbResultException(jsonToString(result), getJsonAsString(root, "msg"), status);
    }
    const JsonQtValue code = getJsonMemberOrNull(root, "code");
    if (!code.isNull()) {
        throw NimbResultException(jsonToString(code), getJsonAsString(root, "msg"), status);
    }
    // With neither member present, the whole JSON becomes the message.
    throw NimbResultException("", jsonToString(root), status);
}

}  // namespace pellora
