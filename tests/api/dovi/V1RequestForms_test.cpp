// How the V1 document clients turn their arguments into requests and answers into results: optional
// values, flags, joined lists and the refusals, checked on requests that are built but never sent.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "api/dovi/DoviDeviceApi.h"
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
#include "core/transport/NimbException.h"
#include "support/RecordingApi.h"
#include "support/TestDeployment.h"

namespace pellora {
namespace {

constexpr char kDovi[] = "https://dovi.pellora.test";

const Session kSession("a", "k", "sid", "u");

template <typename Api>
struct Held : test::RecordingApi<Api> {
    Held() : test::RecordingApi<Api>(test::RecordingApi<Api>::Mode::kHold) {}
};

// Every V1 client with held requests.
struct Clients {
    Held<DoviDeviceApi> devices;
    Held<DoviFolderApi> folders;
    Held<DoviGroupApi> groups;
    Held<DoviLightlinkApi> links;
    Held<DoviLoginApi> login;
    Held<DoviMessageApi> messages;
    Held<DoviNoteApi> notes;
    Held<DoviOpversionApi> opversions;
    Held<DoviRemarkApi> remarks;
    Held<DoviRoamingApi> roamings;
    Held<DoviSearchApi> search;
    Held<DoviUserInfoApi> users;
    Held<DoviUserResourceApi> resources;

    // Each client's requests so far.
    std::vector<std::vector<test::RecordedPost>> posts() const {
        return {devices.posts(),  folders.posts(), groups.posts(),     links.posts(),   login.posts(),
                messages.posts(), notes.posts(),   opversions.posts(), remarks.posts(), roamings.posts(),
                search.posts(),   users.posts(),   resources.posts()};
    }
};

// A callback of any result kind that notes what reached it as one line.
template <typename T>
struct Noted : INimbCallback<T> {
    bool isCanceled() override { return false; }
    void onSuccessed(const T& value) override { got = "ok " + describe(value); }
    void onFailed(int code, const std::string& result, const std::string& message) override {
        got = "failed " + std::to_string(code) + " " + result + " " + message;
    }
    static std::string describe(const std::string& text) { return text; }
    static std::string describe(long long number) { return std::to_string(number); }
    // In the order of their ids: the JSON layer picks the order of an object's members.
    static std::string describe(const std::vector<DeviceInfo>& devices) {
        std::vector<std::string> lines;
        for (const DeviceInfo& d : devices) {
            lines.push_back(d.device_id + "=" + d.name + ";");
        }
        std::sort(lines.begin(), lines.end());
        std::string text;
        for (const std::string& line : lines) {
            text += line;
        }
        return text;
    }
    std::string got;
};

class V1RequestFormsTest : public ::testing::Test {
protected:
    // What a call did: "refused", or the request it built as "METHOD url body".
    std::string run(const std::function<void(Clients&)>& call) {
        const auto before = clients_.posts();
        const auto count = [](const std::vector<std::vector<test::RecordedPost>>& posts) {
            size_t total = 0;
            for (const auto& some : posts) {
                total += some.size();
            }
            return total;
        };
        try {
            call(clients_);
        } catch (const NimbException&) {
            return count(clients_.posts()) == count(before) ? "refused" : "refused after a request left";
        }
        const auto after = clients_.posts();
        std::vector<test::RecordedPost> added;
        for (size_t i = 0; i < after.size(); ++i) {
            added.insert(added.end(), after[i].begin() + static_cast<long>(before[i].size()), after[i].end());
        }
        if (added.size() != 1) {
            return std::to_string(added.size()) + " requests";
        }
        const test::RecordedPost& post = added.front();
        std::string url = post.url;
        if (url.rfind(kDovi, 0) == 0) {
            url = url.substr(std::string(kDovi).size());
        }
        return post.method + " " + url + (post.body.empty() ? "" : " " + post.body);
    }

    // What the callback of the client's last held request receives for the answer.
    template <typename T, typename Api>
    std::string deliver(Held<Api>& api, const std::shared_ptr<Noted<T>>& callback,
                        const std::string& answer) {
        JsonQtDocument document;
        if (!document.parse(answer)) {
            return "unparsable answer";
        }
        api.takeListener()->onSuccessed(document.root());
        return callback->got;
    }

