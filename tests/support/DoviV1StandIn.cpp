/*
 * Answers the V1 routes of the cloud-document service with ready-made JSON, so that a client can
 * be run against it. The constructor hands each route to DoviStandIn::serve, which lets a reply
 * run only after the request's signature has passed and gives it the live session. A reply reads
 * path segments, query and body, refuses input of the wrong shape, and otherwise fills one of the
 * record builders below with fixed values, the ids it was sent and the session's user. Nothing
 * sent is stored: a created, renamed or deleted record does not change later answers, and the only
 * state that moves between requests is nextId_, which numbers new records. Routes are matched in
 * the order they are registered, so fixed paths go ahead of the wildcards that would also fit
 * them.
 */
#include "support/DoviV1StandIn.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <vector>

#include "support/StandInReplies.h"

namespace pellora::test {

namespace {

using replies::failure;
using replies::ok;
using replies::pathSegment;
using replies::qt;
using Reply = DoviStandIn::Reply;

// One digest serves files, resources, blocks and downloads, so a test can compare them with each
// other. A digest the client sends is checked for presence at most and is not echoed.
constexpr char kSha1[] = "a94a8fe5ccb19ba61c4c0873d391e987982fbbd3";
// Times in the answers are this value or a fixed offset from it, never the clock, so answers
// repeat exactly: a file's mtime is 1700000100 and a roaming record's file_ctime is 1699999000.
constexpr long long kTime = 1700000000;

// Used for malformed or missing input. Refusals that concern the user, the session or an access
// code call failure directly with their own status and word, because a client tells the cases
// apart by these.
StandInAnswer invalid(const std::string& what) {
    return failure(400, "InvalidArgument", what);
}

// Drops the found flag of queryPair, so a caller cannot tell a missing parameter from an empty
// one. Where that difference matters, hasQuery is asked first.
std::string query(const RecordedRequest& request, const std::string& name) {
    std::string value;
    replies::queryPair(request, name, value);
    return value;
}

// Reports presence from the helper's return value, not from the text, which is read and thrown
// away.
bool hasQuery(const RecordedRequest& request, const std::string& name) {
    std::string value;
    return replies::queryPair(request, name, value);
}

// The outcome of the parse is not passed on. If the object stays empty, each member reads as
// undefined, and a handler with required members then refuses the request through its own checks.
QJsonObject body(const RecordedRequest& request) {
    QJsonObject object;
    replies::bodyObject(request, object);
    return object;
}

// QJsonValue::toString gives an empty string for a value that is not a string, so a missing member
// and one of the wrong type look alike: both {} and {"name": 5} yield "", and a handler that
// requires a name refuses both.
std::string text(const QJsonObject& object, const char* name) {
    return object.value(QLatin1String(name)).toString().toStdString();
}

// A member that, when present, must be a JSON string: the V1 service takes its ids as text.
bool textOrAbsent(const QJsonObject& object, const char* name) {
    // A missing member reads as undefined, while an explicit null is a value of its own and fails
    // the check. {} and {"parentid": "5"} pass; {"parentid": 5} and {"parentid": null} do not. An
    // empty string passes too.
    const QJsonValue value = object.value(QLatin1String(name));
    return value.isUndefined() || value.isString();
}

// Ids go out as JSON strings, the same form V1 requests must use, while sizes, versions and times
// are numbers. Folders are built here as well, by passing "folder" as the type; the other members,
// fsize included, stay the same for them.
QJsonObject fileV1(const StandInSession& session, const std::string& fileId, const std::string& groupId,
                   const std::string& parentId, const std::string& name, const std::string& type = "file") {
    return QJsonObject{{"fsha", kSha1},
                       {"ctime", kTime},
                       {"parent", qt(parentId)},
                       {"fsize", 2048},
                       {"fver", 1},
                       {"userid", qt(session.userId)},
                       {"ftype", qt(type)},
                       {"fname", qt(name)},
                       {"mtime", kTime + 100},
                       {"groupid", qt(groupId)},
                       {"fileid", qt(fileId)},
                       {"user_nickname", "Bo"},
                       {"store", "rv"},
                       {"storeid", "store-1"}};
}

// Wraps a single record in the list form of the listing routes. The search reply builds its own
// array because it can hold several files or none.
QJsonObject files(const QJsonObject& file) {
    return QJsonObject{{"fileinfos", QJsonArray{file}}};
}

// The creator is the user who signed the request, so whoever asks sees a group of their own.
// member_count is 1 to agree with the members route, which lists that one user.
QJsonObject groupV1(const StandInSession& session, const std::string& id, const std::string& name,
                    const std::string& type) {
    return QJsonObject{
        {"groupid", qt(id)}, {"name", qt(name)}, {"group_type", qt(type)},       {"status", "normal"},
        {"member_count", 1}, {"file_count", 2},  {"creator", qt(session.userId)}};
}

QJsonObject member(const std::string& userId, const std::string& role) {
    return QJsonObject{{"utype", "normal"},    {"pic", "https://avatar.example.test/b"},
                       {"userid", qt(userId)}, {"regtime", kTime},
                       {"role", qt(role)},     {"nickname", "Bo"}};
}

// roamingswitch is fixed at 1. The route that sets the switch only checks its input, so a user
// read afterwards still shows 1.
QJsonObject doviUser(const std::string& userId, const std::string& nickname) {
    return QJsonObject{{"userid", qt(userId)},
                       {"nickname", qt(nickname)},
                       {"utype", "normal"},
                       {"roamingswitch", 1},
                       {"regtime", kTime}};
}

// A shorter user record with a picture, used as the creator of remarks and messages. The creator
// and editor of a card are full doviUser records instead, so the two shapes must not be merged.
QJsonObject editor(const StandInSession& session) {
    return QJsonObject{{"nickname", "Bo"},
                       {"pic", "https://avatar.example.test/b"},
                       {"userid", qt(session.userId)},
                       {"utype", "normal"}};
}

// An empty parentId is used for a remark that replies to nothing; a reply carries the id of the
// remark it answers. istop is the text "0", matching the PUT route, which takes that member only
// as text.
QJsonObject remark(const StandInSession& session, const std::string& id, const std::string& cardId,
                   const std::string& parentId, const std::string& content) {
    return QJsonObject{{"id", qt(id)},
                       {"parentid", qt(parentId)},
                       {"userid", qt(session.userId)},
                       {"creator", editor(session)},
                       {"cardid", qt(cardId)},
                       {"content", qt(content)},
                       {"ctime", kTime},
                       {"istop", "0"},
                       {"actions", QJsonArray{"delete"}}};
}

// last_remark is built with the same arguments as the single entry of the card's remarks route,
// and remarkcount is 1 to match. Change one of the three and the others must follow. target_id
// "41" is also the file id the search routes answer.
QJsonObject card(const StandInSession& session, const std::string& id, const std::string& groupId) {
    return QJsonObject{{"creator", doviUser(session.userId, "Bo")},
                       {"title", "plan.docx"},
                       {"target_id", "41"},
                       {"detail", "a file card"},
                       {"ctype", "file"},
                       {"id", qt(id)},
                       {"display", "1"},
                       {"istop", "0"},
                       {"editor", doviUser(session.userId, "Bo")},
                       {"file", QJsonObject()},
                       {"mtime", kTime},
                       {"remarkcount", 1},
                       {"group_disabled", "0"},
                       {"groupid", qt(groupId)},
                       {"actions", QJsonArray{"remark"}},
                       {"icon", "docx"},
                       {"note", QJsonObject()},
                       {"last_remark", remark(session, "rm-1", id, "", "first")}};
}

// Returns the record already wrapped in its "note" member, unlike most builders here, so callers
// hand the result straight to replies::object and must not wrap it again.
QJsonObject note(const StandInSession& session, const std::string& id, const std::string& groupId,
                 const std::string& title, const std::string& content) {
    return QJsonObject{{"note", QJsonObject{{"ctime", kTime},
                                            {"title", qt(title)},
                                            {"userid", qt(session.userId)},
                                            {"groupid", qt(groupId)},
                                            {"content", qt(content)},
                                            {"mtime", kTime + 1},
                                            {"id", qt(id)}}}};
}

QJsonObject message(const StandInSession& session, const std::string& id, const std::string& type) {
    // A cut-down card with just the members a message carries. Its id "c-1" is the one the group's
    // cards route lists, so a client can go from a message to a card it knows.
    const QJsonObject cardRef{{"note", QJsonObject()},
                              {"file", QJsonObject{{"fname", "plan.docx"}}},
                              {"target_id", "41"},
                              {"id", "c-1"},
                              {"ctype", "file"}};
    return QJsonObject{{"content", "a remark on plan.docx"},
                       {"ctime", kTime},
                       {"creator", editor(session)},
                       {"group_name", "Team"},
                       {"mtype", qt(type)},
                       {"id", qt(id)},
                       {"card", cardRef}};
}

// collection_time is 0 here, and the PUT route overwrites it when the client asks for collection.
// name follows the argument, but path stays the same whatever name is given, so the two agree only
// for the default name.
QJsonObject roamingV1(const StandInSession& session, const std::string& roamingId, const std::string& fileId,
                      const std::string& name = "notes.docx") {
    return QJsonObject{{"roamingid", qt(roamingId)},
                       {"fileid", qt(fileId)},
                       {"app_type", "writer"},
                       {"operation", "open"},
                       {"name", qt(name)},
                       {"original_device_id", "device-1"},
                       {"original_device_name", "desk"},
                       {"original_device_type", "pc"},
                       {"current_device_id", "device-1"},
                       {"current_device_type", "pc"},
                       {"current_device_name", "desk"},
                       {"ctime", kTime},
                       {"collection_time", 0},
                       {"file_ctime", kTime - 1000},
                       {"status", "normal"},
                       {"path", "/notes.docx"},
                       {"size", 4096},
                       {"userid", qt(session.userId)},
                       {"is_tmp", 0},
                       {"file_src", "group"}};
}

// Adds sort_time beside the list. Only the period and collection routes answer in this form; the
// plain and raw lists leave it out.
QJsonObject roamingList(const StandInSession& session) {
    return QJsonObject{{"roaminginfos", QJsonArray{roamingV1(session, "r-1", "44")}}, {"sort_time", kTime}};
}

// The url ends in the sid, so a test can tell from the url which link was answered. chkcode is
// whatever the caller decided on, and an empty one stands for a link without a code.
QJsonObject lightlink(const StandInSession& session, const std::string& sid, const std::string& fileId,
                      const std::string& chkcode) {
    return QJsonObject{{"sid", qt(sid)},
                       {"fileid", qt(fileId)},
                       {"fname", "shared.docx"},
                       {"fsize", 2048},
                       {"url", qt("https://share.example.test/l/" + sid)},
                       {"userid", qt(session.userId)},
                       {"groupid", "5"},
                       {"chkcode", qt(chkcode)},
                       {"clicked", 3},
                       {"user_count", 2}};
}

// The size is 512 whatever the client sent, and agrees with the single block that the download
// route describes.
QJsonObject resource(const StandInSession& session, const std::string& type, const std::string& id,
                     const std::string& name) {
    return QJsonObject{{"id", qt(id)},     {"userid", qt(session.userId)},
                       {"sha1", kSha1},    {"storid", "stor-1"},
                       {"ctime", kTime},   {"mtime", kTime + 1},
                       {"size", 512},      {"type", qt(type)},
                       {"name", qt(name)}, {"store", "rv"}};
}

// Type and id of a resource, from the one segment that carries both with the '/' encoded.
bool resourceName(const RecordedRequest& request, std::string& type, std::string& id) {
    // The segment is used with its slash still encoded, which is how type and id stay in one
    // segment and match a single "*". For "theme%2f12" the mark is found at index 5, so type is
    // "theme" and id is the text from index 8, "12". The search is for the lower-case form of the
    // mark.
    const std::string segment = pathSegment(request, 2);
    const size_t slash = segment.find("%2f");
    // No mark means the segment holds a type alone. type and id are then left untouched, so a
    // caller must look at the result before it uses them.
    if (slash == std::string::npos) {
        return false;
    }
    // Either part may come out empty, as for "%2f12", and that still counts as found. A caller
    // that needs both parts must test them itself, as the DELETE route does.
    type = segment.substr(0, slash);
    id = segment.substr(slash + 3);
    return true;
}

// Comma-separated items of a text.
std::vector<std::string> items(const std::string& joined) {
    std::vector<std::string> out;
    size_t start = 0;
    // The test for an empty text is needed because 0 <= 0 would otherwise yield one empty item.
    // The <= lets a trailing comma yield an empty last item: "31," gives "31" and "".
    while (start <= joined.size() && !joined.empty()) {
        // find returns npos when no comma is left, and min turns that into the end of the text.
        // For "31,32" the ends are 2 and 5; start then becomes 6, past the size of 5, and the loop
        // stops.
        const size_t end = std::min(joined.find(',', start), joined.size());
        out.push_back(joined.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

}  // namespace

// Routes already on documents keep their place ahead of the ones added here. Several replies
// capture this to draw from nextId_, so this object must stay alive, at the same address, for as
// long as documents may still answer requests.
DoviV1StandIn::DoviV1StandIn(StandInService& documents, DoviStandIn& service) : service_(service) {
    addGroupRoutes(documents);
    addSmallClientRoutes(documents);
    addLightlinkRoutes(documents);
    addRoamingAndFolderRoutes(documents);
    addUserRoutes(documents);
    addSearchAndRemarkRoutes(documents);
}

// A group id is segment 2 of the path, counted from 0: for "/api/groups/5/files" the segments are
// "api", "groups", "5" and "files". The id is echoed into the answer without a check that such a
// group exists, so a test may use any id.
void DoviV1StandIn::addGroupRoutes(StandInService& documents) {
    // Shared by the routes that have nothing to report. It changes nothing, so a group still
    // answers after it was deleted or left.
    const Reply done = [](const RecordedRequest&, const StandInSession&) { return ok(); };
    // Fixed paths first: the first matching route answers.
    service_.serve(documents, "GET", "/api/groups", [](const RecordedRequest&, const StandInSession& s) {
        return replies::object(QJsonObject{
            {"groups", QJsonArray{groupV1(s, "5", "Team", "normal"), groupV1(s, "6", "Tmp", "tmp")}}});
    });
    service_.serve(documents, "GET", "/api/groups/mine", [](const RecordedRequest&, const StandInSession& s) {
        return replies::object(QJsonObject{{"groups", QJsonArray{groupV1(s, "5", "Team", "normal")}}});
    });
    service_.serve(documents, "GET", "/api/groups/temporary",
                   [](const RecordedRequest&, const StandInSession& s) {
                       return replies::object(QJsonObject{{"group", groupV1(s, "6", "Tmp", "tmp")}});
                   });
    service_.serve(documents, "GET", "/api/groups/private",
                   [](const RecordedRequest&, const StandInSession& s) {
                       return replies::object(QJsonObject{{"group", groupV1(s, "7", "Mine", "private")}});
                   });
    service_.serve(
        documents, "GET", "/api/groups/mine/count", [](const RecordedRequest&, const StandInSession&) {
            // The total is the sum of the other counts: 0 + 2 + 1 + 0 = 3. Keep it so when a count
            // changes.
            return replies::object(QJsonObject{
                {"count",
                 QJsonObject{{"super", 0}, {"normal", 2}, {"total", 3}, {"advanced", 1}, {"team", 0}}}});
        });
    service_.serve(
        documents, "GET", "/api/groups/creationinfos", [](const RecordedRequest&, const StandInSession&) {
            const QJsonObject normal{{"group_type", "normal"}, {"created_count", 2}, {"free_count", 3},
                                     {"member_limit", 50},     {"file_limit", 1000}, {"price", 0}};
            return replies::object(QJsonObject{{"creationinfos", QJsonArray{normal}}});
        });
    // The file names group "7", the id under which "/api/groups/private" answers, so a client that
    // follows one from the other finds them consistent.
    service_.serve(documents, "GET", "/api/groups/private/files",
                   [](const RecordedRequest&, const StandInSession& s) {
                       return replies::object(files(fileV1(s, "42", "7", "0", "private.docx")));
                   });
    service_.serve(
        documents, "POST", "/api/groups", [this](const RecordedRequest& request, const StandInSession& s) {
            const QJsonObject sent = body(request);
            // Refuses a missing name, an empty one and one that is not a JSON string alike,
            // because text() gives "" for all three.
            if (text(sent, "name").empty()) {
                return invalid("name is required");
            }
            // The default applies only when the member is absent. {"name": "A"} creates a "normal"
            // group and {"name": "A", "type": "tmp"} a "tmp" one, while a type that is present but
            // not a string comes out empty.
            const std::string type = sent.contains("type") ? text(sent, "type") : "normal";
            // The increment comes before the use, so each creation gets a fresh id. Notes,
            // folders, roaming records, resources and remarks draw from the same counter, so ids
            // do not run on without gaps within one kind.
            return replies::object(
                QJsonObject{{"group", groupV1(s, std::to_string(++nextId_), text(sent, "name"), type)}});
        });
    // The record is the whole answer here, not wrapped in a "group" member as on the temporary,
    // private and creation routes. The join route below answers in the same bare form.
    service_.serve(documents, "GET", "/api/groups/*",
                   [](const RecordedRequest& request, const StandInSession& s) {
                       return replies::object(groupV1(s, pathSegment(request, 2), "Team", "normal"));
                   });
    service_.serve(documents, "DELETE", "/api/groups/*", done);
    service_.serve(
        documents, "GET", "/api/groups/*/files", [](const RecordedRequest& request, const StandInSession& s) {
            return replies::object(files(fileV1(s, "43", pathSegment(request, 2), "0", "inside.docx")));
        });
    service_.serve(documents, "GET", "/api/groups/*/join",
                   [](const RecordedRequest& request, const StandInSession& s) {
                       return replies::object(groupV1(s, pathSegment(request, 2), "Joinable", "normal"));
                   });
    service_.serve(
        documents, "POST", "/api/groups/*/join", [](const RecordedRequest& request, const StandInSession&) {
            // Only the type of the code is checked. Any text is accepted, even one that differs
            // from the code join_url hands out, and so is a body without a code.
            return textOrAbsent(body(request), "chkcode") ? ok() : invalid("chkcode must be a text");
        });
    service_.serve(documents, "POST", "/api/groups/*/quit", done);
    service_.serve(documents, "GET", "/api/groups/*/join_url",
                   [](const RecordedRequest& request, const StandInSession&) {
                       const QJsonObject link{
                           {"url", qt("https://join.example.test/g/" + pathSegment(request, 2))},
                           {"chkcode", "j01n"}};
                       return replies::object(QJsonObject{{"link", link}});
                   });
    service_.serve(
        documents, "PUT", "/api/groups/*/upgrade", [](const RecordedRequest& request, const StandInSession&) {
            // The request member is "grouptype", without the underscore that the group record's
            // "group_type" has. The two spellings are separate keys and must not be unified.
            const std::string type = text(body(request), "grouptype");
            if (type.empty()) {
                return invalid("grouptype is required");
            }
            return replies::object(
                QJsonObject{{"msg", qt("upgraded to " + type)}, {"cost_per_month", 30}, {"wealth", 70}});
        });
    service_.serve(documents, "PUT", "/api/groups/*/rename",
                   [](const RecordedRequest& request, const StandInSession&) {
                       return text(body(request), "name").empty() ? invalid("name is required") : ok();
                   });
    // Answers a code that differs from the one join_url gives, so a test can see that it came from
    // this route. join_url goes on answering its own code afterwards.
    service_.serve(documents, "PUT", "/api/groups/*/chkcode",
                   [](const RecordedRequest&, const StandInSession&) {
                       return replies::object(QJsonObject{{"chkcode", "n3w1"}});
                   });
    service_.serve(documents, "GET", "/api/groups/*/cards",
                   [](const RecordedRequest& request, const StandInSession& s) {
                       // detail must be exactly "1", while mtime and count need only be present.
                       // Their values are not used: one card comes back whatever count asks for.
                       if (query(request, "detail") != "1" || !hasQuery(request, "mtime") ||
                           !hasQuery(request, "count")) {
                           return invalid("mtime, count and detail=1 are required");
                       }
                       return replies::object(
                           QJsonObject{{"cards", QJsonArray{card(s, "c-1", pathSegment(request, 2))}}});
                   });
    // The members, or with "userid" whether that user is one of them.
    service_.serve(
        documents, "GET", "/api/groups/*/members",
        [](const RecordedRequest& request, const StandInSession& s) {
            // The parameter turns the listing into a yes-or-no question, answered by status alone:
            // ok for the signing user, the one member in the list, and 404 with its own word for
            // anybody else.
            if (hasQuery(request, "userid")) {
                return query(request, "userid") == s.userId
                           ? ok()
                           : failure(404, "memberNotExists", "not a member of the group");
            }
            return replies::object(QJsonObject{{"members", QJsonArray{member(s.userId, "creator")}}});
        });
    // The member's id is segment 4, after "api", "groups", the group and "members". Any id is
    // answered with the role "member", even that of the signing user, whom the list shows as
    // "creator".
    service_.serve(
        documents, "GET", "/api/groups/*/members/*",
        [](const RecordedRequest& request, const StandInSession&) {
            return replies::object(QJsonObject{{"member", member(pathSegment(request, 4), "member")}});
        });
    service_.serve(documents, "PUT", "/api/groups/*/members/*",
                   [](const RecordedRequest& request, const StandInSession&) {
                       // The role must be a non-empty text, but it is not compared with known
                       // roles and is not kept for later reads.
                       return text(body(request), "role").empty() ? invalid("role is required") : ok();
                   });
    service_.serve(documents, "DELETE", "/api/groups/*/members/*", done);
    service_.serve(documents, "POST", "/api/groups/*/folders",
                   [this](const RecordedRequest& request, const StandInSession& s) {
                       const QJsonObject sent = body(request);
                       // The type of parentid is checked before it is read below. Without that
                       // check a numeric 48 would turn into an empty parent unnoticed.
                       if (text(sent, "name").empty() || !textOrAbsent(sent, "parentid")) {
                           return invalid("name is required; parentid must be a text");
                       }
                       // An absent parent becomes "0", the parent that the group's file listings
                       // also carry. {"name": "A", "parentid": "48"} makes a folder under "48",
                       // {"name": "A"} one under "0".
                       const std::string parent = sent.contains("parentid") ? text(sent, "parentid") : "0";
                       return replies::object(QJsonObject{
                           {"result", "ok"},
                           {"fileinfo", fileV1(s, std::to_string(++nextId_), pathSegment(request, 2), parent,
                                               text(sent, "name"), "folder")}});
                   });
    service_.serve(documents, "GET", "/api/v3/groups/*/invite_info",
                   [](const RecordedRequest& request, const StandInSession&) {
                       // The extra "v3" segment moves the group id to index 3; on the other group
                       // routes it is at 2.
                       return replies::object(QJsonObject{
                           {"invite_url", qt("https://invite.example.test/g/" + pathSegment(request, 3))}});
                   });
}

void DoviV1StandIn::addSmallClientRoutes(StandInService& documents) {
    service_.serve(documents, "GET", "/api/devices", [](const RecordedRequest&, const StandInSession&) {
        const QJsonObject desk{{"ip", "10.0.0.1"},
                               {"name", "desk"},
                               {"client_ver", "12.0"},
                               {"last_time", kTime},
                               {"dev_type", "pc"}};
        // devs is an object keyed by device id, not an array, and the device record itself does
        // not repeat the id.
        return replies::object(QJsonObject{{"devs", QJsonObject{{"device-1", desk}}}});
    });
    service_.serve(documents, "DELETE", "/api/devices",
                   [](const RecordedRequest& request, const StandInSession&) {
                       // The id travels in the query although this is a DELETE, so a body would be
                       // ignored. The device is still listed afterwards.
                       return query(request, "devid").empty() ? invalid("devid is required") : ok();
                   });
    service_.serve(documents, "GET", "/api/roaminginfos/max_opversion",
                   [](const RecordedRequest&, const StandInSession&) {
                       return replies::object(QJsonObject{{"opversion", 42}});
                   });
    service_.serve(
        documents, "GET", "/api/raw_roaminginfos", [](const RecordedRequest&, const StandInSession& s) {
            return replies::object(QJsonObject{{"roaminginfos", QJsonArray{roamingV1(s, "r-1", "44")}}});
        });
    service_.serve(documents, "POST", "/api/notes",
                   [this](const RecordedRequest& request, const StandInSession& s) {
                       const QJsonObject sent = body(request);
                       // Unlike textOrAbsent this also refuses a missing member, since undefined
                       // is not a string. An absent title or content is accepted and comes back
                       // empty.
                       if (!sent.value("groupid").isString()) {
                           return invalid("groupid must be a text");
                       }
                       return replies::object(note(s, std::to_string(++nextId_), text(sent, "groupid"),
                                                   text(sent, "title"), text(sent, "content")));
                   });
    service_.serve(documents, "PUT", "/api/notes/*",
                   [](const RecordedRequest& request, const StandInSession& s) {
                       // No group is read from the body, so the note always comes back in group
                       // "5", whichever group it was created in. A title or content left out comes
                       // back empty, not with its earlier text.
                       const QJsonObject sent = body(request);
                       return replies::object(
                           note(s, pathSegment(request, 2), "5", text(sent, "title"), text(sent, "content")));
                   });
    service_.serve(
        documents, "DELETE", "/api/notes/*", [](const RecordedRequest& request, const StandInSession&) {
            return replies::object(
                QJsonObject{{"result", "ok"}, {"msg", qt("note " + pathSegment(request, 2) + " deleted")}});
        });
    service_.serve(
        documents, "GET", "/api/messages/received", [](const RecordedRequest&, const StandInSession& s) {
            return replies::object(QJsonObject{{"messages", QJsonArray{message(s, "m-1", "remark")}}});
        });
    service_.serve(
        documents, "GET", "/api/messages/sent", [](const RecordedRequest&, const StandInSession& s) {
            return replies::object(QJsonObject{{"messages", QJsonArray{message(s, "m-2", "invite")}}});
        });
    service_.serve(documents, "POST", "/api/auth/qrcode_login",
                   [](const RecordedRequest&, const StandInSession&) {
                       return replies::object(QJsonObject{{"action", "confirmed"}});
                   });
    // Only acknowledges the logout. The reply does nothing to the session, which it is given as
    // const.
    service_.serve(documents, "DELETE", "/api/users/logout",
                   [](const RecordedRequest&, const StandInSession&) { return ok(); });
    service_.serve(documents, "POST", "/api/users/auth/sso",
                   [](const RecordedRequest&, const StandInSession& s) {
                       // The value is derived from the user, so a test can predict it: user "31"
                       // gets "sso-31".
                       return replies::object(QJsonObject{{"jov_sid", qt("sso-" + s.userId)}});
                   });
    // The path must name the signing session itself.
    service_.serve(
        documents, "POST", "/api/users/redirect/*",
        [](const RecordedRequest& request, const StandInSession& s) {
            // A valid signature is not enough here: a request signed with one live session that
            // names another in its path is refused with 403, not 400.
            if (pathSegment(request, 3) != s.sessionId) {
                return failure(403, "SessionMismatch", "the path names another session");
            }
            // cb is appended to the url just as it was sent, with no encoding added. If it is
            // absent, the url ends right after "to=".
            const std::string cb = text(body(request), "cb");
            return replies::object(QJsonObject{{"url", qt("https://web.example.test/enter?to=" + cb)}});
        });
}

void DoviV1StandIn::addLightlinkRoutes(StandInService& documents) {
    service_.serve(documents, "GET", "/api/links", [](const RecordedRequest&, const StandInSession& s) {
        return replies::object(
            QJsonObject{{"lightlinks", QJsonArray{lightlink(s, "l-1", "45", kLinkChkcode)}}});
    });
    // With "chkcode" the code must open the link.
    service_.serve(documents, "GET", "/api/links/*",
                   [](const RecordedRequest& request, const StandInSession& s) {
                       // The code is compared only when the request carries one. Without it the
                       // link is answered as well, its code included, so a client can read a link
                       // before it knows the code.
                       if (hasQuery(request, "chkcode") && query(request, "chkcode") != kLinkChkcode) {
                           return failure(403, "lightlinkPasswordError", "wrong access code");
                       }
                       return replies::object(lightlink(s, pathSegment(request, 2), "45", kLinkChkcode));
                   });
    // Without "chkcode" the service makes a code; an empty one makes a link without.
    service_.serve(
        documents, "POST", "/api/links/*", [](const RecordedRequest& request, const StandInSession& s) {
            const QJsonObject sent = body(request);
            if (!textOrAbsent(sent, "chkcode")) {
                return invalid("chkcode must be a text");
            }
            // Three cases: absent gives kLinkChkcode, "" gives a link without a code, and "ab12"
            // gives "ab12". contains() is needed because text() alone cannot tell the first two
            // apart.
            const std::string code = sent.contains("chkcode") ? text(sent, "chkcode") : kLinkChkcode;
            // On this route the path segment is the file to share, not a link id as on the GET.
            // The new link is always "l-new", and reading it back answers file "45", not the file
            // posted here.
            return replies::object(lightlink(s, "l-new", pathSegment(request, 2), code));
        });
    service_.serve(documents, "POST", "/api/links/*/members",
                   [](const RecordedRequest& request, const StandInSession& s) {
                       const QJsonObject sent = body(request);
                       // The same rule as for reading a link, but with the code taken from the
                       // body. A code that is not a string reads as "" and is refused as a wrong
                       // code with 403, not as bad input.
                       if (sent.contains("chkcode") && text(sent, "chkcode") != kLinkChkcode) {
                           return failure(403, "lightlinkPasswordError", "wrong access code");
                       }
                       return replies::object(lightlink(s, pathSegment(request, 2), "45", kLinkChkcode));
                   });
    service_.serve(
        documents, "GET", "/api/links/*/download", [](const RecordedRequest& request, const StandInSession&) {
            const QJsonObject file{{"url", qt("https://store.example.test/links/" + pathSegment(request, 2))},
                                   {"sha1", kSha1}};
            return replies::object(QJsonObject{{"result", "ok"}, {"fileinfo", file}});
        });
    service_.serve(documents, "DELETE", "/api/links/*",
                   [](const RecordedRequest&, const StandInSession&) { return ok(); });
    service_.serve(
        documents, "PUT", "/api/links/*/chkcode", [](const RecordedRequest& request, const StandInSession&) {
            const QJsonObject sent = body(request);
            // A code of the client's own choice is refused; the request can only clear the code or
            // ask for a new one.
            if (sent.contains("chkcode") && !text(sent, "chkcode").empty()) {
                return invalid("chkcode may only be cleared");
            }
            // An empty chkcode clears the code and is answered with "", while a missing one yields
            // the new code "n3w2". The change is not kept: the read and member routes go on
            // comparing with kLinkChkcode.
            return replies::object(QJsonObject{{"chkcode", sent.contains("chkcode") ? "" : "n3w2"}});
        });
}

void DoviV1StandIn::addRoamingAndFolderRoutes(StandInService& documents) {
    // Echoes the id from the path but always names file "44", the same file as the lists, so
    // record and list agree on it.
    const Reply one = [](const RecordedRequest& request, const StandInSession& s) {
        return replies::object(
            QJsonObject{{"result", "ok"}, {"roaminginfo", roamingV1(s, pathSegment(request, 2), "44")}});
    };
    const Reply list = [](const RecordedRequest&, const StandInSession& s) {
        return replies::object(roamingList(s));
    };
    service_.serve(documents, "GET", "/api/roaminginfos/period", list);
    service_.serve(documents, "GET", "/api/roaminginfos/collection", list);
    service_.serve(
        documents, "GET", "/api/roaminginfos/search",
        [](const RecordedRequest& request, const StandInSession& s) {
            // The searched name comes back with ".docx" added, so searching for "plan" finds
            // "plan.docx". This shows a test that the name arrived as it was meant.
            return replies::object(QJsonObject{
                {"roaminginfos", QJsonArray{roamingV1(s, "r-2", "46", query(request, "name") + ".docx")}}});
        });
    service_.serve(
        documents, "GET", "/api/roaminginfos", [](const RecordedRequest&, const StandInSession& s) {
            return replies::object(QJsonObject{{"roaminginfos", QJsonArray{roamingV1(s, "r-1", "44")}}});
        });
    service_.serve(documents, "POST", "/api/roaminginfos",
                   [this](const RecordedRequest& request, const StandInSession& s) {
                       const QJsonObject sent = body(request);
                       // is_third_party and size are required and strictly typed: 0 or "false" is
                       // no bool and "4096" is no number. The ids may be missing, but when present
                       // they must be texts.
                       if (!sent.value("is_third_party").isBool() || !sent.value("size").isDouble() ||
                           !textOrAbsent(sent, "fileid") || !textOrAbsent(sent, "groupid") ||
                           !textOrAbsent(sent, "parentid")) {
                           return invalid("is_third_party must be a bool, size a number, the ids texts");
                       }
                       // The name is passed even when it is empty, so the builder's default name
                       // does not step in. The size that was checked above is not echoed; the
                       // record keeps its fixed 4096.
                       QJsonObject created = roamingV1(s, "r-" + std::to_string(++nextId_),
                                                       text(sent, "fileid"), text(sent, "name"));
                       // external comes from the query, not the body, and is added to the record
                       // so that a test can see it was sent.
                       created.insert("external", qt(query(request, "external")));
                       return replies::object(QJsonObject{{"roaminginfo", created}});
                   });
    service_.serve(documents, "GET", "/api/roaminginfos/*", one);
    service_.serve(documents, "PUT", "/api/roaminginfos/*",
                   [](const RecordedRequest& request, const StandInSession& s) {
                       const QJsonObject sent = body(request);
                       // thumbnail must be a text but may be empty. Leaving it out is refused even
                       // when only collection is to change.
                       if (!sent.value("thumbnail").isString()) {
                           return invalid("thumbnail is required");
                       }
                       QJsonObject updated = roamingV1(s, pathSegment(request, 2), "44");
                       // toInt gives 0 for a missing member and for the text "1", so only the
                       // number 1 marks the record as collected.
                       if (sent.value("collection").toInt() == 1) {
                           // insert replaces the 0 that the builder put there, giving 1700000005.
                           // The next read shows 0 again.
                           updated.insert("collection_time", kTime + 5);
                       }
                       return replies::object(QJsonObject{{"roaminginfo", updated}});
                   });
    service_.serve(documents, "DELETE", "/api/roaminginfos/*",
                   [](const RecordedRequest&, const StandInSession&) { return ok(); });
    service_.serve(documents, "DELETE", "/api/v2/roaminginfos/*",
                   [](const RecordedRequest& request, const StandInSession&) {
                       // Only an explicit "0" is accepted; leaving the parameter out is refused as
                       // well. The older delete route above asks for no parameter.
                       return query(request, "delete_file") == "0" ? ok()
                                                                   : invalid("delete_file=0 is required");
                   });
    service_.serve(documents, "GET", "/api/files/*/roaminginfo",
                   [](const RecordedRequest& request, const StandInSession& s) {
                       return replies::object(QJsonObject{
                           {"result", "ok"}, {"roaminginfo", roamingV1(s, "r-1", pathSegment(request, 2))}});
                   });
    service_.serve(documents, "GET", "/api/roaminginfo",
                   [](const RecordedRequest& request, const StandInSession& s) {
                       // Both values must be present and not empty, but neither is compared with
                       // the record, so any path and device find the same one. The record is the
                       // whole answer, without the "roaminginfo" wrapper.
                       if (query(request, "path").empty() || query(request, "original_device_id").empty()) {
                           return invalid("path and original_device_id are required");
                       }
                       return replies::object(roamingV1(s, "r-1", "44"));
                   });
    // Only the signing session's own user's switch.
    service_.serve(documents, "PUT", "/api/users/*/roamingswitch",
                   [](const RecordedRequest& request, const StandInSession& s) {
                       const QJsonValue value = body(request).value("switch");
                       // Decided before the value is judged, so a bad value sent for another user
                       // is answered with 403 and not 400.
                       if (pathSegment(request, 2) != s.userId) {
                           return failure(403, "PermissionDenied", "another user's switch");
                       }
                       // The type test comes first because toInt gives 0 for a text or a bool,
                       // which would then pass as the number 0.
                       return value.isDouble() && (value.toInt() == 0 || value.toInt() == 1)
                                  ? ok()
                                  : invalid("switch must be the number 0 or 1");
                   });

    service_.serve(documents, "GET", "/api/folders/*/metadata",
                   [](const RecordedRequest& request, const StandInSession& s) {
                       // The id from the path is the folder's own id here. On the listing route
                       // below, the same segment becomes the parent of the file it returns.
                       return replies::object(QJsonObject{
                           {"result", "ok"},
                           {"fileinfo", fileV1(s, pathSegment(request, 2), "5", "0", "Drafts", "folder")}});
                   });
    service_.serve(
        documents, "GET", "/api/folders/*", [](const RecordedRequest& request, const StandInSession& s) {
            return replies::object(files(fileV1(s, "48", "5", pathSegment(request, 2), "draft.docx")));
        });
    service_.serve(
        documents, "PUT", "/api/folders/*/rename", [](const RecordedRequest& request, const StandInSession&) {
            const std::string name = text(body(request), "name");
            return name.empty()
                       ? invalid("name is required")
                       : replies::object(QJsonObject{{"result", "ok"}, {"msg", qt("renamed to " + name)}});
        });
}

void DoviV1StandIn::addUserRoutes(StandInService& documents) {
    service_.serve(documents, "GET", "/api/client_cfg",
                   [](const RecordedRequest& request, const StandInSession&) {
                       // Both parameters must match exactly; any other client type or key is
                       // refused, not answered with an empty configuration.
                       if (query(request, "client_type") != "android" || query(request, "cfg_key") != "v1") {
                           return invalid("client_type=android and cfg_key=v1 are required");
                       }
                       // cfg is a text that itself holds JSON, so a client has to parse twice:
                       // first the answer, then this string.
                       return replies::object(QJsonObject{{"cfg", R"({"allow_cache":1})"}});
                   });
    service_.serve(documents, "GET", "/api/users", [](const RecordedRequest& request, const StandInSession&) {
        const std::string nickname = query(request, "nickname");
        if (nickname.empty()) {
            return invalid("nickname is required");
        }
        // The nickname is echoed while the id is always "31", so different nicknames find the same
        // user id.
        return replies::object(QJsonObject{{"user", doviUser("31", nickname)}});
    });
    service_.serve(documents, "PUT", "/api/users", [](const RecordedRequest& request, const StandInSession&) {
        // The new nickname is read from the query, not from the body, even though this is a PUT.
        return query(request, "nickname").empty() ? invalid("nickname is required") : ok();
    });
    // One user per id of the comma-joined text.
    service_.serve(documents, "POST", "/api/users",
                   [](const RecordedRequest& request, const StandInSession&) {
                       const QJsonValue ids = body(request).value("userids");
                       // The ids must come as one text such as "31,32"; a JSON array of ids is
                       // refused.
                       if (!ids.isString()) {
                           return invalid("userids must be a text");
                       }
                       QJsonArray users;
                       // "31,32" gives two users in the order sent, with the nicknames "user 31"
                       // and "user 32". An empty text gives an empty list, and an id sent twice is
                       // answered twice.
                       for (const std::string& id : items(ids.toString().toStdString())) {
                           users.append(doviUser(id, "user " + id));
                       }
                       return replies::object(QJsonObject{{"users", users}});
                   });
    service_.serve(documents, "GET", "/api/users/*",
                   [](const RecordedRequest& request, const StandInSession&) {
                       return replies::object(QJsonObject{{"user", doviUser(pathSegment(request, 2), "Bo")}});
                   });

    // A resource is named by one segment, type and id with the '/' between them encoded; the
    // type alone names the list.
    service_.serve(documents, "POST", "/api/user_resources/*",
                   [this](const RecordedRequest& request, const StandInSession& s) {
                       const QJsonObject sent = body(request);
                       // Both members are only checked. The answer carries the fixed size and
                       // digest, so a test cannot find the sent values in it.
                       if (!sent.value("size").isDouble() || text(sent, "sha1").empty()) {
                           return invalid("size must be a number; sha1 is required");
                       }
                       // toArray gives an empty array when the member is missing or is no array,
                       // so the loop is skipped and the upload accepted. An entry that is no
                       // object turns into an empty one, has no commit_meta and is refused.
                       for (const QJsonValue& meta : sent.value("commit_metas").toArray()) {
                           if (!meta.toObject().value("commit_meta").isString()) {
                               return invalid("commit_metas must hold {commit_meta: text}");
                           }
                       }
                       // Here the segment is the type alone, since the id is handed out only now.
                       return replies::object(resource(s, pathSegment(request, 2), std::to_string(++nextId_),
                                                       text(sent, "name")));
                   });
    service_.serve(
        documents, "GET", "/api/user_resources/*",
        [](const RecordedRequest& request, const StandInSession& s) {
            std::string type;
            std::string id;
            // One route serves two requests, told apart by the encoded slash: "theme%2f12" answers
            // that one resource as a bare record, "theme" a list of the resources of that type.
            if (resourceName(request, type, id)) {
                return replies::object(resource(s, type, id, "theme.xml"));
            }
            return replies::object(QJsonObject{
                {"resources", QJsonArray{resource(s, pathSegment(request, 2), "12", "theme.xml")}}});
        });
    service_.serve(documents, "DELETE", "/api/user_resources/*",
                   [](const RecordedRequest& request, const StandInSession&) {
                       std::string type;
                       std::string id;
                       // resourceName must stand first, because it fills type and id and && stops
                       // when it fails. Both parts must be non-empty: "%2f12" and "theme%2f" are
                       // refused.
                       return resourceName(request, type, id) && !type.empty() && !id.empty()
                                  ? ok()
                                  : invalid("the segment must name type and id");
                   });
    service_.serve(documents, "GET", "/api/user_resources/*/download",
                   [](const RecordedRequest& request, const StandInSession&) {
                       std::string type;
                       std::string id;
                       if (!resourceName(request, type, id) || query(request, "isblocks") != "1") {
                           return invalid("type and id in one segment, and isblocks=1, are required");
                       }
                       // A single block covers the whole resource, with the same size and digest.
                       // The urls are built from the id alone, so resources of different types
                       // with the same id share them.
                       const QJsonObject block{
                           {"sha1", kSha1},
                           {"size", 512},
                           {"urls", QJsonArray{qt("https://store.example.test/b/" + id)}}};
                       return replies::object(QJsonObject{{"store", "rv"},
                                                          {"url", qt("https://store.example.test/r/" + id)},
                                                          {"sha1", kSha1},
                                                          {"secure_key", "sk"},
                                                          {"blocks", QJsonArray{block}}});
                   });
}

void DoviV1StandIn::addSearchAndRemarkRoutes(StandInService& documents) {
    const Reply search = [](const RecordedRequest& request, const StandInSession& s) {
        // One reply serves both search routes. Segment 1 is "groups" for a search within a group,
        // whose id then follows, and "files" for the global search, which answers files of group
        // "5".
        const std::string group = pathSegment(request, 1) == "groups" ? pathSegment(request, 2) : "5";
        QJsonArray found;
        // With searchname "plan" and exts "docx,pdf" the answer holds "plan.docx" and "plan.pdf";
        // without exts it holds only "plan.docx". This lets a test see both parameters in the
        // names. All files found share the id "41", so the ids do not tell them apart.
        for (const std::string& ext :
             items(query(request, "exts").empty() ? "docx" : query(request, "exts"))) {
            found.append(fileV1(s, "41", group, "0", query(request, "searchname") + "." + ext));
        }
        return replies::object(QJsonObject{{"fileinfos", found}});
    };
    service_.serve(documents, "GET", "/api/files/search", search);
    service_.serve(documents, "GET", "/api/groups/*/files/search", search);

    service_.serve(documents, "GET", "/api/cards/*",
                   [](const RecordedRequest& request, const StandInSession& s) {
                       return replies::object(QJsonObject{{"card", card(s, pathSegment(request, 2), "5")}});
                   });
    service_.serve(documents, "GET", "/api/cards/*/remarks",
                   [](const RecordedRequest& request, const StandInSession& s) {
                       // The same remark that the card carries as its last_remark, naming the card
                       // from the path.
                       return replies::object(QJsonObject{
                           {"remarks", QJsonArray{remark(s, "rm-1", pathSegment(request, 2), "", "first")}}});
                   });
    service_.serve(
        documents, "POST", "/api/remarks", [this](const RecordedRequest& request, const StandInSession& s) {
            const QJsonObject sent = body(request);
            // cardid must be present, parentid may be missing. A missing one is answered as "",
            // the value the fixed remarks carry when they reply to nothing.
            if (!sent.value("cardid").isString() || !textOrAbsent(sent, "parentid")) {
                return invalid("cardid and parentid must be texts");
            }
            return replies::object(
                QJsonObject{{"remark", remark(s, "rm-" + std::to_string(++nextId_), text(sent, "cardid"),
                                              text(sent, "parentid"), text(sent, "content"))}});
        });
    service_.serve(documents, "DELETE", "/api/remarks/*",
                   [](const RecordedRequest&, const StandInSession&) { return ok(); });
    service_.serve(documents, "GET", "/api/remarks/*/conversation",
                   [](const RecordedRequest& request, const StandInSession& s) {
                       // The remark from the path opens the conversation and is also the parentid
                       // of the reply "rm-9". Asking for "rm-1" thus gives "rm-1" with no parent
                       // and "rm-9" under "rm-1".
                       const std::string id = pathSegment(request, 2);
                       return replies::object(
                           QJsonObject{{"remarks", QJsonArray{remark(s, id, "c-1", "", "first"),
                                                              remark(s, "rm-9", "c-1", id, "reply")}}});
                   });
    service_.serve(
        documents, "PUT", "/api/remarks/*", [](const RecordedRequest& request, const StandInSession&) {
            // The flag is a text, as in the remark record, so the number 1 is refused. Which text
            // it is does not matter, and later remarks still show "0".
            return body(request).value("istop").isString() ? ok() : invalid("istop must be a text");
        });
}

}  // namespace pellora::test
