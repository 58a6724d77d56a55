#pragma once

namespace pellora {

// Common base of the service clients and the storage back-ends.
class ApiRequest {
public:
    virtual ~ApiRequest() {}
};

}  // namespace pellora
