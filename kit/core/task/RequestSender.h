#pragma once

namespace pellora {

class ICancelRooter;
class JsonQtDocument;
class Request;

// Sends a signed request and checks its answer; on return json holds the answer. Throws the
// transport's and the answer check's exceptions. useIpList and cancelSource are for sending over
// several address candidates; for now the request is sent once, to its own host.
void sendCheckedRequest(Request& request, bool useIpList, ICancelRooter* cancelSource, JsonQtDocument& json);

}  // namespace pellora
