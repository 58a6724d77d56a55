// The document clients as a host program reaches them: the kit loaded with dlopen by its absolute
// path, a session from a sign-in through the loaded library, the document and drive servers'
// stand-ins checking every request's session signature.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QTemporaryDir>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "pellora/INimbModule.h"
#include "support/AccountStandIn.h"
#include "support/DoviFileStandIn.h"
#include "support/DoviStandIn.h"
#include "support/DoviV1StandIn.h"
#include "support/KitHost.h"
#include "support/PeerProcess.h"
#include "support/ShapeTable.h"
#include "support/StandInService.h"
#include "support/SuiteStart.h"
#include "support/TestCa.h"

namespace {

using pellora::Session;
using pellora::test::Delivery;
using pellora::test::RecordedRequest;
using pellora::test::Recorder;
using pellora::test::StandInService;

constexpr char kAccessId[] = "ZG92aS1lMmUtYWNjZXNzLWlk";
constexpr char kSecretKey[] = "4cfb11752277f19511f025c8b40582b177c51015";
constexpr char kAccount[] = "bo@pellora.test";
constexpr char kPassword[] = "tq7 staple battery";
// Given to the account below and expected back where a server names the signed-in user, in the
// roaming record and in the roaming switch path.
constexpr char kUserId[] = "10002";

// T has to be written out at each call: it cannot be deduced from a lambda, because a lambda is
// not yet a std::function when the template arguments are worked out.
template <typename T>
std::shared_ptr<Recorder<T>> recorder(Delivery& delivery, std::function<std::string(const T&)> describe) {
    return std::make_shared<Recorder<T>>(delivery, std::move(describe));
}

std::shared_ptr<pellora::test::VoidRecorder> done(Delivery& delivery) {
    return pellora::test::voidRecorder(delivery);
}

// The stand-ins and the loaded kit, once per test process.
class DoviEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() { start_.run(startPeers); }

    // Throws what did not start; every test then fails on it.
    static void startPeers() {
        // Done before any service or the kit starts, so that requests to the local services do not
        // go through a proxy.
        pellora::test::clearProxyEnvironment();
        folder_ = new QTemporaryDir();
        accountService_ = new StandInService();
        StandInService::Options drive;
        // The drive service gets an address of its own, different from the document service's,
        // since deployment.ini names the hosts by address.
        drive.addresses = {"127.0.0.2"};
        documents_ = new StandInService();
        drive_ = new StandInService(drive);
        accounts_ = new pellora::test::AccountStandIn(*accountService_, kAccessId, kSecretKey);
        accounts_->addAccount({kAccount, kPassword, kUserId, "Bo", "13900000000"});
        dovi_ = new pellora::test::DoviStandIn(*documents_, *drive_, *accounts_);
        doviV1_ = new pellora::test::DoviV1StandIn(*documents_, *dovi_);
        // After the V1 routes: its "GET /api/files/*" would take "/api/files/search".
        files_ = new pellora::test::DoviFileStandIn(*dovi_, *documents_);

        const std::string deployment = folder_->filePath("deployment.ini").toStdString();
        // The ofstream is a temporary that ends with this statement, so the file is written and
        // closed before the library is loaded.
        std::ofstream(deployment) << "[hosts]\naccount=127.0.0.1\ndocument=127.0.0.1\ndrive=127.0.0.2"
                                  << "\n[account]\naccess_id=" << kAccessId << "\nsecret_key=" << kSecretKey
                                  << "\n[tls]\nca_bundle=" << pellora::test::TestCa::instance().caFile()
                                  << "\n";
        // Set before the library is loaded, so that the kit finds the path whenever it first looks
        // for it. The file itself lies in folder_, which must outlast the kit.
        setenv("PELLORA_DEPLOYMENT", deployment.c_str(), 1);

        kit_ = new pellora::test::KitHost(PELLORA_LIBRARY_PATH);
        module_ = kit_->module();
        // KitHost reports a failed load as a null module with the reason in failure(); throwing
        // here keeps the steps below from using it.
        if (module_ == nullptr) {
            throw std::runtime_error("the kit did not load: " + kit_->failure());
        }
        pellora::INimbConfig* config = kit_->start(folder_->filePath("work").toStdString());
        config->setLogLevel(0);
        config->setInfoCollectEnabled(false);
        kit_->setServers(accountService_->url(), documents_->url(), drive_->url());
        // A real sign-in through the library yields the key pair that the document and drive
        // servers accept. It is given twenty seconds, and an outcome other than signed in ends the
        // start.
        const pellora::test::KitSignin signin = kit_->signIn(kAccount, kPassword, std::chrono::seconds(20));
        if (signin.outcome != "signed in") {
            throw std::runtime_error("the sign-in through the kit ended with: " + signin.outcome);
        }
        // Copied, since signin is a local; the tests share this one session.
        session_ = new Session(signin.session);
    }

