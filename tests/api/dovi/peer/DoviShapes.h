#pragma once

// The request-shape table of the document clients: one row per method with the verb, the exact
// target, the exact body (so the JSON types of its members show), which server receives it, whether
// it is signed with the session's key pair, whether the task goes over the host's address list, a
// canned answer and what the caller then receives. The rows live in one file per client family.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "api/dovi/DoviDeviceApi.h"
#include "api/dovi/DoviFileApi.h"
#include "api/dovi/DoviFolderApi.h"
#include "api/dovi/DoviGroupApi.h"
#include "api/dovi/DoviLightlinkApi.h"
#include "api/dovi/DoviLoginApi.h"
#include "api/dovi/DoviMessageApi.h"
#include "api/dovi/DoviNoteApi.h"
#include "api/dovi/DoviOpversionApi.h"
#include "api/dovi/DoviRemarkApi.h"
#include "api/dovi/DoviRoamingApi.h"
#include "api/dovi/DoviSearchApi.h"
#include "api/dovi/DoviUserInfoApi.h"
#include "api/dovi/DoviUserResourceApi.h"
#include "api/dovi/DoviV3CorpApi.h"
#include "api/dovi/DoviV3FileApi.h"
#include "api/dovi/DoviV3FileLabelsApi.h"
#include "api/dovi/DoviV3GroupApi.h"
#include "api/dovi/DoviV3HistoryApi.h"
#include "api/dovi/DoviV3LinksApi.h"
#include "api/dovi/DoviV3ReadMemoApi.h"
#include "api/dovi/DoviV3RecycleApi.h"
#include "api/dovi/DoviV3RoamingApi.h"
#include "api/dovi/DoviV3SearchApi.h"
#include "api/dovi/peer/DoviV1Describe.h"
#include "core/config/NimbConfig.h"
#include "support/FixedServers.h"
#include "support/RecordingApi.h"
#include "support/ShapeTable.h"
#include "support/StandInService.h"
#include "support/TestCa.h"
#include "support/TestDeployment.h"

