// How the document clients turn their arguments into requests: ids sent as numbers, optional
// values, flags and the refusals, checked on requests that are built but never sent.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "api/dovi/DoviV3FileApi.h"
#include "api/dovi/DoviV3FileLabelsApi.h"
#include "api/dovi/DoviV3GroupApi.h"
#include "api/dovi/DoviV3HistoryApi.h"
#include "api/dovi/DoviV3LinksApi.h"
#include "api/dovi/DoviV3RecycleApi.h"
#include "api/dovi/DoviV3RoamingApi.h"
#include "api/dovi/DoviV3SearchApi.h"
#include "core/transport/NimbException.h"
#include "support/RecordingApi.h"
#include "support/TestDeployment.h"

namespace pellora {
namespace {

using test::RecordingApi;

// outcome() strips these two prefixes from a url, and the last test expects them in full. An
// address of the deployment that differs from both would stay in front of the path and make the
// comparisons fail.
constexpr char kDovi[] = "https://dovi.pellora.test";
constexpr char kDrive[] = "https://drive.pellora.test";

// One constant session serves all calls. outcome() looks at method, url and body only, so anything
// else a request may take from the session is outside these tests.
const Session kSession("a", "k", "sid", "u");

// Adds just a default constructor that chooses the holding mode, so that Clients can declare its
// members without initializers.
template <typename Api>
struct Held : RecordingApi<Api> {
    // The base depends on the template parameter, so its members are not found by unqualified
    // lookup, and Mode has to be written with the full base name.
    Held() : RecordingApi<Api>(RecordingApi<Api>::Mode::kHold) {}
};

// All clients with held requests.
struct Clients {
    // posts() lists the clients in this same order. A client added here has to be added there too,
    // or its requests would go uncounted and a call to it would read as "0 requests".
    Held<DoviV3FileApi> file;
    Held<DoviV3FileLabelsApi> labels;
    Held<DoviV3GroupApi> group;
    Held<DoviV3HistoryApi> history;
    Held<DoviV3LinksApi> links;
    Held<DoviV3RecycleApi> recycle;
    Held<DoviV3RoamingApi> roaming;
    Held<DoviV3SearchApi> search;

    // The static overload counts a snapshot taken earlier, this one the present state. outcome()
    // needs both to tell whether a refused call had already produced a request.
    size_t count() const { return count(posts()); }
    static size_t count(const std::vector<std::vector<test::RecordedPost>>& posts) {
        size_t total = 0;
        for (const auto& some : posts) {
            total += some.size();
        }
        return total;
    }
    // Each client's requests so far.
    std::vector<std::vector<test::RecordedPost>> posts() const {
        // Returns copies, so a list taken before a call does not grow with it. The place of each
        // client must be the same in two calls, because outcome() compares them by index.
        return {file.posts(),  labels.posts(),  group.posts(),   history.posts(),
                links.posts(), recycle.posts(), roaming.posts(), search.posts()};
    }
};

// What a call did: "refused", or the request it built as "METHOD url body".
std::string outcome(Clients& clients, const std::function<void(Clients&)>& call) {
    // The clients keep their requests from earlier calls, so the new ones can only be found by
    // comparing with the state before this call.
    const auto before = clients.posts();
    try {
        call(clients);
    } catch (const NimbException&) {
        // A refusal counts only if the total stayed the same. A client that threw halfway through,
        // after building a request, gives a different text and fails the comparison. Exceptions of
        // other types are not caught and end the test.
        return clients.count() == Clients::count(before) ? "refused" : "refused after a request left";
    }
    const auto after = clients.posts();
    std::vector<test::RecordedPost> added;
    for (size_t i = 0; i < after.size(); ++i) {
        // Skips as many requests as the client had before. If it held 3 and now holds 4, only the
        // fourth is added. The cast gives the iterator arithmetic a signed offset.
        added.insert(added.end(), after[i].begin() + static_cast<long>(before[i].size()), after[i].end());
    }
    // A call has to build exactly one request. None or several come back as text, such as "0
    // requests", so a mismatch shows up readably in the failed comparison and front() is never
    // called on an empty list.
    if (added.size() != 1) {
        return std::to_string(added.size()) + " requests";
    }
    std::string url = added.front().url;
    for (const std::string server : {kDovi, kDrive}) {
        // rfind with position 0 can match only at the start, so this is a prefix test. Dropping
        // the server keeps the expected texts short, but it also means that a request to the wrong
        // server looks right here. The last test covers that.
        if (url.rfind(server, 0) == 0) {
            url = url.substr(server.size());
        }
    }
    // The blank before the body is left out along with an empty body, so an expected text that
    // ends with the path also states that no body was built.
    return added.front().method + " " + url + (added.front().body.empty() ? "" : " " + added.front().body);
}

// googletest builds a new fixture for each test, so requests do not carry over from one test to
// the next. Within a test the clients are shared by all calls of run().
class DoviRequestFormsTest : public ::testing::Test {
protected:
    std::string run(const std::function<void(Clients&)>& call) { return outcome(clients_, call); }