    static void TearDownTestSuite() {
        // The kit goes first, while the services it talks to still exist. After a start that
        // stopped halfway the remaining pointers are null, and deleting those does nothing.
        delete kit_;
        delete session_;
        // The services stop before the stand-ins that their handlers call.
        delete documents_;
        delete drive_;
        delete accountService_;
        // Reverse order of creation: each goes before the ones it was built from.
        delete files_;
        delete doviV1_;
        delete dovi_;
        delete accounts_;
        delete folder_;
    }

    // The requests the document and drive servers received, as "METHOD path".
    static std::vector<std::string> received() {
        std::vector<std::string> lines;
        // Lists the document server's requests before the drive server's, whatever the order of
        // arrival, and leaves out those of the account server.
        for (const StandInService* service : {documents_, drive_}) {
            for (const RecordedRequest& request : service->requests()) {
                lines.push_back((service == drive_ ? "drive " : "") + request.method + " " + request.path());
            }
        }
        return lines;
    }

    void SetUp() override {
        // When the start failed, this ASSERT in SetUp keeps gtest from running the test body,
        // which would otherwise use null pointers.
        ASSERT_TRUE(start_.started());
        documents_->clearRequests();
        drive_->clearRequests();
    }

    // These members are static because SetUpTestSuite runs before any fixture object exists; raw
    // pointers leave the order of destruction to TearDownTestSuite.
    inline static pellora::test::SuiteStart start_;
    static QTemporaryDir* folder_;
    static StandInService* accountService_;
    static StandInService* documents_;
    static StandInService* drive_;
    static pellora::test::AccountStandIn* accounts_;
    static pellora::test::DoviStandIn* dovi_;
    static pellora::test::DoviFileStandIn* files_;
    static pellora::test::DoviV1StandIn* doviV1_;
    static pellora::test::KitHost* kit_;
    static pellora::INimbModule* module_;
    static Session* session_;
};

QTemporaryDir* DoviEndToEnd::folder_ = nullptr;
StandInService* DoviEndToEnd::accountService_ = nullptr;
StandInService* DoviEndToEnd::documents_ = nullptr;
StandInService* DoviEndToEnd::drive_ = nullptr;
pellora::test::AccountStandIn* DoviEndToEnd::accounts_ = nullptr;
pellora::test::DoviStandIn* DoviEndToEnd::dovi_ = nullptr;
pellora::test::DoviFileStandIn* DoviEndToEnd::files_ = nullptr;
pellora::test::DoviV1StandIn* DoviEndToEnd::doviV1_ = nullptr;
pellora::test::KitHost* DoviEndToEnd::kit_ = nullptr;
pellora::INimbModule* DoviEndToEnd::module_ = nullptr;
Session* DoviEndToEnd::session_ = nullptr;