namespace pellora::test {

// The access id is repeated literally in the Authorization prefix that checkRow expects, so the
// two have to change together.
inline const Session kShapeSession("session-access-id", "session-secret", "sid-0042", "u-7");

// Records small enough for a row, with the members their parsers require.
inline const char kFileJson[] =
    R"({"id":41,"groupid":5,"parentid":0,"fname":"plan.docx","fsize":10,"ftype":"file","ctime":1,"mtime":2,)"
    R"("store":3,"fver":1,"fsha":"ab","storeid":"s1","deleted":false})";
// The record's own id (61) differs from its fileid (42), so a mix-up of the two would show in the
// id@fileid text of describe.
inline const char kHistoryJson[] =
    R"({"id":61,"fileid":42,"fname":"r.docx","fsize":1,"ftype":"file","mtime":1,"store":3,"fver":2,)"
    R"("fsha":"ab","storeid":"s","deleted":false,"reason":1})";
inline const char kGroupJson[] = R"({"id":5,"name":"Team A","default":false,"creator":{"id":"7"}})";
inline const char kLinkJson[] = R"({"id":45,"fname":"shared.docx","link":{"sid":"sid-a1","fileid":45}})";
inline const char kRecoveryJson[] =
    R"({"fsha":"ab","ctime":1,"fsize":512,"fver":3,"ftype":"file","fname":"old.docx","mtime":2,"fileid":46})";
inline const char kRoamingJson[] =
    R"({"roamingid":"r-1","fileid":"44","app_type":"writer","operation":"open","name":"notes.docx",)"
    R"("original_device_id":"d1","original_device_name":"desk","original_device_type":"pc",)"
    R"("current_device_id":"d1","current_device_type":"pc","current_device_name":"desk","ctime":1,)"
    R"("collection_time":0,"file_ctime":1,"status":"normal","path":"/notes.docx","size":4,"userid":"7",)"
    R"("is_tmp":0,"file_src":"group","opv":4})";

inline std::string describe(const std::string& text) {
    return text;
}
// The only numeric overload: narrower integers and bool convert to it, so true reads as 1.
inline std::string describe(long long value) {
    return std::to_string(value);
}
inline std::string describe(const CorpMemberInfo& m) {
    return m.nickname + "/" + std::to_string(m.userid) + "/" + std::to_string(m.corpid) + "/" + m.email;
}
inline std::string describe(const SearchUserInfo& u) {
    return u.id + "/" + u.name + "/" + u.phone;
}
inline std::string describe(const FileInfoV3& f) {
    return "id=" + f.id + " group=" + f.groupid + " parent=" + f.parentid + " name=" + f.fname;
}
// Gives the ids alone for the files, each closed by a semicolon, as in "status=0 total=2
// files=8;9;". The total is the result's own field and not the length of the list, so the two may
// differ in the text.
inline std::string describe(const SearchFilesResult& r) {
    std::string text = "status=" + std::to_string(r.status) + " total=" + std::to_string(r.total) + " files=";
    for (const FileInfoV3& f : r.files) {
        text += f.id + ";";
    }
    return text;
}
inline std::string describe(const SearchSwitchInfo& s) {
    return "user=" + s.userid + " status=" + std::to_string(s.status);
}
inline std::string describe(const ReadMemoryInfo& m) {
    return "file=" + m.fileid + " type=" + m.type + " device=" + m.device +
           " page=" + std::to_string(m.pageindex) + " mtime=" + std::to_string(m.mtime);
}
inline std::string describe(const FileHistoryInfo& h) {
    return h.id + "@" + h.fileid;
}
inline std::string describe(const BatchResultV3& b) {
    return "task=" + b.taskid + " result=" + b.result;
}
// The flag is spelled out as a word. The std::string around the first literal is needed because
// two character pointers cannot be added.
inline std::string describe(const BatchProgress& p) {
    return std::string("done=") + (p.done ? "true" : "false") + " progress=" + std::to_string(p.progress);
}
inline std::string describe(const DownloadInfo& d) {
    return "url=" + d.url + " sha1=" + d.sha1 + " store=" + d.store;
}
// Recent members appear as a count, so a row does not show who they are.
inline std::string describe(const GroupInfoV3& g) {
    return "id=" + g.id + " name=" + g.name + " recent=" + std::to_string(g.recent_members.size());
}
inline std::string describe(const Permission& p) {
    return std::to_string(p.groupid) + "/" + std::to_string(p.fileid);
}
inline std::string describe(const GroupUserInfoV3& u) {
    return u.id + ":" + u.role;
}
inline std::string describe(const RoamingInfoV3& r) {
    return r.roamingid + ":" + r.fileid + " opv=" + std::to_string(r.opv);
}
inline std::string describe(const Link& l) {
    return l.link.sid + "@" + l.id + " members=" + std::to_string(l.link_members.size());
}
inline std::string describe(const ChkCodeInfo& c) {
    return "id=" + c.id + " chkcode=" + c.chkcode;
}
inline std::string describe(const Member& m) {
    return m.id + ":" + m.permission;
}
inline std::string describe(const CreateInfo& c) {
    return "created=" + std::to_string(c.created) + " limit=" + std::to_string(c.limit);
}
inline std::string describe(const RecoveryInfo& r) {
    return r.fileid + ":" + r.fname;
}
inline std::string describe(const FileInfo& f) {
    return f.fileid + ":" + f.fname;
}
// Describes each element with its own overload and a closing semicolon, so the numbers 3 and 4
// give "3;4;" and an empty list gives "". An overload for an element type from another namespace
// must be declared above this template, because argument-dependent lookup would not find a later
// one here.
template <typename T>
std::string describe(const std::vector<T>& values) {
    std::string text;
    for (const T& value : values) {
        text += describe(value) + ";";
    }
    return text;
}

// The lambda lets the compiler pick the describe overload for T, so a result type without one
// fails to compile here. The delivery is taken by reference because the test waits on that same
// object.
template <typename T>
std::shared_ptr<Recorder<T>> recorder(Delivery& delivery) {
    return std::make_shared<Recorder<T>>(delivery, [](const T& value) { return describe(value); });
}

// One object of every document client, each noting how its requests leave it.
struct DoviApis {
    RecordingApi<DoviV3CorpApi> corp;
    RecordingApi<DoviV3SearchApi> search;
    RecordingApi<DoviV3ReadMemoApi> readMemo;
    RecordingApi<DoviV3HistoryApi> history;
    RecordingApi<DoviV3FileLabelsApi> labels;
    RecordingApi<DoviV3FileApi> file;
    RecordingApi<DoviV3GroupApi> group;
    RecordingApi<DoviV3RoamingApi> roaming;
    RecordingApi<DoviV3LinksApi> links;
    RecordingApi<DoviV3RecycleApi> recycle;
    // The V1 clients.
    RecordingApi<DoviDeviceApi> devices;
    RecordingApi<DoviFileApi> v1File;
    RecordingApi<DoviFolderApi> folders;
    RecordingApi<DoviGroupApi> groups;
    RecordingApi<DoviLightlinkApi> lightlinks;
    RecordingApi<DoviLoginApi> login;
    RecordingApi<DoviMessageApi> messages;
    RecordingApi<DoviNoteApi> notes;
    RecordingApi<DoviOpversionApi> opversions;
    RecordingApi<DoviRemarkApi> remarks;
    RecordingApi<DoviRoamingApi> roamings;
    RecordingApi<DoviSearchApi> v1Search;
    RecordingApi<DoviUserInfoApi> users;
    RecordingApi<DoviUserResourceApi> resources;

