#pragma once

#include <string>

#include "support/DoviFileStandIn.h"
#include "support/DoviStandIn.h"
#include "support/StandInService.h"

namespace pellora::test {

// The V3 routes of file transfers, ahead of the document stand-in's own: a commit (a file POST
// that names a sha1) keeps the file in the file stand-in under a new id, and a download answer of
// a cloud file or a history version names where the stores hold it, as the V1 routes do.
//
// A commit with the store "s3" names the object by the ETag its upload answered: it must follow an
// "s3" upload request for the same user, group, parent and name, its sha1 must be the ETag the
// store serves for the key granted then, and the file is kept with the SHA-1 and size that request
// named. Otherwise it answers 400.
class DoviV3TransferStandIn {
public:
    DoviV3TransferStandIn(DoviStandIn& dovi, StandInService& documents, DoviFileStandIn& files);

    // The URL a store serves a stored file from.
    static std::string storeUrl(const DoviStores& stores, const DoviStoredFile& file);

private:
    StandInAnswer commit(const RecordedRequest& request, const StandInSession& session);
    // The file an "s3" commit names, checked against its upload; "" when it fits, else what is wrong.
    std::string s3File(const RecordedRequest& request, const StandInSession& session, DoviStoredFile& file);
    // The download answer of a cloud file or (history) a history version, by its id; the query must
    // say whether blocks are asked for, and a history download which group it is in.
    StandInAnswer download(const std::string& id, const RecordedRequest& request, bool history) const;

    DoviFileStandIn& files_;
    long long nextId_ = 8000;
};

}  // namespace pellora::test
