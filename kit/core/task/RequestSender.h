#pragma once

namespace pellora {

class ICancelRooter;
class JsonQtDocument;
class Request;

// Sends a signed request and checks its answer; on return json holds the answer. Throws the
// transport's and the answer check's exceptions. Tried over the address candidates of the
// request's host: 6 with useIpList, else 2; the cancel source is asked between attempts.
void sendCheckedRequest(Request& request, bool useIpList, ICancelRooter* cancelSource, JsonQtDocument& json);

}  // namespace pellora
