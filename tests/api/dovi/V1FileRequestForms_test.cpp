// How the file client turns its arguments into requests: joined id lists, numeric tip ids, empty
// ids, optional values and flags, checked on requests that are built but never sent.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "api/dovi/DoviFileApi.h"
#include "core/transport/NimbException.h"
#include "support/RecordingApi.h"
#include "support/TestDeployment.h"
#include "transfer/FileBlockHashes.h"

namespace pellora {
namespace {

constexpr char kDovi[] = "https://dovi.pellora.test";

const Session kSession("a", "k", "sid", "u");

class V1FileFormsTest : public ::testing::Test {
protected:
    // "refused" when the call threw before building a request, else the request it built as
    // "METHOD path body" (the kit names DELETE "DEL"). A held synchronous request fails on its empty answer
    // after it was built; the request is what counts here.
    std::string run(const std::function<void(DoviFileApi&)>& call) {
        const size_t before = api_.posts().size();
        try {
            call(api_);
        } catch (const NimbException&) {
            if (api_.posts().size() == before) {
                return "refused";
            }
        }
        if (api_.posts().size() != before + 1) {
            return std::to_string(api_.posts().size() - before) + " requests";
        }
        const test::RecordedPost post = api_.lastPost();
        std::string url = post.url;
        if (url.rfind(kDovi, 0) == 0) {
            url = url.substr(std::string(kDovi).size());
        }
        return post.method + " " + url + (post.body.empty() ? "" : " " + post.body);
    }