// Each row makes one call through a client of the facade and names the one request the servers
// must have received and the text the callback must have delivered. The rows run in order, and the
// services keep their state between them.
TEST_F(DoviEndToEnd, TheDocumentFacadeHandsOutEveryV3ClientAndEachReachesTheService) {
    std::unique_ptr<pellora::INimbDovi> dovi = module_->createDovi();
    ASSERT_NE(dovi, nullptr);
    pellora::IDoviV3CorpApi* corp = dovi->getV3CorpApi();
    pellora::IDoviV3FileApi* file = dovi->getV3FileApi();
    pellora::IDoviV3FileLabelsApi* labels = dovi->getV3FileLabelsApi();
    pellora::IDoviV3GroupApi* group = dovi->getV3GroupApi();
    pellora::IDoviV3HistoryApi* history = dovi->getV3HistoryApi();
    pellora::IDoviV3LinksApi* links = dovi->getV3LinksApi();
    pellora::IDoviV3ReadMemoApi* readMemo = dovi->getV3ReadMemoApi();
    pellora::IDoviV3RecycleApi* recycle = dovi->getV3RecycleApi();
    pellora::IDoviV3RoamingApi* roaming = dovi->getV3RoamingApi();
    pellora::IDoviV3SearchApi* search = dovi->getV3SearchApi();
    // Plain addresses are enough for the null checks and let ten different interface types share
    // one list.
    const std::vector<const void*> clients = {corp,  file,     labels,  group,   history,
                                              links, readMemo, recycle, roaming, search};
    for (const void* client : clients) {
        ASSERT_NE(client, nullptr);
    }
    // Asking again must give the same client, not a new one.
    EXPECT_EQ(dovi->getV3FileApi(), file);
    EXPECT_EQ(dovi->getV3LinksApi(), links);

    const Session& s = *session_;
    const std::string user = kUserId;
    const struct {
        const char* what;
        // The lambdas capture the locals above by reference and are called only inside this test.
        std::function<std::shared_ptr<void>(Delivery&)> call;
        const char* received;
        std::string delivered;
    } calls[] = {
        {"corporation members",
         [&](Delivery& d) {
             auto c = recorder<std::vector<pellora::CorpMemberInfo>>(d, [](const auto& members) {
                 // Calling at(0) throws on an empty list instead of reading past its end. The id
                 // goes in as the text 9 and comes back as a number.
                 return members.at(0).nickname + " of " + std::to_string(members.at(0).corpid);
             });
             corp->getCorpMembers(s, "9", c);
             return c;
         },
         "GET /api/v3/mine/corp/9/member", "Ann of 9"},
        {"user search on the drive server",
         [&](Delivery& d) {
             auto c = recorder<std::vector<pellora::SearchUserInfo>>(
                 d, [](const auto& users) { return users.at(0).name; });
             search->searchUsers(s, "bo", 0, 10, c);
             return c;
         },
         "drive GET /api/v3/search/users", "Ann bo"},
        {"a reading position stored",
         [&](Delivery& d) {
             // The time comes from the server and cannot be predicted, so only its sign is
             // compared.
             auto c =
                 recorder<long long>(d, [](long long mtime) { return mtime > 0 ? "stored" : "not stored"; });
             // The next row reads this position back, so the two must stay in this order. The
             // pageindex sent inside data is delivered as a field of its own, 7 in both.
             readMemo->setReadMemory(s, "42", R"({"type":"docx","device":"pc","data":{"pageindex":7}})", c);
             return c;
         },
         "PUT /api/v3/profiles", "stored"},
        {"and read back",
         [&](Delivery& d) {
             auto c = recorder<pellora::ReadMemoryInfo>(d, [](const pellora::ReadMemoryInfo& m) {
                 return m.fileid + " " + m.type + " " + m.device + " page " + std::to_string(m.pageindex);
             });
             readMemo->getReadMemory(s, "42", c);
             return c;
         },
         "GET /api/v3/profiles", "42 docx pc page 7"},
        {"histories on the drive server",
         [&](Delivery& d) {
             // Histories of file 42 are asked from the drive server, while the label of the same
             // file goes to the document server.
             auto c = recorder<std::vector<pellora::FileHistoryInfo>>(
                 d, [](const auto& histories) { return histories.at(0).id + "@" + histories.at(0).fileid; });
             history->getHistories(s, "42", "5", nullptr, nullptr, c);
             return c;
         },
         "drive GET /api/v3/files/42/histories", "61@42"},
        {"a label",
         [&](Delivery& d) {
             auto c = done(d);
             labels->addLabel(s, "42", "7", "5", c);
             return c;
         },
         "PUT /api/v3/files/42/labels/7", "done"},
        {"a new document over the address list",
         [&](Delivery& d) {
             auto c = recorder<pellora::FileInfoV3>(d, [](const pellora::FileInfoV3& f) {
                 return f.fname + " in " + f.groupid + "/" + f.parentid;
             });
             // The empty parent id comes back as parent 0 in the delivered record.
             file->newEmptyFile(s, "5", "", "plan.docx", c);
             return c;
         },
         "POST /api/v3/groups/5/files/new_empty", "plan.docx in 5/0"},
        {"groups without the temporary ones",
         [&](Delivery& d) {
             auto c = recorder<std::vector<pellora::GroupInfoV3>>(d, [](const auto& groups) {
                 std::string names;
                 // Joined in the order received, so the comparison covers which groups come and in
                 // what order.
                 for (const auto& g : groups) {
                     names += g.name + ";";
                 }
                 return names;
             });
             group->getGroups(s, false, true, false, false, c);
             return c;
         },
         "GET /api/v3/groups", "Team;Mine;"},
        {"roaming records",
         [&](Delivery& d) {
             auto c = recorder<std::vector<pellora::RoamingInfoV3>>(
                 d, [](const auto& records) { return records.at(0).name + " by " + records.at(0).userid; });
             roaming->getRoamings(s, nullptr, nullptr, nullptr, nullptr, nullptr, c);
             return c;
         },
         "GET /api/v3/roaming", "notes.docx by " + user},
        {"a link's public information, unsigned",
         [&](Delivery& d) {
             auto c = recorder<pellora::Link>(
                 d, [](const pellora::Link& l) { return l.link.sid + " " + l.fname; });
             // The one call here without a session, and the reason for the minus one in the count
             // below.
             links->getPublicInfo("sid-a1", c);
             return c;
         },
         "GET /api/v3/links/sid-a1/public_info", "sid-a1 shared.docx"},
        {"a group's recycle bin",
         [&](Delivery& d) {
             auto c = recorder<std::vector<pellora::RecoveryInfo>>(
                 d, [](const auto& files) { return files.at(0).fileid + "@" + files.at(0).groupid; });
             recycle->getGroupRecycles(s, "5", nullptr, nullptr, c);
             return c;
         },
         "GET /api/v3/groups/5/recycles", "47@5"},
    };
    // The counter runs on from test to test, so the check below works with the difference.
    const int accepted = dovi_->acceptedRequests();
    for (const auto& call : calls) {
        SCOPED_TRACE(call.what);
        documents_->clearRequests();
        drive_->clearRequests();
        Delivery delivery;
        // Holds the callback until the answer has been delivered; the row's lambda gives up its
        // own pointer when it returns.
        const std::shared_ptr<void> keep = call.call(delivery);
        EXPECT_EQ(delivery.wait(), call.delivered);
        // Comparing the whole list rather than searching it also fails on a second request or on
        // one to the wrong server.
        EXPECT_EQ(received(), std::vector<std::string>{call.received});
    }
    // Eleven rows with one unsigned among them make ten accepted requests.
    EXPECT_EQ(dovi_->acceptedRequests(), accepted + static_cast<int>(std::size(calls)) - 1)
        << "every signed request carried the session's signature";
    // Compared with zero and not with a starting value, so a test that provokes refusals belongs
    // after this one, as the last test in the file does.
    EXPECT_EQ(dovi_->refusedRequests(), 0);
}

