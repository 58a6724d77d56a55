#include "core/task/RequestSender.h"

#include "core/transport/HttpResponse.h"
#include "core/transport/Request.h"
#include "core/transport/ResponseCheck.h"

namespace pellora {

void sendCheckedRequest(Request& request, bool /*useIpList*/, ICancelRooter* /*cancelSource*/,
                        JsonQtDocument& json) {
    const HttpResponse response = request.perform();
    checkResponse(response, json);
}

}  // namespace pellora