    // Joins the posts client by client in the order listed, which is not the order in time. A
    // client added as a member must be listed here too, or checkRow would find no post for its
    // rows.
    std::vector<RecordedPost> posts() const {
        std::vector<RecordedPost> all;
        for (const auto& some :
             {corp.posts(),     search.posts(),  readMemo.posts(),   history.posts(),    labels.posts(),
              file.posts(),     group.posts(),   roaming.posts(),    links.posts(),      recycle.posts(),
              devices.posts(),  folders.posts(), groups.posts(),     lightlinks.posts(), login.posts(),
              messages.posts(), notes.posts(),   opversions.posts(), remarks.posts(),    roamings.posts(),
              v1Search.posts(), users.posts(),   resources.posts(),  v1File.posts()}) {
            all.insert(all.end(), some.begin(), some.end());
        }
        return all;
    }
};

enum class Server { kDocument, kDrive };
enum class Signature { kSession, kNone };

// Holds bare pointers to its texts, so they must outlive the row. String literals do, while the
// c_str() of a temporary string would dangle.
struct DoviShape {
    const char* name;
    // Calls the method; returns the callback, which the row keeps alive until the answer.
    std::function<std::shared_ptr<void>(DoviApis&, Delivery&)> call;
    const char* method;
    // Path and query exactly as sent.
    const char* target;
    // The body exactly as sent, "" for none.
    const char* body;
    Server server;
    Signature signature;
    // Compared with the useIpList flag of the one recorded post.
    bool addressList;
    const char* answer;
    // The text that describe makes of the parsed answer, for instance "created=2 limit=50" for a
    // CreateInfo with these two values.
    const char* delivered;
};

// The document server and the drive server as two stand-ins on their own addresses; each row's
// route answers its canned answer.
class DoviShapeTest : public ::testing::Test {
protected:
    // The members are already initialised when this body runs, so the servers are there to take
    // the key pair. Both get it, since signed rows may go to either.
    DoviShapeTest() {
        for (StandInService* service : {&documents_, &drive_}) {
            service->addKeyPair(kShapeSession.getKeyPair().getAccessId(),
                                kShapeSession.getKeyPair().getSecretKey());
        }
        NimbConfig::instance().setDoviContext(context_);
    }
    // The body runs before the members are destroyed, so the process-wide configuration lets go of
    // the context while it and the servers still exist.
    ~DoviShapeTest() override { NimbConfig::instance().setDoviContext(std::weak_ptr<INimbDoviContext>()); }

    // Static, because it is called from the initialisers of the server members, before the fixture
    // is complete.
    static StandInService::Options listening(const char* address) {
        StandInService::Options options;
        options.addresses = {address};
        return options;
    }

    // Every method, row by row, against the stand-ins.
    void checkRows(const std::vector<DoviShape>& rows) {
        for (const DoviShape& row : rows) {
            // Adds the row's name to each failure reported below. A failed ASSERT in checkRow
            // leaves only that function, so the remaining rows are still checked.
            SCOPED_TRACE(row.name);
            checkRow(row);
        }
    }