// Works as the V3 test above, but each call here is signed and some expected paths are built from
// the session, hence the std::string in received.
TEST_F(DoviEndToEnd, TheDocumentFacadeHandsOutEveryV1ClientAndEachReachesTheService) {
    std::unique_ptr<pellora::INimbDovi> dovi = module_->createDovi();
    ASSERT_NE(dovi, nullptr);
    pellora::IDoviDeviceApi* devices = dovi->getDeviceApi();
    pellora::IDoviFolderApi* folders = dovi->getFolderApi();
    pellora::IDoviGroupApi* groups = dovi->getGroupApi();
    pellora::IDoviLightlinkApi* links = dovi->getLightlinkApi();
    pellora::IDoviLoginApi* login = dovi->getLoginApi();
    pellora::IDoviMessageApi* messages = dovi->getMessageApi();
    pellora::IDoviNoteApi* notes = dovi->getNoteApi();
    pellora::IDoviOpversionApi* opversions = dovi->getOpversionApi();
    pellora::IDoviRemarkApi* remarks = dovi->getRemarkApi();
    pellora::IDoviRoamingApi* roamings = dovi->getRoamingApi();
    pellora::IDoviSearchApi* search = dovi->getSearchApi();
    pellora::IDoviUserInfoApi* users = dovi->getUserInfoApi();
    pellora::IDoviUserResourceApi* resources = dovi->getUserResourceApi();
    for (const void* client :
         std::vector<const void*>{devices, folders, groups, links, login, messages, notes, opversions,
                                  remarks, roamings, search, users, resources}) {
        ASSERT_NE(client, nullptr);
    }
    EXPECT_EQ(dovi->getGroupApi(), groups);
    EXPECT_NE(dovi->getFileApi(), nullptr);

    const Session& s = *session_;
    const std::string user = kUserId;
    pellora::FileSearchRequest plan;
    plan.searchname = "plan";
    // Both extensions go out in one search request, and the answer brings one file for each,
    // plan.docx and plan.pdf.
    plan.exts = {"docx", "pdf"};
    const struct {
        const char* what;
        std::function<std::shared_ptr<void>(Delivery&)> call;
        std::string received;
        std::string delivered;
    } calls[] = {
        {"devices",
         [&](Delivery& d) {
             auto c = recorder<std::vector<pellora::DeviceInfo>>(
                 d, [](const auto& all) { return all.at(0).device_id + " " + all.at(0).name; });
             devices->getDevices(s, c);
             return c;
         },
         "GET /api/devices", "device-1 desk"},
        {"a folder",
         [&](Delivery& d) {
             auto c = recorder<pellora::FileInfo>(
                 d, [](const pellora::FileInfo& f) { return f.fname + " in " + f.groupid + "/" + f.parent; });
             folders->createFolder(s, "5", "0", "Drafts", c);
             return c;
         },
         "POST /api/groups/5/folders", "Drafts in 5/0"},
        {"a group's cards",
         [&](Delivery& d) {
             auto c = recorder<std::vector<pellora::CardInfo>>(
                 d, [](const auto& cards) { return cards.at(0).id + "@" + cards.at(0).groupid; });
             groups->getGroupCards(s, "5", "", 0, 50, c);
             return c;
         },
         "GET /api/groups/5/cards", "c-1@5"},
        {"a light link opened with its access code",
         [&](Delivery& d) {
             auto c = done(d);
             links->getLinkWithChkcode(s, "l-1", pellora::test::DoviV1StandIn::kLinkChkcode, c);
             return c;
         },
         "GET /api/links/l-1", "done"},
        {"a light link with a wrong access code",
         [&](Delivery& d) {
             auto c = done(d);
             // A refused call is delivered as failed, then the status, the result name and the
             // message.
             links->getLinkWithChkcode(s, "l-1", "guess", c);
             return c;
         },
         "GET /api/links/l-1", "failed 403 lightlinkPasswordError wrong access code"},
        {"a web page of this session",
         [&](Delivery& d) {
             auto c = recorder<std::string>(d, [](const std::string& url) { return url; });
             // The session id is part of the path and is put into the expected line unescaped, so
             // this holds for ids without characters that need escaping.
             login->getRedirectUrl(s, "https://back.example.test/", c);
             return c;
         },
         "POST /api/users/redirect/" + s.getJovSid(),
         "https://web.example.test/enter?to=https://back.example.test/"},
        {"received messages",
         [&](Delivery& d) {
             auto c = recorder<std::vector<pellora::MessageInfo>>(
                 d, [](const auto& all) { return all.at(0).id + " " + all.at(0).mtype; });
             messages->getReceivedMessages(s, "", "", nullptr, c);
             return c;
         },
         "GET /api/messages/received", "m-1 remark"},
        {"a note",
         [&](Delivery& d) {
             auto c = recorder<pellora::NoteInfo>(
                 d, [](const pellora::NoteInfo& n) { return n.title + " in " + n.groupid; });
             notes->createNote(s, "5", "Minutes", "text", c);
             return c;
         },
         "POST /api/notes", "Minutes in 5"},
        {"the highest version",
         [&](Delivery& d) {
             auto c = recorder<long long>(d, [](long long v) { return std::to_string(v); });
             opversions->getMaxOpversion(s, c);
             return c;
         },
         "GET /api/roaminginfos/max_opversion", "42"},
        {"a remark",
         [&](Delivery& d) {
             auto c = recorder<pellora::RemarkInfo>(
                 d, [](const pellora::RemarkInfo& r) { return r.content + " on " + r.cardid; });
             remarks->createRemark(s, "c-1", "", "nice", c);
             return c;
         },
         "POST /api/remarks", "nice on c-1"},
        {"the session's own roaming switch",
         [&](Delivery& d) {
             auto c = done(d);
             // No user id is passed: the client takes it from the session for the path.
             roamings->setRoamingSwitch(s, true, c);
             return c;
         },
         "PUT /api/users/" + user + "/roamingswitch", "done"},
        {"a file search of two extensions",
         [&](Delivery& d) {
             auto c = recorder<std::vector<pellora::FileInfo>>(d, [](const auto& found) {
                 std::string names;
                 for (const auto& f : found) {
                     names += f.fname + ";";
                 }
                 return names;
             });
             search->searchFiles(s, plan, c);
             return c;
         },
         "GET /api/files/search", "plan.docx;plan.pdf;"},
        {"users by joined ids",
         [&](Delivery& d) {
             auto c = recorder<std::vector<pellora::DoviUserInfo>>(d, [](const auto& all) {
                 std::string names;
                 for (const auto& u : all) {
                     names += u.nickname + ";";
                 }
                 return names;
             });
             // Two ids make one POST, not two requests, and the names are joined in the order of
             // the answer.
             users->getUsers(s, {"31", "32"}, c);
             return c;
         },
         "POST /api/users", "user 31;user 32;"},
        {"a resource named by type and id",
         [&](Delivery& d) {
             auto c = recorder<pellora::ResourceInfo>(
                 d, [](const pellora::ResourceInfo& r) { return r.type + "/" + r.id; });
             // Type and id form one path segment: the slash that joins them is escaped as %2f, so
             // doc and 12 arrive as doc%2f12 rather than as two segments.
             resources->getResource(s, "doc", "12", c);
             return c;
         },
         "GET /api/user_resources/doc%2f12", "doc/12"},
    };
    const int accepted = dovi_->acceptedRequests();
    for (const auto& call : calls) {
        SCOPED_TRACE(call.what);
        documents_->clearRequests();
        drive_->clearRequests();
        Delivery delivery;
        const std::shared_ptr<void> keep = call.call(delivery);
        EXPECT_EQ(delivery.wait(), call.delivered);
        EXPECT_EQ(received(), std::vector<std::string>{call.received});
    }
    // No row is unsigned, so all fourteen count. The wrong access code counts too: its signature
    // was accepted, only the code was refused.
    EXPECT_EQ(dovi_->acceptedRequests(), accepted + static_cast<int>(std::size(calls)))
        << "every request carried the session's signature";
    EXPECT_EQ(dovi_->refusedRequests(), 0);
}