    test::TestDeployment deployment_;
    Clients clients_;
    std::weak_ptr<INimbCallbackVoid> done_;
    std::weak_ptr<INimbCallback<std::string>> text_;
    std::weak_ptr<INimbCallback<LightlinkInfo>> link_;
    std::weak_ptr<INimbCallback<RoamingInfo>> roaming_;
    std::weak_ptr<INimbCallback<FileInfo>> file_;
};

TEST_F(V1RequestFormsTest, OptionalValuesFollowOneRule) {
    const long long zero = 0;
    const long long fortyTwo = 42;
    using Files = std::weak_ptr<INimbCallback<std::vector<FileInfo>>>;
    using Roamings = std::weak_ptr<INimbCallback<std::vector<RoamingInfo>>>;
    using Lists = std::weak_ptr<INimbCallback<RoamingListInfo>>;
    using Links = std::weak_ptr<INimbCallback<std::vector<LightlinkInfo>>>;
    RawRoamingQuery sinceOnly;
    sinceOnly.since_opversion = &fortyTwo;
    LightlinkQuery offsetZero;
    offsetZero.offset = &zero;
    RoamingCreateInfo emptyTexts;
    emptyTexts.fileid = "";
    emptyTexts.external = "";
    emptyTexts.is_third_party = true;
    FolderListRequest folder;
    folder.folderid = "48";
    FileSearchRequest emptyOrder;
    emptyOrder.orderby = "";
    RoamingSearchRequest countOnly;
    countOnly.count = &zero;
    countOnly.app_type = "";
    ResourceCreateInfo noMetas;
    noMetas.type = "doc";
    const struct {
        const char* what;
        std::function<void(Clients&)> call;
        const char* sent;
    } cases[] = {
        {"group files with nothing optional",
         [](Clients& c) { c.groups.getGroupFiles(kSession, "5", "", nullptr, nullptr, "", "", Files()); },
         "GET /api/groups/5/files"},
        {"private files with offset 0",
         [&](Clients& c) { c.groups.getPrivateFiles(kSession, "", &zero, nullptr, "", "", Files()); },
         "GET /api/groups/private/files?offset=0"},
        {"cards send both numbers and the detail always",
         [](Clients& c) {
             c.groups.getGroupCards(kSession, "5", "", 0, 50,
                                    std::weak_ptr<INimbCallback<std::vector<CardInfo>>>());
         },
         "GET /api/groups/5/cards?mtime=0&count=50&detail=1"},
        {"join without an access code", [this](Clients& c) { c.groups.joinGroup(kSession, "5", "", done_); },
         "POST /api/groups/5/join"},
        {"members without a nickname",
         [](Clients& c) {
             c.groups.getMembers(kSession, "5", "",
                                 std::weak_ptr<INimbCallback<std::vector<GroupUserInfo>>>());
         },
         "GET /api/groups/5/members"},
        {"raw roaming records with nothing given",
         [](Clients& c) { c.opversions.getRawRoamingInfos(kSession, RawRoamingQuery(), Roamings()); },
         "GET /api/raw_roaminginfos"},
        {"raw roaming records since one version",
         [&](Clients& c) { c.opversions.getRawRoamingInfos(kSession, sinceOnly, Roamings()); },
         "GET /api/raw_roaminginfos?since_opversion=42"},
        {"note without a title",
         [](Clients& c) {
             c.notes.updateNote(kSession, "n-1", "", "c", std::weak_ptr<INimbCallback<NoteInfo>>());
         },
         R"(PUT /api/notes/n-1 {"content":"c"})"},
        {"note with neither",
         [](Clients& c) {
             c.notes.updateNote(kSession, "n-1", "", "", std::weak_ptr<INimbCallback<NoteInfo>>());
         },
         "PUT /api/notes/n-1"},
        {"messages with nothing given",
         [](Clients& c) {
             c.messages.getReceivedMessages(kSession, "", "", nullptr,
                                            std::weak_ptr<INimbCallback<std::vector<MessageInfo>>>());
         },
         "GET /api/messages/received"},
        {"redirect without a callback address",
         [this](Clients& c) { c.login.getRedirectUrl(kSession, "", text_); }, "POST /api/users/redirect/sid"},
        {"links with nothing given",
         [](Clients& c) { c.links.getLinks(kSession, LightlinkQuery(), Links()); }, "GET /api/links"},
        {"links from offset 0", [&](Clients& c) { c.links.getLinks(kSession, offsetZero, Links()); },
         "GET /api/links?offset=0"},
        {"a new link without an access code",
         [this](Clients& c) { c.links.createLink(kSession, "45", false, link_); },
         R"(POST /api/links/45 {"chkcode":""})"},
        {"a new link with an access code",
         [this](Clients& c) { c.links.createLink(kSession, "45", true, link_); }, "POST /api/links/45"},
        {"the access code cleared",
         [this](Clients& c) { c.links.updateLinkChkcode(kSession, "l-1", true, text_); },
         R"(PUT /api/links/l-1/chkcode {"chkcode":""})"},
        {"the access code cleared through a const interface",
         [this](Clients& c) {
             const IDoviLightlinkApi& links = c.links;
             links.updateLinkChkcode(kSession, "l-1", true, text_);
         },
         R"(PUT /api/links/l-1/chkcode {"chkcode":""})"},
        {"a new access code",
         [this](Clients& c) { c.links.updateLinkChkcode(kSession, "l-1", false, text_); },
         "PUT /api/links/l-1/chkcode"},
        {"a new access code through a const interface",
         [this](Clients& c) {
             const IDoviLightlinkApi& links = c.links;
             links.updateLinkChkcode(kSession, "l-1", false, text_);
         },
         "PUT /api/links/l-1/chkcode"},
        {"join a link without an access code",
         [this](Clients& c) { c.links.joinLink(kSession, "l-1", "", link_); }, "POST /api/links/l-1/members"},
        {"open a link without an access code",
         [this](Clients& c) { c.links.getLinkWithChkcode(kSession, "l-1", "", done_); },
         "GET /api/links/l-1"},
        {"group membership without a user",
         [this](Clients& c) { c.links.getLinkGroupMember(kSession, "5", "", done_); },
         "GET /api/groups/5/members"},
        {"a roaming period with nothing given",
         [](Clients& c) {
             c.roamings.getRoamingPeriod(kSession, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                         Lists());
         },
         "GET /api/roaminginfos/period"},
        {"a roaming period for an empty application type",
         [](Clients& c) {
             c.roamings.getRoamingPeriod(kSession, nullptr, nullptr, nullptr, "", nullptr, nullptr, Lists());
         },
         "GET /api/roaminginfos/period?app_type="},
        {"a roaming record with nothing optional",
         [](Clients& c) {
             c.roamings.createRoamingInfo(kSession, RoamingCreateInfo(),
                                          std::weak_ptr<INimbCallback<RoamingExistFileInfo>>());
         },
         R"(POST /api/roaminginfos {"is_third_party":false,"size":0})"},
        {"a roaming record with empty texts given",
         [&](Clients& c) {
             c.roamings.createRoamingInfo(kSession, emptyTexts,
                                          std::weak_ptr<INimbCallback<RoamingExistFileInfo>>());
         },
         R"(POST /api/roaminginfos?external= {"fileid":"","is_third_party":true,"size":0})"},
        {"a roaming update that changes nothing",
         [this](Clients& c) { c.roamings.updateRoamingInfo(kSession, "r-1", 0, nullptr, nullptr, roaming_); },
         R"(PUT /api/roaminginfos/r-1 {"thumbnail":""})"},
        {"a roaming update with empty texts",
         [this](Clients& c) { c.roamings.updateRoamingInfo(kSession, "r-1", -1, "", "", roaming_); },
         R"(PUT /api/roaminginfos/r-1 {"collection":1,"status":"","summary":"","thumbnail":""})"},
        {"roaming switched off for the session's user",
         [this](Clients& c) { c.roamings.setRoamingSwitch(kSession, false, done_); },
         R"(PUT /api/users/u/roamingswitch {"switch":0})"},
        {"roaming records with an empty application type",
         [](Clients& c) {
             c.roamings.getRoamingInfos(kSession, nullptr, nullptr, nullptr, nullptr, "", Roamings());
         },
         "GET /api/roaminginfos"},
        {"a folder listing with nothing optional",
         [&](Clients& c) { c.folders.listFolder(kSession, folder, Files()); }, "GET /api/folders/48"},
        {"a folder without a parent",
         [this](Clients& c) { c.folders.createFolder(kSession, "5", "", "F", file_); },
         R"(POST /api/groups/5/folders {"name":"F"})"},
        {"users of no ids",
         [](Clients& c) {
             c.users.getUsers(kSession, {}, std::weak_ptr<INimbCallback<std::vector<DoviUserInfo>>>());
         },
         "POST /api/users"},
        {"users of three ids",
         [](Clients& c) {
             c.users.getUsers(kSession, {"1", "2", "3"},
                              std::weak_ptr<INimbCallback<std::vector<DoviUserInfo>>>());
         },
         R"(POST /api/users {"userids":"1,2,3"})"},
        {"an empty nickname", [this](Clients& c) { c.users.setNickname(kSession, "", done_); },
         "PUT /api/users"},
        {"a resource whose type holds a dot",
         [](Clients& c) {
             c.resources.getResource(kSession, "a.b", "1 2", std::weak_ptr<INimbCallback<ResourceInfo>>());
         },
         "GET /api/user_resources/a%2eb%2f1%202"},
        {"a resource read without type and id",
         [](Clients& c) {
             c.resources.getResource(kSession, "", "", std::weak_ptr<INimbCallback<ResourceInfo>>());
         },
         "GET /api/user_resources/%2f"},
        {"a resource download without a store",
         [](Clients& c) {
             c.resources.getResourceDownloadInfo(kSession, "doc", "12", "",
                                                 std::weak_ptr<INimbCallback<UnivDownloadInfo>>());
         },
         "GET /api/user_resources/doc%2f12/download?isblocks=1"},
        {"a resource without commit metas",
         [&](Clients& c) {
             c.resources.createResource(kSession, noMetas, std::weak_ptr<INimbCallback<ResourceInfo>>());
         },
         R"(POST /api/user_resources/doc {"size":0})"},
        {"a file search with nothing given",
         [](Clients& c) { c.search.searchFiles(kSession, FileSearchRequest(), Files()); },
         "GET /api/files/search"},
        {"a file search with an empty ordering",
         [&](Clients& c) { c.search.searchFiles(kSession, emptyOrder, Files()); },
         "GET /api/files/search?orderby="},
        {"a roaming search with the count alone",
         [&](Clients& c) { c.search.searchRoamingInfos(kSession, countOnly, Roamings()); },
         "GET /api/roaminginfos/search?app_type=&count=0"},
        {"a card without a filter",
         [](Clients& c) { c.remarks.getCard(kSession, "c-1", "", std::weak_ptr<INimbCallback<CardInfo>>()); },
         "GET /api/cards/c-1"},
        {"an empty pin text", [this](Clients& c) { c.remarks.setRemarkTop(kSession, "rm-1", "", done_); },
         "PUT /api/remarks/rm-1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.call), c.sent) << c.what;
    }
}

// A change aimed at an empty id would reach the collection above it, or with a joined list more
// items than the caller named; nothing is sent.
TEST_F(V1RequestFormsTest, RefusedInputsSendNothing) {
    const Session noSessionId("a", "k", "", "u");
    const Session noUser("a", "k", "sid", "");
    using Users = std::weak_ptr<INimbCallback<std::vector<DoviUserInfo>>>;
    using Files = std::weak_ptr<INimbCallback<std::vector<FileInfo>>>;
    FileSearchRequest commaExtension;
    commaExtension.exts = {"doc", "x,ls"};
    RoamingSearchRequest commaRoamingExtension;
    commaRoamingExtension.exts = {"a,b"};
    ResourceCreateInfo noType;
    const struct {
        const char* what;
        std::function<void(Clients&)> call;
    } refusals[] = {
        {"a user id holding a comma",
         [](Clients& c) {
             c.users.getUsers(kSession, {"1", "2,3"}, Users());
         }},
        {"a file extension holding a comma",
         [&](Clients& c) { c.search.searchFiles(kSession, commaExtension, Files()); }},
        {"a group file extension holding a comma",
         [&](Clients& c) { c.search.searchGroupFiles(kSession, "5", commaExtension, Files()); }},
        {"a roaming extension holding a comma",
         [&](Clients& c) {
             c.search.searchRoamingInfos(kSession, commaRoamingExtension,
                                         std::weak_ptr<INimbCallback<std::vector<RoamingInfo>>>());
         }},
        {"group deleted", [this](Clients& c) { c.groups.deleteGroup(kSession, "", done_); }},
        {"group quit", [this](Clients& c) { c.groups.quitGroup(kSession, "", done_); }},
        {"group joined", [this](Clients& c) { c.groups.joinGroup(kSession, "", "j", done_); }},
        {"group renamed", [this](Clients& c) { c.groups.renameGroup(kSession, "", "n", done_); }},
        {"group upgraded",
         [](Clients& c) {
             c.groups.upgradeGroup(kSession, "", "t", std::weak_ptr<INimbCallback<UpgradeGroup>>());
         }},
        {"group access code reset", [this](Clients& c) { c.groups.resetChkcode(kSession, "", text_); }},
        {"role of no member",
         [this](Clients& c) { c.groups.setMemberRole(kSession, "5", "", "admin", done_); }},
        {"role in no group",
         [this](Clients& c) { c.groups.setMemberRole(kSession, "", "31", "admin", done_); }},
        {"no member removed", [this](Clients& c) { c.groups.removeMember(kSession, "5", "", done_); }},
        {"no device signed out", [this](Clients& c) { c.devices.deleteDevice(kSession, "", done_); }},
        {"no note updated",
         [](Clients& c) {
             c.notes.updateNote(kSession, "", "t", "c", std::weak_ptr<INimbCallback<NoteInfo>>());
         }},
        {"no note deleted", [this](Clients& c) { c.notes.deleteNote(kSession, "", text_); }},
        {"redirect without a session id",
         [&](Clients& c) { c.login.getRedirectUrl(noSessionId, "cb", text_); }},
        {"link of no file", [this](Clients& c) { c.links.createLink(kSession, "", true, link_); }},
        {"no link joined", [this](Clients& c) { c.links.joinLink(kSession, "", "k", link_); }},
        {"no link deleted", [this](Clients& c) { c.links.deleteLink(kSession, "", done_); }},
        {"no link deleted through a const interface",
         [this](Clients& c) {
             const IDoviLightlinkApi& links = c.links;
             links.deleteLink(kSession, "", done_);
         }},
        {"no link's access code",
         [this](Clients& c) { c.links.updateLinkChkcode(kSession, "", false, text_); }},
        {"no roaming record updated",
         [this](Clients& c) { c.roamings.updateRoamingInfo(kSession, "", 1, nullptr, nullptr, roaming_); }},
        {"no roaming record deleted",
         [this](Clients& c) { c.roamings.deleteRoamingInfo(kSession, "", done_); }},
        {"no roaming record deleted, file kept",
         [this](Clients& c) { c.roamings.deleteRoamingInfoKeepFile(kSession, "", done_); }},
        {"roaming switch of no user", [&](Clients& c) { c.roamings.setRoamingSwitch(noUser, true, done_); }},
        {"folder in no group", [this](Clients& c) { c.folders.createFolder(kSession, "", "0", "F", file_); }},
        {"no folder renamed", [this](Clients& c) { c.folders.renameFolder(kSession, "", "n", text_); }},
        {"resource of no type",
         [&](Clients& c) {
             c.resources.createResource(kSession, noType, std::weak_ptr<INimbCallback<ResourceInfo>>());
         }},
        {"resource of no id deleted",
         [this](Clients& c) { c.resources.deleteResource(kSession, "doc", "", done_); }},
        {"resource of no type deleted",
         [this](Clients& c) { c.resources.deleteResource(kSession, "", "12", done_); }},
        {"no remark deleted", [this](Clients& c) { c.remarks.deleteRemark(kSession, "", done_); }},
        {"no remark pinned", [this](Clients& c) { c.remarks.setRemarkTop(kSession, "", "1", done_); }},
    };
    for (const auto& r : refusals) {
        EXPECT_EQ(run(r.call), "refused") << r.what;
    }
    // Reads of an empty id keep collapsing the empty segment.
    EXPECT_EQ(
        run([](Clients& c) { c.groups.getGroup(kSession, "", std::weak_ptr<INimbCallback<GroupInfo>>()); }),
        "GET /api/groups");
}

// The texts a method exists to return: an answer without one is a failure, while texts that may be
// empty (an access code after clearing, a message) are delivered as they come.
TEST_F(V1RequestFormsTest, TextResultsFailOnlyWhereTheTextIsThePoint) {
    using Callback = std::shared_ptr<Noted<std::string>>;
    using Listener = std::unique_ptr<ApiSignRequest::Listener>;
    const struct {
        const char* what;
        std::function<Listener(Clients&, const Callback&)> call;
        const char* member;
        bool required;
    } texts[] = {
        {"invite address",
         [](Clients& c, const Callback& cb) {
             c.groups.getInviteUrl(kSession, "5", cb);
             return c.groups.takeListener();
         },
         "invite_url", true},
        {"redirect address",
         [](Clients& c, const Callback& cb) {
             c.login.getRedirectUrl(kSession, "cb", cb);
             return c.login.takeListener();
         },
         "url", true},
        {"single sign-on session",
         [](Clients& c, const Callback& cb) {
             c.login.ssoAuth(kSession, cb);
             return c.login.takeListener();
         },
         "jov_sid", true},
        {"group access code",
         [](Clients& c, const Callback& cb) {
             c.groups.resetChkcode(kSession, "5", cb);
             return c.groups.takeListener();
         },
         "chkcode", false},
        {"link access code",
         [](Clients& c, const Callback& cb) {
             c.links.updateLinkChkcode(kSession, "l", true, cb);
             return c.links.takeListener();
         },
         "chkcode", false},
        {"note message",
         [](Clients& c, const Callback& cb) {
             c.notes.deleteNote(kSession, "n", cb);
             return c.notes.takeListener();
         },
         "msg", false},
        {"folder message",
         [](Clients& c, const Callback& cb) {
             c.folders.renameFolder(kSession, "f", "n", cb);
             return c.folders.takeListener();
         },
         "msg", false},
    };
    for (const auto& t : texts) {
        SCOPED_TRACE(t.what);
        const std::string member = t.member;
        const struct {
            std::string answer;
            bool filled;
        } answers[] = {{"{\"" + member + "\":\"v 1\"}", true},
                       {"{\"" + member + "\":\"\"}", false},
                       {"{\"" + member + "\":null}", false},
                       {"{}", false}};
        for (const auto& a : answers) {
            auto callback = std::make_shared<Noted<std::string>>();
            const Listener listener = t.call(clients_, callback);
            ASSERT_NE(listener, nullptr);
            JsonQtDocument document;
            ASSERT_TRUE(document.parse(a.answer));
            listener->onSuccessed(document.root());
            // The failure shows the answer as the log does: a session id masked, a null one too.
            const std::string shown =
                member == "jov_sid" && a.answer == R"({"jov_sid":null})" ? R"({"jov_sid":####})" : a.answer;
            const std::string expected = a.filled ? "ok v 1" : t.required ? "failed 200  " + shown : "ok ";
            EXPECT_EQ(callback->got, expected) << a.answer;
        }
    }
}

TEST_F(V1RequestFormsTest, TheHighestVersionIsZeroWhenTheAnswerNamesNone) {
    const struct {
        const char* answer;
        const char* got;
    } cases[] = {{R"({"opversion":42})", "ok 42"},
                 {R"({"opversion":"43"})", "ok 43"},
                 {"{}", "ok 0"},
                 {R"({"opversion":"many"})", "ok 0"}};
    for (const auto& c : cases) {
        auto callback = std::make_shared<Noted<long long>>();
        clients_.opversions.getMaxOpversion(kSession, callback);
        EXPECT_EQ(deliver(clients_.opversions, callback, c.answer), c.got) << c.answer;
    }
}

// The devices come as an object keyed by device id; anything else holds no device.
TEST_F(V1RequestFormsTest, DevicesAreReadFromTheObjectKeyedByTheirIds) {
    const char device[] =
        R"({"ip":"10.0.0.1","name":"desk","client_ver":"12.0","last_time":1,"dev_type":"pc"})";
    const std::string two = std::string(R"({"devs":{"d1":)") + device + R"(,"d 2":)" + device + "}}";
    const struct {
        std::string answer;
        const char* got;
    } cases[] = {
        {two, "ok d 2=desk;d1=desk;"},
        {R"({"devs":{}})", "ok "},
        {R"({"devs":[]})", "ok "},
        {R"({"devs":"d1"})", "ok "},
        {R"({"devs":null})", "ok "},
        {"{}", "ok "},
        {R"({"devs":{"d1":{"ip":"10.0.0.1"}}})", R"(failed 200  {"devs":{"d1":{"ip":"10.0.0.1"}}})"},
        {"[1]", "failed 200  [1]"},
    };
    for (const auto& c : cases) {
        auto callback = std::make_shared<Noted<std::vector<DeviceInfo>>>();
        clients_.devices.getDevices(kSession, callback);
        EXPECT_EQ(deliver(clients_.devices, callback, c.answer), c.got) << c.answer;
    }
}

}  // namespace
}  // namespace pellora