    void checkRow(const DoviShape& row) {
        StandInService& receiver = row.server == Server::kDrive ? drive_ : documents_;
        StandInService& other = row.server == Server::kDrive ? documents_ : drive_;
        const std::string target = row.target;
        serve(receiver, row);
        // The servers live through all rows of a test, so earlier requests have to be dropped for
        // the counts below to cover this row alone.
        documents_.clearRequests();
        drive_.clearRequests();

        DoviApis apis;
        Delivery delivery;
        // The pointer is void because the callback types differ from row to row. It is held to the
        // end of the function, past the wait for the answer.
        const std::shared_ptr<void> keep = row.call(apis, delivery);
        EXPECT_EQ(delivery.wait(), row.delivered);

        // An exact count also catches a request sent twice. It is an ASSERT because the checks
        // below need a request to look at.
        ASSERT_EQ(receiver.requestCount(), 1u);
        EXPECT_EQ(other.requestCount(), 0u) << "went to the other server";
        const RecordedRequest request = receiver.lastRequest();
        EXPECT_EQ(request.method, row.method);
        EXPECT_EQ(request.target, target);
        EXPECT_EQ(request.body, row.body);
        EXPECT_EQ(request.header("Content-Type"), "application/json; charset=utf-8");
        EXPECT_FALSE(request.header("Content-MD5").empty());
        // Only the presence is checked, as the value changes with the time of the run.
        EXPECT_FALSE(request.header("Date").empty());
        for (const char* absent : {"JOV-Sid", "cookie", "origin"}) {
            EXPECT_FALSE(request.hasHeader(absent)) << absent;
        }
        if (row.signature == Signature::kSession) {
            EXPECT_EQ(request.checkFailure, "") << "signed with the session's key pair";
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test. What follows the prefix depends on the request and is left to the checkFailure
            // comparison above.
            EXPECT_EQ(request.header("Authorization").rfind("JOV-2:session-access-id:", 0), 0u);
        } else {
            EXPECT_FALSE(request.hasHeader("Authorization"));
        }

        const std::vector<RecordedPost> posts = apis.posts();
        // Stops here when nothing was recorded, since front() on an empty vector is undefined.
        ASSERT_EQ(posts.size(), 1u);
        EXPECT_EQ(posts.front().useIpList, row.addressList);
        EXPECT_EQ(posts.front().collectFlags, 0);
    }

    // What the document server received last.
    RecordedRequest lastDocumentRequest() const { return documents_.lastRequest(); }

private:
    // One route per verb and path, answering the answer of the row being checked.
    void serve(StandInService& service, const DoviShape& row) {
        const std::string target = row.target;
        // Cuts off the query: "/a/b?x=1" becomes "/a/b". Without a question mark find returns npos
        // and substr keeps the whole target.
        const std::string path = target.substr(0, target.find('?'));
        {
            // The handler may run on a thread of the server, so the answer is swapped under the
            // lock. The inner block releases it before the route is registered.
            std::lock_guard<std::mutex> guard(lock_);
            answer_ = row.answer;
        }
        // The suffix keeps the two servers apart, as the same verb and path needs a route of its
        // own on each.
        const std::string key = std::string(row.method) + " " + path + (&service == &drive_ ? " drive" : "");
        // A repeated key needs no second route: the handler already registered reads answer_ at
        // the time of the request and so returns the text just stored. The signing mode is not
        // part of the key and stays as the first row set it, so rows that share a key must agree
        // on their signature.
        if (!routed_.insert(key).second) {
            return;
        }
        service.route(
            row.method, path,
            [this](const RecordedRequest&) {
                std::lock_guard<std::mutex> guard(lock_);
                return StandInAnswer::json(answer_);
            },
            row.signature == Signature::kSession ? StandInService::Auth::Signed
                                                 : StandInService::Auth::Unsigned);
    }

    // Both servers must be declared before context_, whose initialiser reads their URLs, because
    // members are initialised in the order of declaration.
    StandInService documents_{listening("127.0.0.1")};
    StandInService drive_{listening("127.0.0.2")};
    TestDeployment deployment_{{{"tls/ca_bundle", TestCa::instance().caFile()}}};
    std::shared_ptr<FixedDoviServers> context_ =
        std::make_shared<FixedDoviServers>(documents_.url(), drive_.url());
    // Guards answer_ alone; routed_ is touched only in serve, on the thread that runs the rows.
    std::mutex lock_;
    std::string answer_;
    std::set<std::string> routed_;
};

}  // namespace pellora::test