// The rows about file 44 depend on each other: the commit names store, object key and hash, the
// download reads them back, and the rename comes after both. Keep the commit ahead of the download
// when adding rows.
TEST_F(DoviEndToEnd, TheFileClientUploadsCommitsAndFindsFilesThroughTheFacade) {
    std::unique_ptr<pellora::INimbDovi> dovi = module_->createDovi();
    pellora::IDoviFileApi* file = dovi->getFileApi();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(dovi->getFileApi(), file);

    const Session& s = *session_;
    // Used for the upload request, the commit and the expected download, so the download row shows
    // that the hash given at the commit was kept.
    const std::string objectSha1 = "0beec7b5ea3f0fdbc95d0dd47f3c5bc275da8a33";
    const struct {
        const char* what;
        std::function<std::shared_ptr<void>(Delivery&)> call;
        const char* received;
        std::string delivered;
    } calls[] = {
        {"an upload authorisation for the S3-style store",
         [&](Delivery& d) {
             auto c = recorder<pellora::UnivUploadAuthInfo>(d, [](const pellora::UnivUploadAuthInfo& u) {
                 // The store name goes with the part that is read: s3 with getS3UploadAuthInfo
                 // here, qn with getQiNiuDownloadInfo in the download row below. The object key in
                 // this answer is the file's hash.
                 return u.store + " " + u.getS3UploadAuthInfo().accesskey + " " + u.getS3UploadAuthInfo().key;
             });
             pellora::UnivUploadRequest request;
             request.store = "s3";
             request.name = "notes.docx";
             request.sha1 = objectSha1;
             request.size = 3;
             request.check_exist = true;
             file->requestUnivUpload(s, request, c);
             return c;
         },
         "POST /api/files/upload/univ_request", "s3 " + files_->stores().s3AccessKey + " " + objectSha1},
        {"the commit of a roaming file uploaded through QiNiu",
         [&](Delivery& d) {
             auto c = recorder<pellora::FileInfo>(
                 d, [](const pellora::FileInfo& f) { return f.fileid + " " + f.fname + " " + f.store; });
             pellora::BlockedCommitInfo info;
             info.name = "notes.docx";
             info.sha1 = objectSha1;
             info.store = "qn";
             // Comes back as the last part of the download address, which is the server's base
             // plus this key.
             info.object_key = "qn-object";
             info.size = 3;
             file->commitBlockedRoamingFile(s, "44", info, c);
             return c;
         },
         "PUT /api/roamingfiles/blocked/44", "44 notes.docx qn"},
        {"and where to download it",
         [&](Delivery& d) {
             auto c = recorder<pellora::UnivDownloadInfo>(d, [](const pellora::UnivDownloadInfo& u) {
                 return u.store + " " + u.getQiNiuDownloadInfo().url + " " + u.getQiNiuDownloadInfo().sha1;
             });
             file->getUnivDownloadInfo(s, true, "bigtq7_tq7_qn_rv", "44", c);
             return c;
         },
         "GET /api/files/44/download", "qn " + files_->stores().qiniuUrl + "/qn-object " + objectSha1},
        {"a delete of two files, one unknown",
         [&](Delivery& d) {
             // The list holds only the files that could not be deleted: 11 must be absent from it,
             // and x9 is reported with its reason. A partial failure like this is still delivered
             // as a success.
             auto c = recorder<std::vector<pellora::FailInfo>>(d, [](const auto& failed) {
                 std::string ids;
                 for (const auto& f : failed) {
                     ids += f.fileid + " " + f.result + ";";
                 }
                 return ids;
             });
             file->deleteFiles(s, "5", {"11", "x9"}, c);
             return c;
         },
         "POST /api/groups/5/files_delete_v2", "x9 fileNotExists;"},
        {"a rename",
         [&](Delivery& d) {
             auto c = done(d);
             file->renameFile(s, "44", "renamed.docx", c);
             return c;
         },
         "PUT /api/files/44/rename", "done"},
        {"a preview",
         [&](Delivery& d) {
             auto c = recorder<std::string>(d, [](const std::string& url) { return url; });
             file->getPreviewUrl(s, "44", "", c);
             return c;
         },
         "GET /api/files/preview", "https://preview.example.test/44"},
        {"a tip deleted by its number",
         [&](Delivery& d) {
             auto c = recorder<pellora::TipsDelete>(
                 d, [](const pellora::TipsDelete& t) { return std::to_string(t.affected_rows); });
             // The id is sent as a number, so the text 0042 loses its leading zeros and the path
             // ends in 42.
             file->deleteTips(s, "0042", c);
             return c;
         },
         "DELETE /api/tips/files/42", "1"},
    };
    const int accepted = dovi_->acceptedRequests();
    for (const auto& call : calls) {
        SCOPED_TRACE(call.what);
        documents_->clearRequests();
        drive_->clearRequests();
        Delivery delivery;
        const std::shared_ptr<void> keep = call.call(delivery);
        EXPECT_EQ(delivery.wait(), call.delivered);
        EXPECT_EQ(received(), std::vector<std::string>{call.received});
    }
    // All seven rows are signed, the delete with an unknown file included.
    EXPECT_EQ(dovi_->acceptedRequests(), accepted + static_cast<int>(std::size(calls)));
    EXPECT_EQ(dovi_->refusedRequests(), 0);

    // A joined id list that would name a further file does not leave the host.
    documents_->clearRequests();
    Delivery refused;
    auto callback = recorder<std::vector<pellora::FailInfo>>(refused, [](const auto&) { return "answered"; });
    // The throw comes on the calling thread, in place of a request, so there is no answer to wait
    // for and the request count can be read at once.
    EXPECT_THROW(file->deleteFiles(s, "5", {"11,12"}, callback), std::exception);
    EXPECT_EQ(documents_->requestCount(), 0u);
}

