#pragma once

#include <memory>
#include <string>
#include <vector>

#include "api/ApiMethod.h"
#include "api/ServiceApi.h"

namespace pellora {

class Session;

// Base of the document service's clients: requests to the document server, signed with the
// caller's session (unsigned without one).
class DoviBaseApi : public ServiceApi {
public:
    DoviBaseApi();
    ~DoviBaseApi() override;

    std::string getServer() override;
    // session may be null: then the request carries no Authorization.
    std::unique_ptr<SignReqBuilder> createBuilder(const Session* session, int methodCode);

    // The texts in order, separated by separator; "" for none.
    static std::string joinList(const std::vector<std::string>& texts, char separator);

protected:
    // A call on a new document builder.
    ApiMethod call(const Session* session, int methodCode);
    // The candidates the document methods that use an address list ask for.
    Addresses ipStrategy() const { return addressesFor(useIpStrategy_); }

private:
    const bool useIpStrategy_ = true;
};

}  // namespace pellora
