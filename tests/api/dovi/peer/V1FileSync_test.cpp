// The file client's synchronous requests, as file transfers make them on their own thread, against
// a document service that listens on the host's address and on the five addresses of its list.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "api/dovi/DoviFileApi.h"
#include "api/dovi/peer/V1FileRecords.h"
#include "core/address/AddressLists.h"
#include "core/address/AddressSettings.h"
#include "core/config/NimbConfig.h"
#include "core/platform/NetworkAlive.h"
#include "core/transport/NimbException.h"
#include "support/FixedServers.h"
#include "support/RecordingApi.h"
#include "support/StandInService.h"
#include "support/TestCa.h"
#include "support/TestDeployment.h"

namespace pellora::test {
namespace {

using v1file::abcHashes;
using v1file::kFile;
using v1file::kFileV3;
using v1file::show;

// The fixture constructor registers this session's access id and secret key with the service, so
// the service can check the signature on each request. Both places read the same key pair, so
// changing the strings here needs no second edit.
const Session kSession("sync-access-id", "sync-secret", "sid-0077", "u-7");
// The failure table expects this whole page back as the exception's message, so the constant
// serves both as the body sent and as the end of the expected text.
const char kGatewayPage[] = "<html><body>502 Bad Gateway</body></html>";

// What a synchronous request threw, as "kind code result: message".
std::string failureOf(const std::function<void()>& call) {
    // The kind is passed in as text because the lambda sees only a NimbException reference. An
    // empty result leaves a space before the colon, so a 502 page begins "NimbHtmlException 502 :
    // ".
    const auto line = [](const char* kind, const NimbException& e) {
        return std::string(kind) + " " + std::to_string(e.getCode()) + " " + e.getResult() + ": " + e.what();
    };
    // The handlers run from the specific kinds down to NimbException and then std::exception. A
    // base type placed higher would catch the derived ones first, and the expected kind names
    // would no longer match.
    try {
        call();
        // This is a value like the others, so a test that wants success compares against it and
        // sees the failure's text when there is one.
        return "no failure";
    } catch (const NimbHtmlException& e) {
        return line("NimbHtmlException", e);
    } catch (const NimbXmlException& e) {
        return line("NimbXmlException", e);
    } catch (const NimbResultException& e) {
        return line("NimbResultException", e);
    } catch (const NimbJsonException& e) {
        return line("NimbJsonException", e);
    } catch (const NimbHttpException& e) {
        return line("NimbHttpException", e);
    } catch (const NimbException& e) {
        return line("NimbException", e);
    } catch (const std::exception& e) {
        // An exception from outside the kit is reported with its own wording, so it can never
        // match an expected kit failure.
        return std::string("not a kit exception: ") + e.what();
    }
}

// One row feeds both tests. The success test checks every field, while the failure test uses only
// the call, the route taken from method and target, and addressList to choose the expected number
// of attempts.
struct SyncRow {
    const char* name;
    // Makes the request; returns what came back, shown.
    std::function<std::string(DoviFileApi&)> call;
    const char* method;
    // Path and query exactly as sent.
    const char* target;
    // Compared as exact text, so the order of the JSON keys matters. It is empty for the GET rows.
    std::string body;
    // Over the host's address list (else the host's own candidates).
    bool addressList;
    // The JSON answered in the success test only; the failure test puts its own answers in its
    // place.
    const char* answer;
    // What show() makes of the parsed record. A field that the answer lacks shows as an empty
    // value, as in "store=rv url=".
    const char* returned;
};

// Fixes the arguments that the V3 commit rows share, so that they differ only in labels, parent
// path, file id and secure guid. The group "5" ends up in the path, and the parent "0" in the
// body.
std::string v3Commit(DoviFileApi& api, const std::vector<long long>& labelIds,
                     const std::vector<std::string>& labelNames, const std::vector<std::string>& parentPath,
                     const std::string& fileId, const std::string& secureGuid) {
    return show(api.commitFileV3Sync(kSession, "5", "0", "up.docx", 10, "ab", "s1", fileId, "tq7", secureGuid,
                                     labelIds, labelNames, parentPath));
}

// Built on the first call and kept for the run, so both tests walk the same rows in the same
// order.
const std::vector<SyncRow>& rows() {
    // The expected body for a three-byte file sent as a single block, which is why the block's
    // size and the file's size are both 3. The hashes come from the same shared constants as the
    // test data.
    static const std::string blockUpload =
        std::string(R"({"blockinfos":[{"md5":")") + v1file::kAbcMd5 + R"(","sha1":")" + v1file::kAbcSha1 +
        R"(","size":3}],"groupid":"5","name":"abc.bin","parentid":"0","size":3})";
    static const std::vector<SyncRow> rows = {
        {"requestUnivUploadSync sends checkname and both flags as booleans",
         [](DoviFileApi& api) {
             // The size and checkname are left unset here, yet the expected body carries "size":0
             // and "checkname":false: unset fields are sent with their defaults rather than
             // dropped.
             UnivUploadRequest request;
             request.parentid = "";
             request.store = "bigtq7_tq7";
             request.name = "up.docx";
             request.sha1 = "ab12";
             request.check_exist = true;
             return show(api.requestUnivUploadSync(kSession, request));
         },
         "POST", "/api/files/upload/univ_request",
         R"({"check_exist":true,"checkname":false,"name":"up.docx","parentid":"","sha1":"ab12","size":0,)"
         R"("store":"bigtq7_tq7"})",
         true,
         R"({"uploadinfo":{"store":"tq7","put_auth":{"upload_url":"https://tq7.example.test/b/ab12"}}})",
         R"(store=tq7 exist=0 fname= info={"put_auth":{"upload_url":"https://tq7.example.test/b/ab12"},"store":"tq7"})"},
        {"requestTq7BlockSync without a part number",
         [](DoviFileApi& api) {
             // The trailing empty string and the zero leave no key behind; the body holds only
             // objectkey, stage and uploadid.
             return show(api.requestTq7BlockSync(kSession, "ab12", "complete", "u-1", "", 0));
         },
         "POST", "/api/files/upload/tq7_block", R"({"objectkey":"ab12","stage":"complete","uploadid":"u-1"})",
         true,
         R"({"object_key":"ab12","uploadinfo":{"url":"https://tq7.example.test/b/ab12?uploadId=u-1",)"
         R"("authorization":"a-1","content_type":"text/plain"}})",
         "ab12 https://tq7.example.test/b/ab12?uploadId=u-1 a-1 text/plain"},
        {"requestBlockUploadSync",
         [](DoviFileApi& api) {
             // The answer has no store id, so the shown text starts with an empty "stoid=", while
             // its one node URL and one block are counted and listed.
             return show(api.requestBlockUploadSync(kSession, "5", "0", 3, "abc.bin", abcHashes()));
         },
         "POST", "/api/files/upload/request", blockUpload, true,
         R"({"file_meta":"fm-1","secure_key":"00ff","node_urls":["https://rv.example.test"],)"
         R"("block_metas":[{"block_meta":"bm-0","is_existed":0}]})",
         "stoid= meta=fm-1 key=00ff nodes=1 blocks=bm-0;"},
        {"commitRoamingFileSync goes over the host's own candidates",
         [](DoviFileApi& api) {
             // The single "cd" is sent twice, as hash and as sha1, and the empty fourth value adds
             // no key. This is the one row with addressList false, so it alone exercises
             // hostAttempts in the failure test.
             return show(api.commitRoamingFileSync(kSession, "44", {"notes.docx", "cd", "k-2", "", 7}));
         },
         "PUT", "/api/roamingfiles/44/commit",
         R"({"hash":"cd","key":"k-2","name":"notes.docx","sha1":"cd","size":7})", false, kFile,
         "41:plan.docx"},
        {"commitBlockedRoamingFileSync sends an empty storid but no empty secure guid",
         [](DoviFileApi& api) {
             // Both ids are set to empty on purpose, because the client treats them differently:
             // storid stays in the body as "" and the secure guid disappears.
             BlockedCommitInfo info;
             info.secure_guid = "";
             info.storid = "";
             info.name = "notes.docx";
             info.sha1 = "cd";
             info.store = "qn";
             info.size = 5;
             return show(api.commitBlockedRoamingFileSync(kSession, "44", info));
         },
         "PUT", "/api/roamingfiles/blocked/44",
         R"({"name":"notes.docx","sha1":"cd","size":5,"store":"qn","storid":""})", true, kFile,
         "41:plan.docx"},
        {"commitFileV3Sync with empty lists sends no arrays",
         [](DoviFileApi& api) { return v3Commit(api, {}, {}, {}, "", ""); }, "POST", "/api/v3/groups/5/files",
         R"({"name":"up.docx","parentid":"0","sha1":"ab","size":10,"store":"tq7","storeid":"s1"})", true,
         kFileV3, "41:plan.docx in 5/0"},
        {"commitFileV3Sync with labels and a parent path",
         [](DoviFileApi& api) {
             // Label ids travel as numbers and label names as strings. The file id and guid appear
             // as keys only because they are not empty here; the row before passes both empty and
             // expects neither.
             return v3Commit(api, {3, 4}, {"red"}, {"Docs", "2024"}, "41", "g-1");
         },
         "POST", "/api/v3/groups/5/files",
         R"({"fileid":"41","label_ids":[3,4],"label_names":["red"],"name":"up.docx","parent_path":["Docs","2024"],)"
         R"("parentid":"0","secure_guid":"g-1","sha1":"ab","size":10,"store":"tq7","storeid":"s1"})",
         true, kFileV3, "41:plan.docx in 5/0"},
        {"getUnivDownloadInfoSync without a store reads the answer with none",
         [](DoviFileApi& api) { return show(api.getUnivDownloadInfoSync(kSession, false, "", "41")); }, "GET",
         "/api/files/41/download?isblocks=0", "", true,
         R"({"fileinfo":{"url":"https://s3.example.test/41"}})", "store= url=https://s3.example.test/41"},
        {"getUnivHistoryDownloadInfoSync",
         [](DoviFileApi& api) {
             // The block flag is written as 1 here, while the V3 downloads write true or false.
             // The answer has blocks but no url, so the url is shown empty.
             return show(api.getUnivHistoryDownloadInfoSync(kSession, true, "bigtq7_tq7_qn_rv", "61"));
         },
         "GET", "/api/history/61/download?store=bigtq7_tq7_qn_rv&isblocks=1", "", true,
         R"({"fileinfo":{"store":"rv","blocks":[],"secure_key":"00ff","sha1":"ab"}})", "store=rv url="},
        {"getDownloadInfoV3Sync without a store",
         [](DoviFileApi& api) {
             // A null store leaves the parameter out of the query. The next row passes an empty
             // string instead and expects a bare "&store=" at the end, so the two must not be
             // merged.
             return show(api.getDownloadInfoV3Sync(kSession, "5", "41", false, nullptr));
         },
         "GET", "/api/v3/groups/5/files/41/download?isblocks=false", "", true,
         R"({"fileinfo":{"url":"https://tq7.example.test/41","sha1":"ab","store":"tq7"}})",
         "store=tq7 url=https://tq7.example.test/41 sha1=ab"},
        {"getDownloadInfoV3Sync with an empty store",
         [](DoviFileApi& api) { return show(api.getDownloadInfoV3Sync(kSession, "5", "41", true, "")); },
         "GET", "/api/v3/groups/5/files/41/download?isblocks=true&store=", "", true,
         R"({"fileinfo":{"url":"https://qn.example.test/41","sha1":"ab","store":"qn"}})",
         "store=qn url=https://qn.example.test/41 sha1=ab"},
        {"getHistoryDownloadInfoV3Sync",
         [](DoviFileApi& api) {
             // The arguments are file, group, history: 41 and 61 go into the path, while group 5
             // moves to the query.
             return show(api.getHistoryDownloadInfoV3Sync(kSession, "41", "5", "61", false, "s3"));
         },
         "GET", "/api/v3/files/41/histories/61/download?groupid=5&isblocks=false&store=s3", "", true,
         R"({"fileinfo":{"url":"https://s3.example.test/61","sha1":"cd","store":"s3"}})",
         "store=s3 url=https://s3.example.test/61 sha1=cd"},
    };
    return rows;
}

// Each call needs the same sequence: serve() to have a route, answerWith() to set the reply,
// restart() to clear the earlier call's traces, then the request. The network override, address
// lists and context are global state, which the destructor puts back.
class V1FileSyncTest : public ::testing::Test {
protected:
    V1FileSyncTest() {
        // Keeps the outcome independent of what the machine running the tests reports about its
        // network.
        setNetworkAliveOverride(kNetworkAliveYes);
        setHttpDnsEnabled(true);
        // The members are built before this body runs, so the deployment's address list is already
        // in place when the lists are reset.
        resetAddressLists();
        service_.addKeyPair(kSession.getKeyPair().getAccessId(), kSession.getKeyPair().getSecretKey());
        // The fixture's shared pointer keeps the context alive for as long as the test runs.
        NimbConfig::instance().setDoviContext(context_);
    }
    ~V1FileSyncTest() override {
        // Runs before context_ is destroyed, so the global configuration is not left pointing at
        // this test's servers.
        NimbConfig::instance().setDoviContext(std::weak_ptr<INimbDoviContext>());
        setNetworkAliveOverride(kNetworkAliveSystem);
        resetAddressLists();
    }

    static StandInService::Options everyAddress() {
        StandInService::Options options;
        // The first address is the deployment's document host and the other five are its address
        // list. The two lists must stay in step, or an attempt would go to an address where nobody
        // listens.
        options.addresses = {"127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5", "127.0.0.6"};
        return options;
    }

    // Routes the row's request to whatever answer() is at the time.
    void serve(const SyncRow& row) {
        const std::string target = row.target;
        // Routes are keyed by path alone: "/api/files/41/download?isblocks=0" becomes
        // "/api/files/41/download". Without a question mark find() returns npos and the whole
        // target is kept.
        const std::string path = target.substr(0, target.find('?'));
        // Rows may share a route, as the two commitFileV3Sync rows do, and the two
        // getDownloadInfoV3Sync rows that differ only in their query. The second one finds its key
        // in the set and adds nothing.
        if (!routed_.insert(std::string(row.method) + " " + path).second) {
            return;
        }
        // The handler reads answer_ when a request arrives instead of capturing a copy, which lets
        // one route serve every row and failure. The lock keeps that read apart from answerWith().
        service_.route(row.method, path, [this](const RecordedRequest&) {
            std::lock_guard<std::mutex> guard(lock_);
            return answer_;
        });
    }

    void answerWith(const StandInAnswer& answer) {
        std::lock_guard<std::mutex> guard(lock_);
        answer_ = answer;
    }

    // A fresh start for one call: no requests, and the address list in its first order.
    void restart() {
        // The tests count requests per call, so those of the previous row or failure must be gone
        // before the next one starts.
        service_.clearRequests();
        resetAddressLists();
    }

    TestDeployment deployment_{{{"tls/ca_bundle", TestCa::instance().caFile()},
                                {"hosts/document", "127.0.0.1"},
                                {"lists/addresses", "127.0.0.2,127.0.0.3,127.0.0.4,127.0.0.5,127.0.0.6"}}};
    StandInService service_{everyAddress()};
    // Reads service_.url() in its initialiser, so it has to stay declared after service_.
    std::shared_ptr<FixedDoviServers> context_ = std::make_shared<FixedDoviServers>(service_.url());
    std::mutex lock_;
    StandInAnswer answer_;
    std::set<std::string> routed_;
};

TEST_F(V1FileSyncTest, EachRequestIsSentAsTheServiceExpectsAndReturnsItsRecord) {
    for (const SyncRow& row : rows()) {
        SCOPED_TRACE(row.name);
        serve(row);
        answerWith(StandInAnswer::json(row.answer));
        restart();
        // A new client for each row, so that posts() holds this call's post and no earlier one.
        RecordingApi<DoviFileApi> api;
        std::string returned;
        EXPECT_EQ(failureOf([&] { returned = row.call(api); }), "no failure");
        EXPECT_EQ(returned, row.returned);

        // An ASSERT leaves the whole test, so the remaining rows are not run after it fails. It
        // guards lastRequest(), which needs a request to return.
        ASSERT_EQ(service_.requestCount(), 1u);
        const RecordedRequest request = service_.lastRequest();
        EXPECT_EQ(request.method, row.method);
        EXPECT_EQ(request.target, row.target);
        EXPECT_EQ(request.body, row.body);
        EXPECT_EQ(request.checkFailure, "") << "signed with the session's key pair";
        EXPECT_EQ(request.localAddress, "127.0.0.1") << "the host first";
        const std::vector<RecordedPost> posts = api.posts();
        ASSERT_EQ(posts.size(), 1u);
        EXPECT_EQ(posts.front().useIpList, row.addressList);
    }
}

// Every failure leaves as the kit's exception with the service's result text, which the file
// transfer's store and proxy fallbacks read; only a gateway's page is worth another address.
TEST_F(V1FileSyncTest, FailuresLeaveAsTheKitsExceptionsAfterTheirAttempts) {
    // The thrown text follows failureOf's layout. The last two cases differ in their code: JSON
    // that parses but lacks the record gives 0, and text that does not parse keeps the HTTP status
    // 200.
    const struct {
        const char* what;
        StandInAnswer answer;
        std::string thrown;
        // Attempts over the host's own candidates and over its address list.
        size_t hostAttempts;
        // Only the gateway's page is tried again: 3 requests for the host's candidates and 7 over
        // the list. The service has six addresses, so at least one of them is asked twice.
        size_t listAttempts;
    } failures[] = {
        {"a service error",
         StandInAnswer::json(R"({"result":"SpaceNotEnough","msg":"the space is full"})", 403),
         "NimbResultException 403 SpaceNotEnough: the space is full", 1, 1},
        {"a gateway's page", StandInAnswer::text(502, kGatewayPage, "text/html"),
         std::string("NimbHtmlException 502 : ") + kGatewayPage, 3, 7},
        {"an answer without the record", StandInAnswer::json("{}"), "NimbJsonException 0 : {}", 1, 1},
        {"an answer that is no JSON", StandInAnswer::text(200, "not json"),
         "NimbJsonException 200 : not json", 1, 1},
    };
    // Each row meets each failure. A method that accepts "{}" as a valid answer could not join the
    // table, since that case expects an exception from every row.
    for (const SyncRow& row : rows()) {
        SCOPED_TRACE(row.name);
        // One route per row is enough, because the inner loop changes only the answer that it
        // gives.
        serve(row);
        for (const auto& failure : failures) {
            SCOPED_TRACE(failure.what);
            answerWith(failure.answer);
            restart();
            DoviFileApi api;
            EXPECT_EQ(failureOf([&] { row.call(api); }), failure.thrown);
            EXPECT_EQ(service_.requestCount(), row.addressList ? failure.listAttempts : failure.hostAttempts);
        }
    }
}

}  // namespace
}  // namespace pellora::test
