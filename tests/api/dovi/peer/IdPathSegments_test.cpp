// Every read whose path goes on after an id, or holds an id after another one, as the services
// receive it: a well-formed id keeps its bytes, any other byte of an id is percent-encoded inside
// its segment, and an empty id or a path step ("..") is refused before anything is sent, since the
// read would otherwise reach another resource (the next piece of the path taken as the id, or the
// list the earlier id names).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "api/AccountQueryApi.h"
#include "api/dovi/peer/DoviShapes.h"
#include "core/transport/NimbException.h"
#include "support/FixedServers.h"

namespace pellora::test {
namespace {

// Whatever callback a method takes, answering into one delivery; keeps the callbacks it made alive.
class Answers {
public:
    // Keeps a reference only, so the delivery has to outlive this object and the callbacks it
    // makes.
    explicit Answers(Delivery& delivery) : delivery_(delivery) {}

    // The compiler works out T from the callback parameter of the method being called. A row can
    // therefore pass the same Answers object to any method with such a parameter, without naming
    // its result type.
    template <typename T>
    operator std::weak_ptr<INimbCallback<T>>() {
        // The value is dropped and a fixed word recorded, because these rows check the request and
        // not what was read from the answer.
        auto callback =
            std::make_shared<Recorder<T>>(delivery_, [](const T&) { return std::string("answered"); });
        // The caller receives a weak pointer. Without this copy the callback would be destroyed on
        // return and no answer could reach the delivery.
        kept_.push_back(callback);
        return callback;
    }
    // Methods with no result take a different callback type, which the template above cannot
    // match.
    operator std::weak_ptr<INimbCallbackVoid>() {
        auto callback = voidRecorder(delivery_);
        kept_.push_back(callback);
        return callback;
    }

private:
    Delivery& delivery_;
    // A shared_ptr<void> can hold recorders of different types in one list and still destroys each
    // as the type it was made with.
    std::vector<std::shared_ptr<void>> kept_;
};

// One client of each kind, shared by the rows of a test. Every row receives the whole set and
// picks the member it needs, so all tables can use one function signature.
struct Clients {
    AccountQueryApi account;
    DoviFileApi v1File;
    DoviFolderApi folders;
    DoviGroupApi groups;
    DoviLightlinkApi lightlinks;
    DoviRemarkApi remarks;
    DoviRoamingApi roamings;
    DoviSearchApi v1Search;
    DoviUserResourceApi resources;
    DoviV3CorpApi corp;
    DoviV3FileApi file;
    DoviV3FileLabelsApi labels;
    DoviV3GroupApi group;
    DoviV3HistoryApi history;
    DoviV3LinksApi links;
    DoviV3RecycleApi recycle;
};

// Describes one place where an id can stand. A method with two ids in its path has a row for each,
// such as "getFile, group" and "getFile, file", so each place is checked on its own while the
// other id keeps a fixed value.
struct IdRow {
    const char* name;
    // Calls the method with id in the place the row is about; the other ids are well-formed.
    std::function<void(Clients&, Answers&, const std::string& id)> call;
    // The path the service receives, {id} standing for the id as sent.
    const char* path;
    // Sent on the calling thread: a failed answer leaves as an exception, not through a callback.
    bool synchronous = false;
};

// Short name for the session the shape tables also use, callable from lambdas that capture
// nothing.
const Session& session() {
    return kShapeSession;
}

// These methods take an id and a callback but no session. Two of them read the same path, and both
// are listed because each must handle the id itself.
const std::vector<IdRow>& accountRows() {
    static const std::vector<IdRow> rows = {
        {"getAvatarUpToken",
         [](Clients& c, Answers& a, const std::string& id) { c.account.getAvatarUpToken(id, a); },
         "/api/user/{id}/avatar/uptoken"},
        {"getAvatarS3AuthInfo",
         [](Clients& c, Answers& a, const std::string& id) { c.account.getAvatarS3AuthInfo(id, a); },
         "/api/user/{id}/avatar/uptoken"},
        {"getBindEmail", [](Clients& c, Answers& a, const std::string& id) { c.account.getBindEmail(id, a); },
         "/api/bind/{id}/email"},
        {"getBindPhone", [](Clients& c, Answers& a, const std::string& id) { c.account.getBindPhone(id, a); },
         "/api/bind/{id}/phone"},
        {"getIdentifyStatus",
         [](Clients& c, Answers& a, const std::string& id) { c.account.getIdentifyStatus(id, a); },
         "/api/{id}/identity"},
    };
    return rows;
}

// Several methods here end at the same download path. The comparison leaves the query out, so such
// rows differ in the method they call and not in the expected text. The rows marked true at the
// end return on the calling thread and use no callback.
const std::vector<IdRow>& v1FileRows() {
    static const std::vector<IdRow> rows = {
        {"getFileMetadata",
         [](Clients& c, Answers& a, const std::string& id) { c.v1File.getFileMetadata(session(), id, a); },
         "/api/files/{id}/metadata"},
        {"getFileExtraInfo",
         [](Clients& c, Answers& a, const std::string& id) {
             // The "x" is not part of the path, so it does not appear in the expected text.
             c.v1File.getFileExtraInfo(session(), id, "x", a);
         },
         "/api/files/{id}/extra_info"},
        {"getUnivDownloadInfo",
         [](Clients& c, Answers& a, const std::string& id) {
             c.v1File.getUnivDownloadInfo(session(), true, "s3", id, a);
         },
         "/api/files/{id}/download"},
        {"getUnivHistoryDownloadInfo",
         [](Clients& c, Answers& a, const std::string& id) {
             c.v1File.getUnivHistoryDownloadInfo(session(), true, "s3", id, a);
         },
         "/api/history/{id}/download"},
        {"getRVDownloadInfo",
         [](Clients& c, Answers& a, const std::string& id) { c.v1File.getRVDownloadInfo(session(), id, a); },
         "/api/files/{id}/download"},
        {"getRVDownloadBlocksInfo",
         [](Clients& c, Answers& a, const std::string& id) {
             c.v1File.getRVDownloadBlocksInfo(session(), id, a);
         },
         "/api/files/{id}/download"},
        {"getHistoryRVDownloadBlocksInfo",
         [](Clients& c, Answers& a, const std::string& id) {
             c.v1File.getHistoryRVDownloadBlocksInfo(session(), id, a);
         },
         "/api/history/{id}/download"},
        {"getS3DownloadInfo",
         [](Clients& c, Answers& a, const std::string& id) { c.v1File.getS3DownloadInfo(session(), id, a); },
         "/api/files/{id}/download"},
        {"getFileRemarks",
         [](Clients& c, Answers& a, const std::string& id) {
             c.v1File.getFileRemarks(session(), id, "", "", a);
         },
         "/api/files/{id}/remarks"},
        {"getFilePath",
         [](Clients& c, Answers& a, const std::string& id) { c.v1File.getFilePath(session(), id, a); },
         "/api/files/{id}/path"},
        {"getUnivDownloadInfoSync",
         [](Clients& c, Answers&, const std::string& id) {
             // The Answers parameter is unnamed because nothing is delivered through it. The true
             // that closes the row tells sent() not to wait for a delivery that would never come.
             c.v1File.getUnivDownloadInfoSync(session(), true, "s3", id);
         },
         "/api/files/{id}/download", true},
        {"getUnivHistoryDownloadInfoSync",
         [](Clients& c, Answers&, const std::string& id) {
             c.v1File.getUnivHistoryDownloadInfoSync(session(), true, "s3", id);
         },
         "/api/history/{id}/download", true},
        {"getDownloadInfoV3Sync, group",
         [](Clients& c, Answers&, const std::string& id) {
             // The group id varies and the file id stays 41. The next row does the reverse with
             // group 5.
             c.v1File.getDownloadInfoV3Sync(session(), id, "41", true, nullptr);
         },
         "/api/v3/groups/{id}/files/41/download", true},
        {"getDownloadInfoV3Sync, file",
         [](Clients& c, Answers&, const std::string& id) {
             c.v1File.getDownloadInfoV3Sync(session(), "5", id, true, nullptr);
         },
         "/api/v3/groups/5/files/{id}/download", true},
        {"getHistoryDownloadInfoV3Sync, file",
         [](Clients& c, Answers&, const std::string& id) {
             // The file id comes first, then the group "5" and the history id "61". The group does
             // not show in the expected path, so it has no row of its own.
             c.v1File.getHistoryDownloadInfoV3Sync(session(), id, "5", "61", true, nullptr);
         },
         "/api/v3/files/{id}/histories/61/download", true},
        {"getHistoryDownloadInfoV3Sync, history",
         [](Clients& c, Answers&, const std::string& id) {
             c.v1File.getHistoryDownloadInfoV3Sync(session(), "41", "5", id, true, nullptr);
         },
         "/api/v3/files/41/histories/{id}/download", true},
    };
    return rows;
}

const std::vector<IdRow>& v1OtherRows() {
    // Static, so the lambda in the getGroupCards row can name it without a capture.
    static const long long kCount = 20;
    static const std::vector<IdRow> rows = {
        {"getFolderMetadata",
         [](Clients& c, Answers& a, const std::string& id) { c.folders.getFolderMetadata(session(), id, a); },
         "/api/folders/{id}/metadata"},
        {"getGroupFiles",
         [](Clients& c, Answers& a, const std::string& id) {
             // The nulls and empty strings are optional filters that do not change the path.
             c.groups.getGroupFiles(session(), id, "", nullptr, nullptr, "", "", a);
         },
         "/api/groups/{id}/files"},
        {"getJoinGroup",
         [](Clients& c, Answers& a, const std::string& id) { c.groups.getJoinGroup(session(), id, a); },
         "/api/groups/{id}/join"},
        {"getJoinUrl",
         [](Clients& c, Answers& a, const std::string& id) { c.groups.getJoinUrl(session(), id, a); },
         "/api/groups/{id}/join_url"},
        {"getGroupCards",
         [](Clients& c, Answers& a, const std::string& id) {
             c.groups.getGroupCards(session(), id, "", 0, kCount, a);
         },
         "/api/groups/{id}/cards"},
        {"getMembers",
         [](Clients& c, Answers& a, const std::string& id) { c.groups.getMembers(session(), id, "", a); },
         "/api/groups/{id}/members"},
        {"getMember, group",
         [](Clients& c, Answers& a, const std::string& id) { c.groups.getMember(session(), id, "31", a); },
         "/api/groups/{id}/members/31"},
        {"getMember, user",
         [](Clients& c, Answers& a, const std::string& id) { c.groups.getMember(session(), "5", id, a); },
         "/api/groups/5/members/{id}"},
        {"getInviteUrl",
         [](Clients& c, Answers& a, const std::string& id) { c.groups.getInviteUrl(session(), id, a); },
         "/api/v3/groups/{id}/invite_info"},
        {"getLinkGroupMember",
         [](Clients& c, Answers& a, const std::string& id) {
             // Belongs to another client than getMembers but reads the same path, so the check on
             // the id has to hold in both.
             c.lightlinks.getLinkGroupMember(session(), id, "", a);
         },
         "/api/groups/{id}/members"},
        {"getLinkDownloadInfo",
         [](Clients& c, Answers& a, const std::string& id) {
             c.lightlinks.getLinkDownloadInfo(session(), id, a);
         },
         "/api/links/{id}/download"},
        {"getCardRemarks",
         [](Clients& c, Answers& a, const std::string& id) {
             // The id travels inside a request record here and not as an argument. The other
             // fields keep their defaults.
             CardRemarksRequest request;
             request.cardid = id;
             c.remarks.getCardRemarks(session(), request, a);
         },
         "/api/cards/{id}/remarks"},
        {"getConversation",
         [](Clients& c, Answers& a, const std::string& id) { c.remarks.getConversation(session(), id, a); },
         "/api/remarks/{id}/conversation"},
        {"getFileRoamingInfo",
         [](Clients& c, Answers& a, const std::string& id) {
             c.roamings.getFileRoamingInfo(session(), id, a);
         },
         "/api/files/{id}/roaminginfo"},
        {"searchGroupFiles",
         [](Clients& c, Answers& a, const std::string& id) {
             c.v1Search.searchGroupFiles(session(), id, FileSearchRequest(), a);
         },
         "/api/groups/{id}/files/search"},
        {"getResourceDownloadInfo, type",
         [](Clients& c, Answers& a, const std::string& id) {
             // The type and the id share one path segment, joined by an encoded slash. With the
             // type "4a-_B=" the segment is "4a-_B=%2f12". An empty type must still be refused,
             // even though the joined segment would not be empty.
             c.resources.getResourceDownloadInfo(session(), id, "12", "s3", a);
         },
         "/api/user_resources/{id}%2f12/download"},
        {"getResourceDownloadInfo, id",
         [](Clients& c, Answers& a, const std::string& id) {
             // The second half of the same segment. An empty id or ".." must be refused here too,
             // although "doc" and the encoded slash stand before it.
             c.resources.getResourceDownloadInfo(session(), "doc", id, "s3", a);
         },
         "/api/user_resources/doc%2f{id}/download"},
    };
    return rows;
}

// Reads of the V3 clients. Where a path holds two ids there is a row for each, with "5", "41" or
// "61" standing in the place not under test.
const std::vector<IdRow>& v3Rows() {
    static const std::vector<IdRow> rows = {
        {"getCorpMembers",
         [](Clients& c, Answers& a, const std::string& id) { c.corp.getCorpMembers(session(), id, a); },
         "/api/v3/mine/corp/{id}/member"},
        {"getFile, group",
         [](Clients& c, Answers& a, const std::string& id) { c.file.getFile(session(), id, "41", a); },
         "/api/v3/groups/{id}/files/41"},
        {"getFile, file",
         [](Clients& c, Answers& a, const std::string& id) { c.file.getFile(session(), "5", id, a); },
         "/api/v3/groups/5/files/{id}"},
        {"getBatchProgress",
         [](Clients& c, Answers& a, const std::string& id) {
             // The task id goes in the query, which is not compared, so the expected path stops at
             // progress.
             c.file.getBatchProgress(session(), id, "t1", a);
         },
         "/api/v3/groups/{id}/files/batch/progress"},
        {"getPreviewUrl",
         [](Clients& c, Answers& a, const std::string& id) {
             // The group is optional and null here. It would go in the query, so the path is the
             // same either way.
             c.file.getPreviewUrl(session(), id, nullptr, false, a);
         },
         "/api/v3/files/{id}/preview"},
        {"getDownloadInfo, group",
         [](Clients& c, Answers& a, const std::string& id) {
             c.file.getDownloadInfo(session(), id, "41", true, nullptr, a);
         },
         "/api/v3/groups/{id}/files/41/download"},
        {"getDownloadInfo, file",
         [](Clients& c, Answers& a, const std::string& id) {
             c.file.getDownloadInfo(session(), "5", id, true, nullptr, a);
         },
         "/api/v3/groups/5/files/{id}/download"},
        {"getHistoryDownloadInfo, file",
         [](Clients& c, Answers& a, const std::string& id) {
             // File and history id are the two places in this path. The group "5" between them in
             // the arguments does not appear in it.
             c.file.getHistoryDownloadInfo(session(), id, "5", "61", true, nullptr, a);
         },
         "/api/v3/files/{id}/histories/61/download"},
        {"getHistoryDownloadInfo, history",
         [](Clients& c, Answers& a, const std::string& id) {
             c.file.getHistoryDownloadInfo(session(), "41", "5", id, true, nullptr, a);
         },
         "/api/v3/files/41/histories/{id}/download"},
        {"getLabelFiles",
         [](Clients& c, Answers& a, const std::string& id) {
             c.labels.getLabelFiles(session(), id, nullptr, nullptr, a);
         },
         "/api/v3/labels/{id}/files"},
        {"getGroupFiles",
         [](Clients& c, Answers& a, const std::string& id) {
             // The row needs only the group id, so every optional filter is null and the parent is
             // empty.
             c.group.getGroupFiles(session(), id, "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   a);
         },
         "/api/v3/groups/{id}/files"},
        {"getHistories",
         [](Clients& c, Answers& a, const std::string& id) {
             c.history.getHistories(session(), id, "", nullptr, nullptr, a);
         },
         "/api/v3/files/{id}/histories"},
        {"getPublicInfo", [](Clients& c, Answers& a, const std::string& id) { c.links.getPublicInfo(id, a); },
         "/api/v3/links/{id}/public_info"},
        {"getRecycledFile",
         [](Clients& c, Answers& a, const std::string& id) { c.recycle.getRecycledFile(session(), id, a); },
         "/api/files/{id}/recycle"},
        {"getGroupRecycles",
         [](Clients& c, Answers& a, const std::string& id) {
             c.recycle.getGroupRecycles(session(), id, nullptr, nullptr, a);
         },
         "/api/v3/groups/{id}/recycles"},
    };
    return rows;
}

// Runs the id tables against a local service that records what it receives. Each test calls
// checkRows with one table, checkRows calls sent() for each id, and sent() reduces the outcome to
// one string to compare.
class IdPathSegmentsTest : public ::testing::Test {
protected:
    IdPathSegmentsTest() {
        NimbConfig::instance().setAccountContext(accountContext_);
        NimbConfig::instance().setDoviContext(doviContext_);
    }
    // NimbConfig::instance() outlives the fixture, so both contexts are replaced with empty ones.
    // A later test then does not find a context that points to a service already gone.
    ~IdPathSegmentsTest() override {
        NimbConfig::instance().setAccountContext(std::weak_ptr<INimbAccountContext>());
        NimbConfig::instance().setDoviContext(std::weak_ptr<INimbDoviContext>());
    }

    // "METHOD path" as the service received it, or "refused" when the call threw before sending.
    std::string sent(const IdRow& row, const std::string& id) {
        // The service is shared by all rows of a test, so requests left from the row before would
        // spoil both counts below.
        service_.clearRequests();
        // Declared before answers, which refers to it, so it is also destroyed after it.
        Delivery delivery;
        Answers answers(delivery);
        bool threw = false;
        try {
            row.call(clients_, answers, id);
        } catch (const NimbException&) {
            threw = true;
        }
        // The exception alone does not prove a refusal. A synchronous call also throws when the
        // service answers 404, but by then one request has been recorded. Only a throw with no
        // request counts as "refused".
        if (threw && service_.requestCount() == 0) {
            return "refused";
        }
        // Waiting for the answer makes sure the request has arrived before the list is read. A
        // synchronous call has already finished at this point.
        if (!row.synchronous) {
            delivery.wait();  // the service answers 404: no route is set
        }
        const std::vector<RecordedRequest> requests = service_.requests();
        // Anything but exactly one request becomes the text of the mismatch, such as "0 requests"
        // when nothing was sent and nothing thrown, or "2 requests" when a call was sent twice.
        if (requests.size() != 1) {
            return std::to_string(requests.size()) + " requests";
        }
        // The path is compared without its query, which is why the tables list none.
        return requests.front().method + " " + requests.front().path();
    }

    void checkRows(const std::vector<IdRow>& rows) {
        // Puts the id as sent in place of the marker, whose length is the 4 given to replace. The
        // path is taken by value, so the row is not changed. A row path without "{id}" would make
        // replace throw std::out_of_range, since find returns npos.
        const auto withId = [](std::string path, const std::string& id) {
            return path.replace(path.find("{id}"), 4, id);
        };
        for (const IdRow& row : rows) {
            SCOPED_TRACE(row.name);
            // Letters, digits, hyphen, underscore and the equals sign must pass through as they
            // are. For getFileMetadata the expected text is "GET /api/files/4a-_B=/metadata".
            EXPECT_EQ(sent(row, "4a-_B="), "GET " + withId(row.path, "4a-_B="))
                << "well-formed ids keep their bytes";
            // The semicolon becomes %3b and the dot %2e, with hex digits in lower case. The dot is
            // encoded inside a longer id too, not just when it stands alone.
            EXPECT_EQ(sent(row, "41;x.y"), "GET " + withId(row.path, "41%3bx%2ey"));
            // Covers characters that a URL path may carry unencoded, such as the comma, brackets,
            // at sign, colon and tilde. Each must still be encoded, while the 9 and the a stay as
            // they are.
            EXPECT_EQ(sent(row, "9,(a)!*'@$:~"),
                      "GET " + withId(row.path, "9%2c%28a%29%21%2a%27%40%24%3a%7e"));
            // An empty id would leave "//" in the path. Dots alone are path steps:
            // "/api/v3/groups/5/files/.." resolves to the group itself. Encoding does not help
            // with an empty id, so all three have to be stopped before sending.
            for (const char* refused : {"", "..", "."}) {
                EXPECT_EQ(sent(row, refused), "refused") << "id \"" << refused << "\"";
            }
        }
    }

private:
    // Declared first because the contexts below take its url when they are built. Members are
    // destroyed in reverse order, so it also outlives them and the clients.
    StandInService service_;
    // Sets the CA bundle path to the file of the test CA for the life of the fixture.
    TestDeployment deployment_{{{"tls/ca_bundle", TestCa::instance().caFile()}}};
    // The fixture owns both contexts and the configuration is reset with weak pointers, so they
    // have to stay members here for as long as calls are made.
    std::shared_ptr<FixedAccountServer> accountContext_ =
        std::make_shared<FixedAccountServer>(service_.url());
    std::shared_ptr<FixedDoviServers> doviContext_ = std::make_shared<FixedDoviServers>(service_.url());
    // Declared last, so the clients are destroyed before the contexts and the service they talk
    // to.
    Clients clients_;
};

// The tables are split over four tests, so a failure names the group of clients first and
// SCOPED_TRACE then names the row.
TEST_F(IdPathSegmentsTest, AccountReads) {
    checkRows(accountRows());
}

// The synchronous rows are part of this table, so both ways of sending pass through the same
// checks.
TEST_F(IdPathSegmentsTest, V1FileReadsAndTheTransfersSynchronousReads) {
    checkRows(v1FileRows());
}

TEST_F(IdPathSegmentsTest, OtherV1Reads) {
    checkRows(v1OtherRows());
}

TEST_F(IdPathSegmentsTest, V3Reads) {
    checkRows(v3Rows());
}

}  // namespace
}  // namespace pellora::test
