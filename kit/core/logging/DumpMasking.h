#pragma once

#include <string>

// Keeps credentials out of the request dumps: header values, JSON members and query parameters
// that can carry a secret are masked with '#' (keeping their length) and password members are
// removed, before anything reaches a log line.
namespace pellora {

// haystack contains needle, both compared in ASCII lower case.
bool containsNoCase(const std::string& needle, const std::string& haystack);
// text contains the HTTP-DNS application id of the deployment; false while none is configured.
bool containsHttpDnsAppId(const std::string& text);

// "name:value" with a credential's value masked; other lines unchanged. The session header keeps
// its last ten characters readable; a signed Authorization value keeps the tail of its access id
// (the whole id with revealAccessId) and masks the signature; any other Authorization value and each
// cookie value (the names stay) are masked entirely, and so is every header not known to be
// harmless (HeaderNames.h).
std::string maskHeaderLine(const std::string& line, bool revealAccessId);

// Removes every "password" member (name and value; the separating commas stay), also inside JSON
// carried as an escaped string.
void removePasswordField(std::string& text);
// Masks the values of the secret JSON members and query (or form) parameters: passwords, tokens,
// keys, secrets, session ids, the sign-in ticket "ssid", a link's "sid", signatures and upload
// authorizations, and of the query parameter "code"; names compare ignoring case.
void maskSecretValues(std::string& text);
// Masks the session ids that account paths carry enciphered: the segment after "/api/session/" (after
// "/api/session/redirect/" and "/api/session/exchange/" the one after that); part of maskSecretValues.
void maskSessionPaths(std::string& text);
// Masks the session id that the document service's redirect path carries in the clear (the segment
// after "/api/users/redirect/"); part of maskSecretValues.
void maskRedirectPaths(std::string& text);
// Masks the share id in the path of a shared link's public information ("/api/v3/links/" id
// "/public_info"); part of maskSecretValues.
void maskSharePaths(std::string& text);
// Masks the value of every query parameter in text (after each '?', up to a blank, a quote or '#');
// the names stay. For URLs whose query signs or authorises the request.
void maskAllQueryValues(std::string& text);
// An object store's XML error answer (after any blanks and a UTF-8 byte-order mark) reduced to its
// Code and Message: such answers may echo what was signed, the request's credentials included. Any
// other body comes back unchanged; other markup comes back empty.
std::string storeErrorSummary(const std::string& body);
// removePasswordField, then maskSecretValues, on a copy.
std::string maskSecrets(const std::string& text);

}  // namespace pellora