// Two ways for a signature to fail, told apart by the error: an access id the service does not
// know gives InvalidSession, a known one with the wrong secret gives SignatureMismatch.
TEST_F(DoviEndToEnd, RequestsOfASessionTheServiceDidNotIssueAreRefused) {
    std::unique_ptr<pellora::INimbDovi> dovi = module_->createDovi();
    // Of its four values only the user id is a known one.
    const Session forged("not-issued-access-id", "guessed-secret", "sid-x", kUserId);
    Delivery delivery;
    auto callback =
        recorder<pellora::CreateInfo>(delivery, [](const pellora::CreateInfo&) { return "answered"; });
    dovi->getV3LinksApi()->getCreateInfo(forged, callback);
    EXPECT_EQ(delivery.wait(), "failed 401 InvalidSession the request is not signed by a live session");

    // A session the service issued, with its secret replaced: the signature no longer matches.
    const Session tampered(session_->getKeyPair().getAccessId(), "guessed-secret", session_->getJovSid(),
                           kUserId);
    Delivery second;
    auto again = recorder<pellora::CreateInfo>(second, [](const pellora::CreateInfo&) { return "answered"; });
    // Reaches the signature check with a real access id, sid and user id, so the secret alone
    // decides.
    dovi->getV3LinksApi()->getCreateInfo(tampered, again);
    EXPECT_EQ(second.wait(), "failed 401 SignatureMismatch signature does not match");
}

}  // namespace
