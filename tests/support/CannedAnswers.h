#pragma once

#include <string>

#include "support/StandInService.h"

namespace pellora::test::canned {

// Error answers in the shapes services, gateways and proxies really send.

// An XML error document with <Code>code</Code>, as object stores answer.
StandInAnswer xmlError(int status, const std::string& code);
// An XML document without a <Code> element.
StandInAnswer xmlWithoutCode(int status);
// A gateway's HTML error page.
StandInAnswer htmlPage(int status);
// The plain-text 404 of a router that knows no such path.
StandInAnswer notFoundPage();
// {"result": result, "msg": message}
StandInAnswer resultError(int status, const std::string& result, const std::string& message);
// {"code": code, "msg": message}
StandInAnswer codeError(int status, int code, const std::string& message);
// A JSON object with neither "result" nor "code".
StandInAnswer bareObject(int status, const std::string& body);
// A body that is no JSON at all.
StandInAnswer unparsable(int status = 200);

}  // namespace pellora::test::canned