    test::TestDeployment deployment_;
    test::RecordingApi<DoviFileApi> api_{test::RecordingApi<DoviFileApi>::Mode::kHold};
    std::weak_ptr<INimbCallbackVoid> done_;
    std::weak_ptr<INimbCallback<FileInfo>> file_;
    std::weak_ptr<INimbCallback<std::vector<FailInfo>>> failed_;
    std::weak_ptr<INimbCallback<TipsDelete>> tips_;
    std::weak_ptr<INimbCallback<Tq7BlockUploadInfo>> step_;
    std::weak_ptr<INimbCallback<RVUploadBlocksInfo>> plan_;
    std::weak_ptr<INimbCallback<UnivDownloadInfo>> download_;
};

// A joined list holding an id with "," would name further files.
TEST_F(V1FileFormsTest, AnIdHoldingTheListSeparatorIsRefused) {
    const struct {
        const char* what;
        std::function<void(DoviFileApi&, const std::vector<std::string>&)> call;
        const char* sent;  // for the ids 11 and 12
    } lists[] = {
        {"delete", [this](DoviFileApi& f, const auto& ids) { f.deleteFiles(kSession, "5", ids, failed_); },
         R"(POST /api/groups/5/files_delete_v2 {"fileids":"11,12"})"},
        {"move",
         [this](DoviFileApi& f, const auto& ids) { f.moveFiles(kSession, "5", ids, "6", "7", failed_); },
         R"(PUT /api/groups/5/files/move/6 {"fileids":"11,12","targetid":"7"})"},
        {"copy",
         [this](DoviFileApi& f, const auto& ids) { f.copyFiles(kSession, "5", "6", "7", ids, failed_); },
         R"(PUT /api/groups/5/files/copy_v2/6 {"fileids":"11,12","targetid":"7"})"},
        {"temporary roaming files",
         [this](DoviFileApi& f, const auto& ids) { f.moveTmpRoamingFiles(kSession, ids, "7", failed_); },
         R"(PUT /api/tmpgroups/roamingfiles/move {"fileids":"11,12","targetid":"7"})"},
    };
    for (const auto& list : lists) {
        SCOPED_TRACE(list.what);
        EXPECT_EQ(run([&](DoviFileApi& f) { list.call(f, {"11", "12"}); }), list.sent);
        for (const std::vector<std::string>& ids :
             {std::vector<std::string>{"11,12"}, {"11", "12,13"}, {","}, {"11", ",", "12"}}) {
            EXPECT_EQ(run([&](DoviFileApi& f) { list.call(f, ids); }), "refused") << ids.back();
        }
    }
}

TEST_F(V1FileFormsTest, ATipIdMustBeADecimalNumberOf64Bits) {
    const struct {
        const char* id;
        const char* sent;
    } ids[] = {
        {"42", "DEL /api/tips/files/42"},
        {"0042", "DEL /api/tips/files/42"},
        {"9223372036854775807", "DEL /api/tips/files/9223372036854775807"},
        {"abc", "refused"},
        {"12abc", "refused"},
        {" 42", "refused"},
        {"+42", "refused"},
        {"9223372036854775808", "refused"},
        {"", "refused"},
    };
    for (const auto& c : ids) {
        EXPECT_EQ(run([&](DoviFileApi& f) { f.deleteTips(kSession, c.id, tips_); }), c.sent) << c.id;
    }
}

// A change aimed at an empty id would reach the collection above it; a read whose path goes on
// after an empty id would take the next piece of the path for the id.
TEST_F(V1FileFormsTest, ChangesToAnEmptyIdAreRefusedBeforeAnythingIsSent) {
    const FileCommitInfo commit{"n", "ab", "k", "", 1};
    BlockedCommitInfo blocked;
    blocked.name = "n";
    const std::function<void(DoviFileApi&)> changes[] = {
        [&](DoviFileApi& f) { f.renameFile(kSession, "", "n", done_); },
        [&](DoviFileApi& f) { f.commitBlockedFile(kSession, "", "0", nullptr, blocked, file_); },
        [&](DoviFileApi& f) { f.commitBlockedRoamingFile(kSession, "", blocked, file_); },
        [&](DoviFileApi& f) { f.commitFile(kSession, "", "0", commit, file_); },
        [&](DoviFileApi& f) { f.commitRoamingFile(kSession, "", commit, file_); },
        [&](DoviFileApi& f) { f.createFile(kSession, "", "0", commit, file_); },
        [&](DoviFileApi& f) { f.deleteFiles(kSession, "", {"1"}, failed_); },
        [&](DoviFileApi& f) { f.moveFiles(kSession, "5", {"1"}, "", "7", failed_); },
        [&](DoviFileApi& f) { f.copyFiles(kSession, "", "6", "7", {"1"}, failed_); },
        [&](DoviFileApi& f) { f.commitRoamingFileSync(kSession, "", commit); },
        [&](DoviFileApi& f) { f.commitBlockedRoamingFileSync(kSession, "", blocked); },
        [&](DoviFileApi& f) {
            f.commitFileV3Sync(kSession, "", "0", "n", 1, "ab", nullptr, "", nullptr, "", {}, {}, {});
        },
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        EXPECT_EQ(run(changes[i]), "refused") << "change " << i;
    }
    EXPECT_EQ(run([&](DoviFileApi& f) {
                  f.getFileMetadata(kSession, "", std::weak_ptr<INimbCallback<FileInfo>>());
              }),
              "refused");
    EXPECT_EQ(run([&](DoviFileApi& f) { f.getUnivDownloadInfoSync(kSession, true, "s3", ""); }), "refused");
    // Where the id ends the path, a read of an empty id reads the collection.
    EXPECT_EQ(run([&](DoviFileApi& f) {
                  f.listFiles(kSession, "", "", nullptr, nullptr, "", "",
                              std::weak_ptr<INimbCallback<std::vector<FileInfo>>>());
              }),
              "GET /api/files");
}

TEST_F(V1FileFormsTest, OptionalValuesAndFlagsFollowOneRule) {
    const long long zero = 0;
    BlockedCommitInfo withoutFileMeta;
    withoutFileMeta.file_meta = "";
    withoutFileMeta.name = "n";
    BlockedFileCreateInfo bare;
    bare.name = "n";
    UnivUploadRequest upload;
    upload.groupid = "5";
    upload.store = "qn";
    upload.type = "docx";
    upload.checkname = true;
    const struct {
        const char* what;
        std::function<void(DoviFileApi&)> call;
        const char* sent;
    } cases[] = {
        {"the synchronous upload request sends checkname",
         [&](DoviFileApi& f) { f.requestUnivUploadSync(kSession, upload); },
         R"(POST /api/files/upload/univ_request {"check_exist":false,"checkname":true,"groupid":"5","size":0,)"
         R"("store":"qn","type":"docx"})"},
        {"a negative part number is left out",
         [&](DoviFileApi& f) { f.requestTq7Block(kSession, "k", "abort", "u", "", -1, step_); },
         R"(POST /api/files/upload/tq7_block {"objectkey":"k","stage":"abort","uploadid":"u"})"},
        {"part number 1 is sent",
         [&](DoviFileApi& f) { f.requestTq7BlockSync(kSession, "k", "uploading", "u", "", 1); },
         R"(POST /api/files/upload/tq7_block {"objectkey":"k","part_number":1,"stage":"uploading","uploadid":"u"})"},
        {"a holder without hashes sends an empty block list",
         [&](DoviFileApi& f) { f.requestBlockUpload(kSession, "", "", 0, "", FileBlockHashes(), plan_); },
         R"(POST /api/files/upload/request {"blockinfos":[],"size":0})"},
        {"the synchronous block request does the same",
         [&](DoviFileApi& f) { f.requestBlockUploadSync(kSession, "", "", 0, "", FileBlockHashes()); },
         R"(POST /api/files/upload/request {"blockinfos":[],"size":0})"},
        {"a null file id and an empty file meta",
         [&](DoviFileApi& f) { f.commitBlockedFile(kSession, "5", "", nullptr, withoutFileMeta, file_); },
         R"(POST /api/groups/5/files_blocked {"file_meta":"","name":"n","size":0})"},
        {"a new blocked roaming file with nothing optional",
         [&](DoviFileApi& f) { f.createBlockedRoamingFile(kSession, bare, file_); },
         R"(POST /api/roamingfiles/blocked {"name":"n","size":0})"},
        {"the store is encoded in a V1 download",
         [&](DoviFileApi& f) { f.getUnivDownloadInfo(kSession, true, "a b&c", "41", download_); },
         "GET /api/files/41/download?store=a%20b%26c&isblocks=1"},
        {"and in a V3 download",
         [&](DoviFileApi& f) { f.getHistoryDownloadInfoV3Sync(kSession, "41", "g 5", "61", true, "a&b"); },
         "GET /api/v3/files/41/histories/61/download?groupid=g%205&isblocks=true&store=a%26b"},
        {"a negative size is no size",
         [&](DoviFileApi& f) {
             f.getUploadPermission(kSession, "", "", -1, "",
                                   std::weak_ptr<INimbCallback<FileUploadPermission>>());
         },
         "GET /api/files/upload/permission"},
        {"offset 0 is an offset",
         [&](DoviFileApi& f) {
             f.listFiles(kSession, "40", "", &zero, nullptr, "", "",
                         std::weak_ptr<INimbCallback<std::vector<FileInfo>>>());
         },
         "GET /api/files/40?offset=0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.call), c.sent) << c.what;
    }
}

TEST_F(V1FileFormsTest, BothBlockUploadOperationsSendOneRequest) {
    FileBlockHashes none;
    for (const auto& [group, parent, name] :
         {std::tuple<const char*, const char*, const char*>{"5", "0", "a"},
          {"", "", ""},
          {"g/1", "p 2", "n&m"}}) {
        const long long size = 12;
        const std::string block = run(
            [&](DoviFileApi& f) { f.requestBlockUpload(kSession, group, parent, size, name, none, plan_); });
        EXPECT_EQ(
            run([&](DoviFileApi& f) { f.requestRVUpload(kSession, group, parent, size, name, none, plan_); }),
            block);
        EXPECT_EQ(api_.lastPost().useIpList, api_.posts().front().useIpList);
    }
}

}  // namespace
}  // namespace pellora
