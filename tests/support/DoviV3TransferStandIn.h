#pragma once

#include <string>

#include "support/DoviFileStandIn.h"
#include "support/DoviStandIn.h"
#include "support/StandInService.h"

namespace pellora::test {

// The V3 routes of file transfers, ahead of the document stand-in's own: a commit (a file POST
// that names a sha1) keeps the file in the file stand-in under a new id, and a download answer of
// a cloud file or a history version names where the stores hold it, as the V1 routes do.
class DoviV3TransferStandIn {
public:
    DoviV3TransferStandIn(DoviStandIn& dovi, StandInService& documents, DoviFileStandIn& files);

    // The URL a store serves a stored file from.
    static std::string storeUrl(const DoviStores& stores, const DoviStoredFile& file);

private:
    StandInAnswer commit(const RecordedRequest& request, const StandInSession& session);
    StandInAnswer download(const std::string& id) const;

    DoviFileStandIn& files_;
    long long nextId_ = 8000;
};

}  // namespace pellora::test