    // Declared before the clients, so it exists when they are constructed and is destroyed after
    // them.
    test::TestDeployment deployment_;
    Clients clients_;
    // These four stay empty throughout. They only give the calls a callback of the right type, and
    // since the requests are held, no answer has to reach them.
    std::weak_ptr<INimbCallbackVoid> done_;
    std::weak_ptr<INimbCallback<FileInfoV3>> file_;
    std::weak_ptr<INimbCallback<BatchResultV3>> batch_;
    std::weak_ptr<INimbCallback<std::string>> text_;
};

// Every way an id reaches the service as a number, with the texts a caller may pass: the number
// goes out only for a decimal integer of 64 bits; an empty text means the root only for a parent.
TEST_F(DoviRequestFormsTest, IdsSentAsNumbersMustBeDecimalIntegersOf64Bits) {
    struct Form {
        const char* what;
        std::function<void(Clients&, const std::string&)> call;
        // The request for the id 12, with {} where the number goes.
        const char* sent;
        // What an empty id does: "refused" or the request.
        const char* empty;
    };
    // Twelve ways in, each with one argument left open. The first two name a parent, where empty
    // text becomes 0. In the other ten an empty id is refused, because no group, file or user
    // could be meant by it.
    const Form forms[] = {
        {"parent of a new document",
         [this](Clients& c, const std::string& id) { c.file.newEmptyFile(kSession, "5", id, "n", file_); },
         R"(POST /api/v3/groups/5/files/new_empty {"name":"n","parentid":{}})",
         R"(POST /api/v3/groups/5/files/new_empty {"name":"n","parentid":0})"},
        {"target parent of a copy",
         [this](Clients& c, const std::string& id) {
             // The call takes the target parent before the target group, while the body lists the
             // group first. Fixed values 6 and 7 beside the open one make an exchange of the two
             // visible.
             c.file.copyFiles(kSession, "5", {"1"}, id, "6", batch_);
         },
         R"(POST /api/v3/groups/5/files/batch/copy {"fileids":[1],"target_groupid":6,"target_parentid":{}})",
         R"(POST /api/v3/groups/5/files/batch/copy {"fileids":[1],"target_groupid":6,"target_parentid":0})"},
        {"target group of a copy",
         [this](Clients& c, const std::string& id) {
             c.file.copyFiles(kSession, "5", {"1"}, "7", id, batch_);
         },
         R"(POST /api/v3/groups/5/files/batch/copy {"fileids":[1],"target_groupid":{},"target_parentid":7})",
         "refused"},
        {"target group of a move",
         [this](Clients& c, const std::string& id) {
             // Here the id is passed as a C string, so it could also be null. The form covers
             // empty text, which is refused and not taken for a value left out.
             c.file.moveFiles(kSession, "5", {"1"}, "7", id.c_str(), batch_);
         },
         R"(POST /api/v3/groups/5/files/batch/move {"fileids":[1],"target_groupid":{},"target_parentid":7})",
         "refused"},
        {"file of a batch",
         [this](Clients& c, const std::string& id) {
             // A good id stands next to the varying one: a single bad id must refuse the whole
             // batch, not shrink it to [1].
             c.file.deleteFiles(kSession, "5", {"1", id}, batch_);
         },
         R"(POST /api/v3/groups/5/files/batch/delete {"fileids":[1,{}]})", "refused"},
        {"group of a preview",
         [this](Clients& c, const std::string& id) {
             // Empty text and null differ for this argument. Empty text is refused, while null, in
             // the test of optional values below, leaves groupid out of the url.
             c.file.getPreviewUrl(kSession, "41", id.c_str(), false, text_);
         },
         "GET /api/v3/files/41/preview?groupid={}", "refused"},
        {"group of a label",
         [this](Clients& c, const std::string& id) { c.labels.addLabel(kSession, "41", "lb", id, done_); },
         R"(PUT /api/v3/files/41/labels/lb {"groupid":{}})", "refused"},
        {"file of a label batch",
         [this](Clients& c, const std::string& id) {
             c.labels.removeLabelBatch(kSession, "lb", {id}, done_);
         },
         R"(POST /api/v3/files/labels/lb/batch/delete {"fileids":[{}]})", "refused"},
        {"group of root permissions",
         [](Clients& c, const std::string& id) {
             c.group.getRootPermissions(kSession, {id},
                                        std::weak_ptr<INimbCallback<std::vector<Permission>>>());
         },
         R"(POST /api/v3/groups/root_permission {"groupids":[{}]})", "refused"},
        {"new group member",
         [](Clients& c, const std::string& id) {
             c.group.addMembers(kSession, "5", {id}, nullptr,
                                std::weak_ptr<INimbCallback<std::vector<GroupUserInfoV3>>>());
         },
         R"(POST /api/v3/groups/5/members {"userids":[{}]})", "refused"},
        {"roaming file",
         [this](Clients& c, const std::string& id) { c.roaming.destroyRoamings(kSession, {id}, done_); },
         R"(POST /api/v3/roaming/batch/destory {"fileids":[{}]})", "refused"},
        {"recycled file",
         [this](Clients& c, const std::string& id) { c.recycle.recoverFiles(kSession, {id}, done_); },
         R"(POST /api/v3/recycles/batch/recover {"fileids":[{}]})", "refused"},
    };
    // The table marks where a plain strtoll would be too lenient: it skips the blank in " 12",
    // accepts "+12" and stops at the letters in "12abc". "007" goes out as 7, so the parsed value
    // is written and not the text. 9223372036854775807 must arrive digit for digit, which a detour
    // through a double would not allow.
    const struct {
        const char* id;
        const char* number;  // nullptr: refused
    } ids[] = {
        {"12", "12"},
        {"007", "7"},
        {"9223372036854775807", "9223372036854775807"},
        {"-3", "-3"},
        {"x7", nullptr},
        {"12abc", nullptr},
        {"9223372036854775808", nullptr},  // 2^63
        {"-9223372036854775809", nullptr},
        {" 12", nullptr},
        {"+12", nullptr},
        {"1.5", nullptr},
    };
    for (const Form& form : forms) {
        // Names the form in each failure of the inner loop, as the ids alone would not tell which
        // of the twelve it was.
        SCOPED_TRACE(form.what);
        for (const auto& id : ids) {
            std::string expected = "refused";
            if (id.number != nullptr) {
                expected = form.sent;
                // Replaces the first "{}", the only one in each template, since the outer braces
                // are never adjacent. For "007" the file batch [1,{}] becomes [1,7].
                expected.replace(expected.find("{}"), 2, id.number);
            }
            EXPECT_EQ(run([&](Clients& c) { form.call(c, id.id); }), expected) << "id '" << id.id << "'";
        }
        // Kept out of the table because the expected result of an empty id depends on the form,
        // not on the id.
        EXPECT_EQ(run([&](Clients& c) { form.call(c, ""); }), form.empty) << "empty id";
    }
}

// Ids that the service takes as text or that only decide a member keep their meaning.
TEST_F(DoviRequestFormsTest, IdsSentAsTextAreNotConverted) {
    // newEmptyFile refuses "x7" as a parent. createFolder sends it unchanged and in quotes, so the
    // two must not share one conversion.
    EXPECT_EQ(run([this](Clients& c) { c.file.createFolder(kSession, "5", "x7", "F", file_); }),
              R"(POST /api/v3/groups/5/files {"name":"F","parentid":"x7"})");
    // An empty parent drops the member altogether here, instead of sending 0 as newEmptyFile does.
    EXPECT_EQ(run([this](Clients& c) { c.file.createFolder(kSession, "5", "", "F", file_); }),
              R"(POST /api/v3/groups/5/files {"name":"F"})");
    EXPECT_EQ(run([](Clients& c) {
                  // The same ids take two forms: percent-encoded in the path, with lowercase hex
                  // digits, and unchanged in the body. Without the encoding the slash in "h/1"
                  // would split the path into one segment more.
                  c.history.recoverHistory(kSession, "4 2", "", "h/1",
                                           std::weak_ptr<INimbCallback<FileHistoryInfo>>());
              }),
              R"(POST /api/v3/files/4%202/histories/h%2f1/recover {"fileid":"4 2","historyid":"h/1"})");
    // The group id only decides whether the account goes along: "0" and "x" read as 0, "12" does not.
    const struct {
        const char* group;
        const char* body;
    } roles[] = {{"0", R"({"account":"a@x.test","role":"admin"})"},
                 {"x", R"({"account":"a@x.test","role":"admin"})"},
                 {"12", R"({"role":"admin"})"}};
    for (const auto& r : roles) {
        EXPECT_EQ(run([&](Clients& c) {
                      // The account is passed in all three cases. For group "12" it is left out of
                      // the body without an error, and "x" is accepted here although the number
                      // forms above refuse it.
                      c.group.setMemberRole(kSession, r.group, "31", "admin", "a@x.test", done_);
                  }),
                  std::string("PUT /api/v3/groups/") + r.group + "/members/31 " + r.body);
    }
    // Group "0" would let the account go along, but null leaves nothing to send and the empty role
    // is dropped too, so no body remains.
    EXPECT_EQ(run([this](Clients& c) { c.group.setMemberRole(kSession, "0", "31", "", nullptr, done_); }),
              "PUT /api/v3/groups/0/members/31");
}

// A change aimed at an empty id would reach the collection above it, and so would a read of an
// empty id after another one.
TEST_F(DoviRequestFormsTest, ChangesToAnEmptyIdAreRefusedBeforeAnythingIsSent) {
    // In each call just one id is empty and the others are usable, so the refusal can only come
    // from that one. setMemberRole shows the limit of the leniency above: "x" as a group is let
    // through, an empty group is not.
    const std::function<void(Clients&)> changes[] = {
        [this](Clients& c) { c.file.renameFile(kSession, "5", "", "n", file_); },
        [this](Clients& c) { c.file.newEmptyFile(kSession, "", "0", "n", file_); },
        [this](Clients& c) { c.group.deleteGroup(kSession, "", done_); },
        [this](Clients& c) { c.group.removeMember(kSession, "5", "", done_); },
        [this](Clients& c) { c.group.setMemberRole(kSession, "", "31", "admin", "a", done_); },
        [this](Clients& c) { c.links.deleteLink(kSession, "", done_); },
        [this](Clients& c) { c.links.setLinkMemberPermission(kSession, "sid", "", "read", done_); },
        [this](Clients& c) { c.links.removeLinkMember(kSession, "", "31", done_); },
        [this](Clients& c) { c.labels.removeLabel(kSession, "41", "", "5", done_); },
        [this](Clients& c) { c.roaming.deleteRoaming(kSession, "", done_); },
        [this](Clients& c) { c.recycle.deleteRecycledFile(kSession, "", done_); },
        [this](Clients& c) { c.recycle.clearGroupRecycle(kSession, "", done_); },
    };
    for (const auto& change : changes) {
        // The plain "refused" also proves that no request was built, since outcome() uses a longer
        // text otherwise.
        EXPECT_EQ(run(change), "refused");
    }
    // With an empty file id the path would end in /groups/5/files/, which names the list and not
    // an entry in it.
    EXPECT_EQ(run([this](Clients& c) { c.file.getFile(kSession, "5", "", file_); }), "refused")
        << "would read the group's files as one file";
}

TEST_F(DoviRequestFormsTest, OptionalValuesFollowOneRule) {
    // Its address stands for a number that is given and happens to be zero, as opposed to a null
    // pointer, which means not given. The empty list below plays the same part for the parent
    // path.
    const long long zero = 0;
    const std::vector<std::string> none;
    using Groups = std::weak_ptr<INimbCallback<std::vector<GroupInfoV3>>>;
    using Links = std::weak_ptr<INimbCallback<Link>>;
    // The rule behind the table: a null pointer leaves the value out, while a pointer to zero or
    // to empty text sends it. Plain numbers have no such state and go out even as 0. For flags and
    // empty strings passed by value the outcome depends on the operation, so the cases spell it
    // out.
    const struct {
        const char* what;
        std::function<void(Clients&)> call;
        const char* sent;
    } cases[] = {
        {"histories without numbers and group",
         [](Clients& c) {
             c.history.getHistories(kSession, "42", "", nullptr, nullptr,
                                    std::weak_ptr<INimbCallback<std::vector<FileHistoryInfo>>>());
         },
         "GET /api/v3/files/42/histories"},
        {"file search sends numbers and flags always",
         [](Clients& c) {
             // A default query carries three flags and two numbers that are sent with their
             // default values. The group flags further down behave differently and vanish from the
             // url when false.
             c.search.searchFiles(kSession, SearchFilesQueryV3(),
                                  std::weak_ptr<INimbCallback<SearchFilesResult>>());
         },
         "GET /api/v3/search/files?offset=0&count=0&nameonly=false&include_file=false&include_folder=false"},
        {"preview without group and flag",
         [this](Clients& c) { c.file.getPreviewUrl(kSession, "41", nullptr, false, text_); },
         "GET /api/v3/files/41/preview"},
        {"preview of a recycled file",
         [this](Clients& c) { c.file.getPreviewUrl(kSession, "41", nullptr, true, text_); },
         "GET /api/v3/files/41/preview?recycle=true"},
        {"download without store",
         [](Clients& c) {
             c.file.getDownloadInfo(kSession, "5", "41", false, nullptr,
                                    std::weak_ptr<INimbCallback<DownloadInfo>>());
         },
         "GET /api/v3/groups/5/files/41/download?isblocks=false"},
        {"download with an empty store",
         [](Clients& c) {
             // Compare with the case above: null gives no store at all, "" gives "store=" with
             // nothing behind it.
             c.file.getDownloadInfo(kSession, "5", "41", true, "",
                                    std::weak_ptr<INimbCallback<DownloadInfo>>());
         },
         "GET /api/v3/groups/5/files/41/download?isblocks=true&store="},
        {"commit without optional members",
         [this](Clients& c) {
             // The six null arguments drop six members. The size of 0 and the parent stay, and the
             // empty last argument drops secure_guid, which the next case sends as "g". That next
             // case gives the same six as empty values, and all of them appear in the body.
             c.file.commitFile(kSession, "5", "0", nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
                               "", file_);
         },
         R"(POST /api/v3/groups/5/files {"parentid":"0","size":0})"},
        {"commit with an empty parent path",
         [&](Clients& c) { c.file.commitFile(kSession, "5", "0", "", 1, "", &none, "", "", "", "g", file_); },
         R"(POST /api/v3/groups/5/files {"fileid":"","name":"","parent_path":[],"parentid":"0",)"
         R"("secure_guid":"g",)"
         R"("sha1":"","size":1,"store":"","storeid":""})"},
        {"groups with no flag",
         [](Clients& c) { c.group.getGroups(kSession, false, false, false, false, Groups()); },
         "GET /api/v3/groups"},
        {"groups ignoring temporary ones",
         [](Clients& c) { c.group.getGroups(kSession, false, true, false, false, Groups()); },
         "GET /api/v3/groups?ignore=tmp"},
        {"groups ignoring the special one",
         [](Clients& c) { c.group.getGroups(kSession, false, false, true, false, Groups()); },
         "GET /api/v3/groups?ignore=special"},
        {"group without recent members",
         [](Clients& c) {
             c.group.getGroup(kSession, "5", false, std::weak_ptr<INimbCallback<GroupInfoV3>>());
         },
         "GET /api/v3/groups/5"},
        {"group files with nothing optional",
         [](Clients& c) {
             c.group.getGroupFiles(kSession, "5", "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   std::weak_ptr<INimbCallback<std::vector<FileInfoV3>>>());
         },
         "GET /api/v3/groups/5/files"},
        {"group files encode their texts",
         [&](Clients& c) {
             // One call mixes the states: offset points to zero and is sent, the next number is
             // null and missing, order is empty and sent. A blank, an ampersand and a comma are
             // encoded, while the equals sign in "x=1" stays as it is.
             c.group.getGroupFiles(kSession, "5", "p q", &zero, nullptr, "m&n", "", "a,b", "x=1",
                                   std::weak_ptr<INimbCallback<std::vector<FileInfoV3>>>());
         },
         "GET /api/v3/groups/5/files?parentid=p%20q&offset=0&orderby=m%26n&order=&exts=a%2cb&filter=x=1"},
        {"members without a role",
         [](Clients& c) {
             // An empty list of users still goes out as [], and only the null role is missing.
             c.group.addMembers(kSession, "5", {}, nullptr,
                                std::weak_ptr<INimbCallback<std::vector<GroupUserInfoV3>>>());
         },
         R"(POST /api/v3/groups/5/members {"userids":[]})"},
        {"roamings with nothing optional",
         [](Clients& c) {
             c.roaming.getRoamings(kSession, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   std::weak_ptr<INimbCallback<std::vector<RoamingInfoV3>>>());
         },
         "GET /api/v3/roaming"},
        {"links without a filter",
         [](Clients& c) {
             c.links.getLinks(kSession, 0, 20, "", std::weak_ptr<INimbCallback<std::vector<Link>>>());
         },
         "GET /api/v3/links?offset=0&count=20"},
        {"link with a null access code",
         [](Clients& c) { c.links.getLinkWithChkcode(kSession, "s1", false, nullptr, Links()); },
         "GET /api/v3/links/s1"},
        {"link with an empty access code",
         [](Clients& c) { c.links.getLinkWithChkcode(kSession, "s1", true, "", Links()); },
         "GET /api/v3/links/s1?include=members&chkcode="},
        {"new link with both flags cleared",
         [](Clients& c) { c.links.createLink(kSession, "45", false, false, Links()); },
         R"(POST /api/v3/links {"fileid":"45","reset":false})"},
        {"link update with nothing given",
         [](Clients& c) { c.links.updateLink(kSession, "s1", nullptr, nullptr, nullptr, nullptr, Links()); },
         "PUT /api/v3/links/s1"},
        {"access code left out",
         [](Clients& c) {
             // With the single optional value null, the request has no body at all, not even an
             // empty object.
             c.links.updateChkcode(kSession, "s1", nullptr, std::weak_ptr<INimbCallback<ChkCodeInfo>>());
         },
         "PUT /api/v3/links/s1/chkcode"},
        {"link members with empty lists",
         [](Clients& c) {
             // The two arguments after the list differ: "" is sent as an empty chkcode, while
             // nullptr drops its member.
             c.links.addLinkMembers(kSession, "s1", {}, "", nullptr,
                                    std::weak_ptr<INimbCallback<std::vector<Member>>>());
         },
         R"(POST /api/v3/links/s1/members {"chkcode":"","userids":[]})"},
        {"recycles with one number",
         [&](Clients& c) {
             // The first number is null and the second points to zero, so the query has to start
             // with count. The question mark must go before whichever value comes first.
             c.recycle.getRecycles(kSession, nullptr, &zero,
                                   std::weak_ptr<INimbCallback<std::vector<RecoveryInfo>>>());
         },
         "GET /api/v3/recycles?count=0"},
        {"search users with an empty text",
         [](Clients& c) {
             // Negative numbers pass through unchanged, and the empty search text is dropped
             // rather than sent as an empty value.
             c.search.searchUsers(kSession, "", -1, 0,
                                  std::weak_ptr<INimbCallback<std::vector<SearchUserInfo>>>());
         },
         "GET /api/v3/search/users?from=-1&size=0"},
    };
    for (const auto& c : cases) {
        // The order of the cases does not matter, because each run looks only at the requests its
        // own call added.
        EXPECT_EQ(run(c.call), c.sent) << c.what;
    }
}

// The preview exists to deliver an address: an answer without one is a failure, not an empty text.
TEST_F(DoviRequestFormsTest, PreviewAnswersWithoutAnAddressFail) {
    // Writes down which of the two ends was reached and with what. If neither is called, got stays
    // empty and matches no expected text.
    struct Texts : INimbCallback<std::string> {
        bool isCanceled() override { return false; }
        void onSuccessed(const std::string& value) override { got = "url " + value; }
        void onFailed(int code, const std::string& result, const std::string& message) override {
            // An empty result leaves two blanks in a row, which is why the expected failures read
            // "failed 200  {".
            got = "failed " + std::to_string(code) + " " + result + " " + message;
        }
        std::string got;
    };
    // A number counts as an address and is delivered as its text, "12". Empty text, null and a
    // missing member all fail with code 200 and the answer itself as the message, so the caller
    // can see what came back.
    const struct {
        const char* answer;
        const char* delivered;
    } cases[] = {
        {R"({"preview_url":"https://p.example.test/1"})", "url https://p.example.test/1"},
        {R"({"preview_url":12})", "url 12"},
        {R"({"preview_url":""})", R"(failed 200  {"preview_url":""})"},
        {R"({"preview_url":null})", R"(failed 200  {"preview_url":null})"},
        {R"({"url":"https://p.example.test/1"})", R"(failed 200  {"url":"https://p.example.test/1"})"},
    };
    for (const auto& c : cases) {
        // The call takes a weak_ptr, so this shared_ptr has to live until the answer is delivered.
        // A temporary passed directly would have expired by then.
        auto callback = std::make_shared<Texts>();
        clients_.file.getPreviewUrl(kSession, "41", nullptr, false, callback);
        JsonQtDocument answer;
        // ASSERT, because without a parsed document there is no meaningful root to hand to the
        // listener.
        ASSERT_TRUE(answer.parse(c.answer));
        // The request was held, so the test plays the service: it takes the waiting listener and
        // passes it the parsed root, while answer is still in scope.
        clients_.file.takeListener()->onSuccessed(answer.root());
        EXPECT_EQ(callback->got, c.delivered) << c.answer;
    }
}

// History and search talk to the drive server, every other client to the document server.
TEST_F(DoviRequestFormsTest, HistoryAndSearchUseTheDriveServer) {
    // Uses its own clients and lastPost() instead of run(), since outcome() removes the server
    // that matters here.
    Held<DoviV3HistoryApi> history;
    Held<DoviV3SearchApi> search;
    Held<DoviV3FileApi> file;
    history.getHistories(kSession, "42", "", nullptr, nullptr,
                         std::weak_ptr<INimbCallback<std::vector<FileHistoryInfo>>>());
    search.switchFileSearch(kSession, std::weak_ptr<INimbCallback<SearchSwitchInfo>>());
    // The path contains "histories" as well, yet the request belongs to the document server: the
    // client class decides, not the path.
    file.getHistoryDownloadInfo(kSession, "42", "", "61", false, nullptr,
                                std::weak_ptr<INimbCallback<DownloadInfo>>());
    EXPECT_EQ(history.lastPost().url, std::string(kDrive) + "/api/v3/files/42/histories");
    EXPECT_EQ(search.lastPost().url, std::string(kDrive) + "/api/v3/search/files/switch");
    EXPECT_EQ(file.lastPost().url,
              std::string(kDovi) + "/api/v3/files/42/histories/61/download?isblocks=false");
}

}  // namespace
}  // namespace pellora
