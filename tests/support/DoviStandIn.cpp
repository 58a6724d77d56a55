/*
 * Answers the cloud-document service's file, group, link, roaming and recycle requests for tests
 * with JSON built from the request and the calling session. The constructor registers the routes
 * on two services, and serve wraps a reply in checked, so the reply runs only after authorize has
 * found the session and checked the signature. Replies then read path segments by index, query
 * values by name and body members by type, and refuse input that does not fit with a 400. Created,
 * moved or deleted things are not remembered; what lasts between requests is the read memories,
 * guarded by lock_, the nextId_ counter and the accepted and refused counts.
 */
#include "support/DoviStandIn.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <vector>

#include "support/StandInReplies.h"

namespace pellora::test {

namespace {

using replies::failure;
using replies::qt;

// The Authorization header starts with this text; the access id follows it directly and ends at
// the next colon.
constexpr char kAuthorizationPrefix[] = "JOV-2:";

// The whole answer of routes that have nothing to report but success.
StandInAnswer ok() {
    return replies::object(QJsonObject{{"result", "ok"}});
}

// Refuses a request that is properly signed but whose content does not fit; what ends up as the
// message.
StandInAnswer invalid(const std::string& what) {
    return failure(400, "InvalidArgument", what);
}

// The path's segments after the leading '/'.
std::vector<std::string> segments(const RecordedRequest& request) {
    // Handlers depend on the zero-based positions this gives: "/api/v3/files/41/histories/61"
    // splits into api, v3, files, 41, histories and 61, so the file id is segment 3 and the
    // history id segment 5.
    std::vector<std::string> out;
    const std::string path = request.path();
    size_t start = 1;
    // The bound is inclusive so that a trailing slash yields a last, empty segment; substr accepts
    // a start equal to the size. An empty path gives no segments at all.
    while (start <= path.size()) {
        // Without the min, the last segment's end would be npos and end + 1 would wrap to 0, so
        // the loop would start over and not finish.
        const size_t end = std::min(path.find('/', start), path.size());
        out.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// Segment index of the path, "" when it has fewer.
std::string segment(const RecordedRequest& request, size_t index) {
    const std::vector<std::string> all = segments(request);
    return index < all.size() ? all[index] : std::string();
}

// The result of queryPair is dropped and value starts empty, so callers test for an empty text and
// do not tell a missing parameter from an empty one.
std::string query(const RecordedRequest& request, const std::string& name) {
    std::string value;
    replies::queryPair(request, name, value);
    return value;
}

// The result of bodyObject is dropped here; a reply notices an unusable body when a member it
// requires is missing from the object.
QJsonObject body(const RecordedRequest& request) {
    QJsonObject object;
    replies::bodyObject(request, object);
    return object;
}

// Accepts 3 and 3.0, and refuses 3.5, which no longer equals itself after the trip through an
// integer, as well as the text "3", which is not a JSON number.
bool isWholeNumber(const QJsonValue& value) {
    return value.isDouble() && value.toDouble() == static_cast<double>(value.toVariant().toLongLong());
}

// A member the service takes as a number; false when absent or of another type.
bool numberMember(const QJsonObject& object, const char* name, long long& out) {
    const QJsonValue value = object.value(QLatin1String(name));
    // An absent member reads as an undefined value, which is no number, so absence and a wrong
    // type take the same way out. out is left untouched then.
    if (!isWholeNumber(value)) {
        return false;
    }
    out = value.toVariant().toLongLong();
    return true;
}

// An array of numbers; false when absent, not an array, or holding anything else.
bool numberArray(const QJsonObject& object, const char* name, QJsonArray& out) {
    const QJsonValue value = object.value(QLatin1String(name));
    if (!value.isArray()) {
        return false;
    }
    // out is filled before its elements are checked, so after a false result it may hold the
    // rejected array; use it only after true. An empty array passes, which makes a batch of no ids
    // a success.
    out = value.toArray();
    for (const QJsonValue& element : out) {
        if (!isWholeNumber(element)) {
            return false;
        }
    }
    return true;
}

// Gives "" for an absent member and also for one that is not a text: {"fileid": 41} reads as "",
// {"fileid": "41"} as "41". Comparisons against path segments therefore accept ids only when they
// are sent as texts.
std::string text(const QJsonObject& object, const char* name) {
    return object.value(QLatin1String(name)).toString().toStdString();
}

// Ids travel as texts inside this code and leave as numbers in most records. Text that is no
// number, the empty one included, becomes 0.
qint64 number(const std::string& text) {
    return QString::fromStdString(text).toLongLong();
}

// Only the id follows the session; the name and avatar are the same for each user.
QJsonObject person(const StandInSession& session) {
    return QJsonObject{{"id", number(session.userId)},
                       {"name", "Ann"},
                       {"avatar", "https://avatar.example.test/a"},
                       {"corpid", 0}};
}

// Grants each listed right with the number 1, not with true. Used for file records and for the
// root permissions of groups.
QJsonObject rights() {
    QJsonObject acl;
    for (const char* right : {"read", "new_empty", "upload", "update", "rename", "move", "copy", "share",
                              "delete", "download", "secret"}) {
        acl.insert(QLatin1String(right), 1);
    }
    return acl;
}

// The ids, name, type and user come from the caller; size, times, version and digest are fixed, so
// they say nothing about content that was uploaded. An empty parentId comes out as 0, the same as
// the root used by the callers here.
QJsonObject fileV3(const StandInSession& session, const std::string& id, const std::string& groupId,
                   const std::string& parentId, const std::string& name, const std::string& type = "file") {
    return QJsonObject{{"id", number(id)},
                       {"groupid", number(groupId)},
                       {"parentid", number(parentId)},
                       {"fname", qt(name)},
                       {"fsize", 2048},
                       {"ftype", qt(type)},
                       {"ctime", 1700000000},
                       {"mtime", 1700000100},
                       {"store", 3},
                       {"fver", 1},
                       {"fsha", "a94a8fe5ccb19ba61c4c0873d391e987982fbbd3"},
                       {"storeid", "store-1"},
                       {"deleted", false},
                       {"creator", person(session)},
                       {"modifier", person(session)},
                       {"user_acl", rights()}};
}

// The session's user is both the creator and the one member, which keeps member_count, user_role
// and recent_members in agreement.
QJsonObject group(const StandInSession& session, const std::string& id, const std::string& name,
                  const std::string& type, bool withRecentMembers) {
    QJsonObject group{{"id", number(id)},  {"corpid", 0},           {"name", qt(name)},
                      {"type", qt(type)},  {"default", false},      {"creator", person(session)},
                      {"member_count", 1}, {"user_role", "creator"}};
    // The member is left out altogether when it was not asked for, rather than sent as an empty
    // array.
    if (withRecentMembers) {
        group.insert("recent_members",
                     QJsonArray{QJsonObject{{"id", number(session.userId)}, {"role", "creator"}}});
    }
    return group;
}

// The file and history ids are the caller's, but the group is fixed at 5 and the name at
// report.docx, whatever file the path named.
QJsonObject history(const StandInSession& session, const std::string& fileId, const std::string& historyId) {
    return QJsonObject{{"id", number(historyId)},
                       {"fileid", number(fileId)},
                       {"groupid", 5},
                       {"fname", "report.docx"},
                       {"fsize", 1024},
                       {"ftype", "file"},
                       {"mtime", 1700000000},
                       {"store", 3},
                       {"fver", 2},
                       {"fsha", "0beec7b5ea3f0fdbc95d0dd47f3c5bc275da8a33"},
                       {"storeid", "store-2"},
                       {"deleted", false},
                       {"reason", 1},
                       {"creator", person(session)}};
}

// The share id is a text and appears both as sid and at the end of link_url; the file id appears
// as the outer id and again as the inner fileid, so both places must stay in step.
QJsonObject link(const StandInSession& session, const std::string& linkId, const std::string& fileId,
                 bool withMembers) {
    QJsonObject link{{"id", number(fileId)},
                     {"fname", "shared.docx"},
                     {"link_url", qt("https://share.example.test/l/" + linkId)},
                     {"creator", person(session)},
                     {"link", QJsonObject{{"sid", qt(linkId)},
                                          {"fileid", number(fileId)},
                                          {"userid", number(session.userId)},
                                          {"ranges", "anyone"},
                                          {"permission", "read"},
                                          {"status", "open"}}}};
    if (withMembers) {
        link.insert("link_members", QJsonArray{QJsonObject{{"id", 77}, {"permission", "read"}}});
    }
    return link;
}

// A deleted file is identified by fileid, where fileV3 uses id, and it carries no creator,
// modifier or rights.
QJsonObject recovered(const std::string& fileId, const std::string& groupId) {
    return QJsonObject{{"fsha", "62cdb7020ff920e5aa642c3d4066950dd1f01f4d"},
                       {"ctime", 1700000000},
                       {"parentid", 0},
                       {"fsize", 512},
                       {"fver", 3},
                       {"ftype", "file"},
                       {"fname", "old.docx"},
                       {"mtime", 1700000200},
                       {"groupid", number(groupId)},
                       {"fileid", number(fileId)}};
}

// Unlike the file records, this one gives fileid and userid as texts. The original and the current
// device are the same one.
QJsonObject roaming(const StandInSession& session, const std::string& fileId) {
    return QJsonObject{{"roamingid", "r-1"},
                       {"fileid", qt(fileId)},
                       {"app_type", "writer"},
                       {"operation", "open"},
                       {"name", "notes.docx"},
                       {"original_device_id", "device-1"},
                       {"original_device_name", "desk"},
                       {"original_device_type", "pc"},
                       {"current_device_id", "device-1"},
                       {"current_device_type", "pc"},
                       {"current_device_name", "desk"},
                       {"ctime", 1700000000},
                       {"collection_time", 0},
                       {"file_ctime", 1699999000},
                       {"status", "normal"},
                       {"path", "/notes.docx"},
                       {"size", 4096},
                       {"userid", qt(session.userId)},
                       {"is_tmp", 0},
                       {"file_src", "group"},
                       {"opv", 4}};
}

}  // namespace

// The handlers registered here hold this object's address, so it must stay alive and in place for
// as long as either service can still call them. Search and history go to drive, all other routes
// to documents.
DoviStandIn::DoviStandIn(StandInService& documents, StandInService& drive, const AccountStandIn& accounts)
    : accounts_(accounts) {
    addSearchAndHistoryRoutes(drive);
    addCorpMemoAndLabelRoutes(documents);
    addFileRoutes(documents);
    addGroupAndRoamingRoutes(documents);
    addLinkRoutes(documents);
    addRecycleRoutes(documents);
}

// Works in two steps: the access id in the header selects a live session, then that session's
// secret is used to check the signature. A session that cannot be found ends in 401 here; a bad
// signature gives whatever verdict SignatureCheck returns. On success session holds the caller for
// the reply.
CheckVerdict DoviStandIn::authorize(const RecordedRequest& request, StandInSession& session) const {
    const std::string authorization = request.header("Authorization");
    // For the header "JOV-2:abc:xyz" idStart is 6 and idEnd is 9, so the access id is the three
    // characters "abc".
    const size_t idStart = std::string(kAuthorizationPrefix).size();
    const size_t idEnd = authorization.find(':', idStart);
    // The order of the tests matters: rfind at position 0 is a starts-with test, and substr runs
    // only once a colon was found at or after idStart. With a missing or short header idEnd is
    // npos, and substr, which throws when its start lies past the end, is not reached.
    if (authorization.rfind(kAuthorizationPrefix, 0) != 0 || idEnd == std::string::npos ||
        !accounts_.findSessionByAccessId(authorization.substr(idStart, idEnd - idStart), session)) {
        return CheckVerdict{401, "InvalidSession", "the request is not signed by a live session"};
    }
    SignatureCheck check;
    // Only the key pair of the session named in the header is added, so a signature made with
    // another session's secret cannot match.
    check.addKeyPair(session.accessId, session.secretKey);
    return check.check(request);
}

// Turns a reply into a service handler. The reply is copied into the handler, and each request
// gets its own session object, so requests share no caller data.
StandInService::Handler DoviStandIn::checked(Reply reply) {
    return [this, reply](const RecordedRequest& request) {
        StandInSession session;
        const CheckVerdict verdict = authorize(request, session);
        if (!verdict.passed()) {
            ++refused_;
            return failure(verdict.status, verdict.result, verdict.message);
        }
        // Counted before the reply runs: a signed request that the reply then refuses with a 400
        // still counts as accepted, and refused_ covers failed authorization alone.
        ++accepted_;
        return reply(request, session);
    };
}

// Registers with Auth::Unsigned because the signature is checked in the wrapped handler, which
// also needs the session it finds there and keeps the counts.
void DoviStandIn::serve(StandInService& service, const std::string& method, const std::string& path,
                        Reply reply) {
    service.route(method, path, checked(std::move(reply)), StandInService::Auth::Unsigned);
}

// Differs from serve only in calling routeFirst; the signature check and the counting are the
// same.
void DoviStandIn::serveFirst(StandInService& service, const std::string& method, const std::string& path,
                             Reply reply) {
    service.routeFirst(method, path, checked(std::move(reply)), StandInService::Auth::Unsigned);
}

void DoviStandIn::addSearchAndHistoryRoutes(StandInService& drive) {
    serve(drive, "GET", "/api/v3/search/users", [](const RecordedRequest& request, const StandInSession&) {
        // Echoes the search word in the name, so q=Lee finds "Ann Lee" and a test can see that its
        // query arrived.
        const QJsonObject user{{"id", 31},
                               {"name", qt("Ann " + query(request, "q"))},
                               {"phone", "13800000000"},
                               {"email", "ann@example.test"},
                               {"avatar", ""}};
        return replies::object(QJsonObject{{"users", QJsonArray{user}}});
    });
    serve(drive, "GET", "/api/v3/search/files",
          [](const RecordedRequest& request, const StandInSession& session) {
              // Searching for "plan" finds plan.docx, file 41 in group 5. There is one hit for any
              // word, in line with the total of 1.
              const QJsonObject found =
                  fileV3(session, "41", "5", "0", query(request, "searchname") + ".docx");
              return replies::object(QJsonObject{{"status", 1}, {"total", 1}, {"files", QJsonArray{found}}});
          });
    serve(drive, "PUT", "/api/v3/search/files/switch",
          [](const RecordedRequest&, const StandInSession& session) {
              return replies::object(QJsonObject{
                  {"userid", qt(session.userId)}, {"ctime", 1}, {"mtime", 2}, {"etime", 3}, {"status", 1}});
          });
    serve(drive, "GET", "/api/v3/files/*/histories",
          [](const RecordedRequest& request, const StandInSession& s) {
              // Segment 3 is the file id of the path; whatever file is asked for has the single
              // history 61.
              return replies::object(
                  QJsonObject{{"histories", QJsonArray{history(s, segment(request, 3), "61")}}});
          });
    serve(drive, "POST", "/api/v3/files/*/histories/*/recover",
          [](const RecordedRequest& request, const StandInSession& session) {
              const QJsonObject sent = body(request);
              // The body has to repeat both ids of the path as texts. For file 41 and history 61,
              // a body with the number 41 is refused, since text reads it as "".
              if (text(sent, "fileid") != segment(request, 3) ||
                  text(sent, "historyid") != segment(request, 5)) {
                  return invalid("fileid and historyid must name the path's file and history");
              }
              return replies::object(history(session, segment(request, 3), segment(request, 5)));
          });
}

void DoviStandIn::addCorpMemoAndLabelRoutes(StandInService& documents) {
    serve(documents, "GET", "/api/v3/mine/corp/*/member",
          [](const RecordedRequest& request, const StandInSession& s) {
              // The corp id sits one segment further on than ids in most routes: in
              // "/api/v3/mine/corp/9/member" the 9 is segment 4.
              const QJsonObject member{{"nickname", "Ann"},
                                       {"userid", number(s.userId)},
                                       {"corpid", number(segment(request, 4))},
                                       {"role", "admin"},
                                       {"account", "ann@example.test"}};
              // The answer is a bare array, which an object reply cannot hold, so the JSON text is
              // made here.
              return StandInAnswer::json(
                  QJsonDocument(QJsonArray{member}).toJson(QJsonDocument::Compact).toStdString());
          });
    serve(documents, "GET", "/api/v3/profiles",
          [this](const RecordedRequest& request, const StandInSession& s) {
              return getReadMemory(request, s);
          });
    serve(documents, "PUT", "/api/v3/profiles",
          [this](const RecordedRequest& request, const StandInSession& s) {
              return setReadMemory(request, s);
          });
    serve(documents, "GET", "/api/v3/labels/*/files",
          [](const RecordedRequest& request, const StandInSession& s) {
              // The label id shows up in the file name: label 8 lists label-8.docx.
              const QJsonObject labelled =
                  fileV3(s, "42", "5", "0", "label-" + segment(request, 3) + ".docx");
              return replies::object(QJsonObject{{"files", QJsonArray{labelled}}});
          });
    // Serves both setting and removing a label. The group id is checked for its type and then
    // dropped, and no label is stored, so the label's file list stays as it is.
    const Reply label = [](const RecordedRequest& request, const StandInSession&) {
        long long groupId = 0;
        return numberMember(body(request), "groupid", groupId) ? ok() : invalid("groupid must be a number");
    };
    serve(documents, "PUT", "/api/v3/files/*/labels/*", label);
    serve(documents, "DELETE", "/api/v3/files/*/labels/*", label);
    serve(documents, "POST", "/api/v3/files/labels/*/batch/delete",
          [](const RecordedRequest& request, const StandInSession&) {
              QJsonArray ids;
              return numberArray(body(request), "fileids", ids)
                         ? ok()
                         : invalid("fileids must be an array of numbers");
          });
}

StandInAnswer DoviStandIn::getReadMemory(const RecordedRequest& request, const StandInSession& session) {
    if (query(request, "key") != "read_memory") {
        return invalid("key must be read_memory");
    }
    // Held until the answer is built, because found points into the map that setReadMemory may be
    // changing from another request.
    std::lock_guard<std::mutex> guard(lock_);
    // Keyed by user and file, so two users reading the same file keep separate memories. A missing
    // fileid looks up "", which setReadMemory refuses to store.
    const auto found = readMemories_.find({session.userId, query(request, "fileid")});
    // A file without a memory is no error: the answer has mtime 0 and no value member.
    if (found == readMemories_.end()) {
        return replies::object(QJsonObject{{"mtime", 0}});
    }
    // The memory is stored as the text the client sent but answered as an object: a stored
    // {"page":3} comes back with page 3 under value.read_memory. Stored text that is not a JSON
    // object comes back as an empty one.
    const QJsonObject value =
        QJsonDocument::fromJson(QByteArray::fromStdString(found->second.second)).object();
    return replies::object(
        QJsonObject{{"mtime", found->second.first}, {"value", QJsonObject{{"read_memory", value}}}});
}

StandInAnswer DoviStandIn::setReadMemory(const RecordedRequest& request, const StandInSession& session) {
    const std::string fileId = query(request, "fileid");
    // The value must be a text that holds JSON. A client that sends the object itself is refused,
    // because text reads it as "".
    const std::string value = text(body(request), "value");
    if (query(request, "key") != "read_memory" || fileId.empty() || value.empty()) {
        return invalid("key, fileid and value are required");
    }
    // Drawn from the counter that also numbers new files and groups, so it is a rising number and
    // not a clock time, and two writes in a row may lie more than one apart.
    const long long mtime = ++nextId_;
    std::lock_guard<std::mutex> guard(lock_);
    // Replaces an earlier memory of the same user and file; only the latest is kept.
    readMemories_[{session.userId, fileId}] = {mtime, value};
    return replies::object(QJsonObject{{"mtime", mtime}});
}

void DoviStandIn::addFileRoutes(StandInService& documents) {
    serve(documents, "POST", "/api/v3/groups/*/files/new_empty",
          [this](const RecordedRequest& request, const StandInSession& s) {
              const QJsonObject sent = body(request);
              long long parentId = 0;
              // This route takes parentid as a number, while creating a folder or committing an
              // upload below takes it as a text.
              if (!numberMember(sent, "parentid", parentId)) {
                  return invalid("parentid must be a number");
              }
              return replies::object(fileV3(s, std::to_string(++nextId_), segment(request, 3),
                                            std::to_string(parentId), text(sent, "name")));
          });
    // A folder, or the commit of an uploaded file, which names its digest.
    serve(documents, "POST", "/api/v3/groups/*/files",
          [this](const RecordedRequest& request, const StandInSession& s) {
              const QJsonObject sent = body(request);
              // The presence of sha1 alone decides, even with an empty value. The digest sent is
              // not copied to the record, which carries the fixed one of fileV3.
              const bool commit = sent.contains("sha1");
              if (!sent.value("parentid").isString()) {
                  return invalid("parentid must be a text");
              }
              return replies::object(fileV3(s, std::to_string(++nextId_), segment(request, 3),
                                            text(sent, "parentid"), text(sent, "name"),
                                            commit ? "file" : "folder"));
          });
    // Capturing operation as a pointer works after the loop has ended because it points at a
    // string literal, which lives as long as the program. A pointer into a temporary string would
    // dangle by the time a request arrives.
    for (const char* operation : {"copy", "move", "delete"}) {
        serve(documents, "POST", std::string("/api/v3/groups/*/files/batch/") + operation,
              [operation](const RecordedRequest& request, const StandInSession&) {
                  QJsonArray ids;
                  if (!numberArray(body(request), "fileids", ids)) {
                      return invalid("fileids must be an array of numbers");
                  }
                  // The task id tells what was received: copying three files answers "copy-3".
                  const std::string task = std::string(operation) + "-" + std::to_string(ids.size());
                  return replies::object(QJsonObject{{"result", "ok"}, {"taskid", qt(task)}});
              });
    }
    serve(documents, "PUT", "/api/v3/groups/*/files/*",
          [](const RecordedRequest& request, const StandInSession& s) {
              // In "/api/v3/groups/5/files/43" the group is segment 3 and the file segment 5. The
              // new name is only echoed; a later GET of the file still answers report.docx.
              return replies::object(
                  fileV3(s, segment(request, 5), segment(request, 3), "0", text(body(request), "fname")));
          });
    serve(documents, "GET", "/api/v3/groups/*/files/*",
          [](const RecordedRequest& request, const StandInSession& s) {
              return replies::object(fileV3(s, segment(request, 5), segment(request, 3), "0", "report.docx"));
          });
    serve(documents, "GET", "/api/v3/groups/*/files/batch/progress",
          [](const RecordedRequest& request, const StandInSession&) {
              // Any task id that is not empty counts as finished, so a client that polls is done
              // after its first request.
              if (query(request, "taskid").empty()) {
                  return invalid("taskid is required");
              }
              return replies::object(QJsonObject{{"done", true}, {"progress", 100}});
          });
    serve(documents, "GET", "/api/v3/files/*/preview",
          [](const RecordedRequest& request, const StandInSession&) {
              return replies::object(
                  QJsonObject{{"preview_url", qt("https://preview.example.test/" + segment(request, 3))}});
          });
    // Shared by group files and histories; the path repeated in the url shows which of the two was
    // asked for. A store named in the query is echoed, and without one the answer says tq7.
    const Reply download = [](const RecordedRequest& request, const StandInSession&) {
        const std::string store = query(request, "store").empty() ? "tq7" : query(request, "store");
        const QJsonObject file{{"url", qt("https://store.example.test" + request.path())},
                               {"sha1", "a94a8fe5ccb19ba61c4c0873d391e987982fbbd3"},
                               {"store", qt(store)}};
        return replies::object(QJsonObject{{"result", "ok"}, {"fileinfo", file}});
    };
    serve(documents, "GET", "/api/v3/groups/*/files/*/download", download);
    serve(documents, "GET", "/api/v3/files/*/histories/*/download", download);
}

void DoviStandIn::addGroupAndRoamingRoutes(StandInService& documents) {
    serve(documents, "POST", "/api/v3/groups",
          [this](const RecordedRequest& request, const StandInSession& s) {
              // The group gets a fresh id but is not kept, so the group list below does not show
              // it.
              return replies::object(
                  group(s, std::to_string(++nextId_), text(body(request), "name"), "normal", false));
          });
    serve(documents, "GET", "/api/v3/groups", [](const RecordedRequest& request, const StandInSession& s) {
        const bool recent = query(request, "include") == "recent_members";
        const std::string ignore = query(request, "ignore");
        QJsonArray groups{group(s, "5", "Team", "normal", recent)};
        // ignore is searched as plain text, so its separators do not matter: "tmp,special" leaves
        // only group 5, and an empty one lists all three groups.
        if (ignore.find("tmp") == std::string::npos) {
            groups.append(group(s, "6", "Scratch", "tmp", recent));
        }
        if (ignore.find("special") == std::string::npos) {
            groups.append(group(s, "7", "Mine", "special", recent));
        }
        return replies::object(QJsonObject{{"groups", groups}});
    });
    // Registered ahead of the route for a single group, whose wildcard fits this path too; keep
    // the two in that order.
    serve(documents, "GET", "/api/v3/groups/special", [](const RecordedRequest&, const StandInSession& s) {
        return replies::object(group(s, "7", "Mine", "special", false));
    });
    serve(documents, "POST", "/api/v3/groups/root_permission",
          [](const RecordedRequest& request, const StandInSession&) {
              QJsonArray ids;
              if (!numberArray(body(request), "groupids", ids)) {
                  return invalid("groupids must be an array of numbers");
              }
              QJsonArray permissions;
              // Answers one entry per id, in the order sent and with duplicates kept; an empty
              // list gives an empty permission array.
              for (const QJsonValue& id : ids) {
                  permissions.append(QJsonObject{{"groupid", id}, {"fileid", 0}, {"user_acl", rights()}});
              }
              return replies::object(QJsonObject{{"permission", permissions}});
          });
    serve(documents, "GET", "/api/v3/groups/*", [](const RecordedRequest& request, const StandInSession& s) {
        // Any group id exists and is called Team, even 6 and 7, which the list names differently.
        return replies::object(
            group(s, segment(request, 3), "Team", "normal", query(request, "include") == "recent_members"));
    });
    serve(documents, "GET", "/api/v3/groups/*/files",
          [](const RecordedRequest& request, const StandInSession& s) {
              // Without a parentid the listing is that of the root, 0. The one file found repeats
              // the group and parent asked for.
              const std::string parent =
                  query(request, "parentid").empty() ? "0" : query(request, "parentid");
              return replies::object(QJsonObject{
                  {"files", QJsonArray{fileV3(s, "43", segment(request, 3), parent, "inside.docx")}}});
          });
    serve(documents, "POST", "/api/v3/groups/*/members",
          [](const RecordedRequest& request, const StandInSession&) {
              const QJsonObject sent = body(request);
              QJsonArray ids;
              if (!numberArray(sent, "userids", ids)) {
                  return invalid("userids must be an array of numbers");
              }
              QJsonArray members;
              for (const QJsonValue& id : ids) {
                  // The default applies when role is absent and also when it is not a text; all
                  // ids sent get the same role.
                  members.append(QJsonObject{{"id", id}, {"role", sent.value("role").toString("member")}});
              }
              return replies::object(QJsonObject{{"members", members}});
          });
    // Reads neither path nor body, so deleting succeeds for any id, and repeating it succeeds
    // again.
    const Reply done = [](const RecordedRequest&, const StandInSession&) { return ok(); };
    serve(documents, "DELETE", "/api/v3/groups/*/members/*", done);
    serve(documents, "DELETE", "/api/v3/groups/*", done);
    serve(documents, "PUT", "/api/v3/groups/*/members/*",
          [](const RecordedRequest& request, const StandInSession&) {
              // Only the presence of role is checked, not its value or type.
              return body(request).contains("role") ? ok() : invalid("role is required");
          });

    serve(documents, "GET", "/api/v3/roaming", [](const RecordedRequest&, const StandInSession& s) {
        return replies::object(QJsonObject{{"roamings", QJsonArray{roaming(s, "44")}}});
    });
    serve(documents, "POST", "/api/v3/roaming/batch/destory",
          [](const RecordedRequest& request, const StandInSession&) {
              QJsonArray ids;
              return numberArray(body(request), "fileids", ids)
                         ? ok()
                         : invalid("fileids must be an array of numbers");
          });
    serve(documents, "DELETE", "/api/v3/roaming/*", done);
}

void DoviStandIn::addLinkRoutes(StandInService& documents) {
    serve(documents, "GET", "/api/v3/links", [](const RecordedRequest&, const StandInSession& s) {
        return replies::object(QJsonObject{{"links", QJsonArray{link(s, "sid-a1", "45", false)}}});
    });
    // Like groups/special, this fixed path has to come before the wildcard route for a single
    // link, which would fit it as well.
    serve(documents, "GET", "/api/v3/links/create_info", [](const RecordedRequest&, const StandInSession&) {
        return replies::object(QJsonObject{{"created", 1}, {"limit", 100}, {"result", "ok"}});
    });
    serve(documents, "GET", "/api/v3/links/*", [](const RecordedRequest& request, const StandInSession& s) {
        return replies::object(link(s, segment(request, 3), "45", query(request, "include") == "members"));
    });
    serve(documents, "POST", "/api/v3/links", [](const RecordedRequest& request, const StandInSession& s) {
        const QJsonObject sent = body(request);
        // Both an absent reset and the text "true" are refused. In this route include is read from
        // the body, while reading a link takes it from the query.
        if (!sent.value("reset").isBool()) {
            return invalid("reset must be a bool");
        }
        return replies::object(link(s, "sid-new", text(sent, "fileid"), text(sent, "include") == "members"));
    });
    serve(documents, "PUT", "/api/v3/links/*", [](const RecordedRequest& request, const StandInSession& s) {
        QJsonObject updated = link(s, segment(request, 3), "45", false);
        // The permission is added beside the link as it was sent; the one inside link stays
        // "read". Inserting an undefined value removes the key in Qt, so a body without permission
        // gives an answer without user_permission.
        updated.insert("user_permission", body(request).value("permission"));
        return replies::object(updated);
    });
    serve(documents, "PUT", "/api/v3/links/*/chkcode",
          [](const RecordedRequest& request, const StandInSession&) {
              const QJsonObject sent = body(request);
              // Presence decides, not content: an empty chkcode is echoed as empty, and only a
              // body without the member gets the generated-looking "k3y9".
              const std::string code = sent.contains("chkcode") ? text(sent, "chkcode") : "k3y9";
              return replies::object(QJsonObject{{"id", qt(segment(request, 3))}, {"chkcode", qt(code)}});
          });
    const Reply done = [](const RecordedRequest&, const StandInSession&) { return ok(); };
    serve(documents, "DELETE", "/api/v3/links/*", done);
    serve(documents, "POST", "/api/v3/links/*/members",
          [](const RecordedRequest& request, const StandInSession&) {
              const QJsonObject sent = body(request);
              QJsonArray ids;
              if (!numberArray(sent, "userids", ids)) {
                  return invalid("userids must be an array of numbers");
              }
              QJsonArray members;
              for (const QJsonValue& id : ids) {
                  // Each id comes back with the permission sent for the whole list, or "read" when
                  // that is absent or no text.
                  members.append(
                      QJsonObject{{"id", id}, {"permission", sent.value("permission").toString("read")}});
              }
              return replies::object(QJsonObject{{"members", members}});
          });
    serve(documents, "PUT", "/api/v3/links/*/members/*",
          [](const RecordedRequest& request, const StandInSession&) {
              // The member is named twice, in segment 5 of the path and as a text in the body, and
              // the two must agree; a number in the body does not match.
              return text(body(request), "memberid") == segment(request, 5)
                         ? ok()
                         : invalid("memberid must name the member");
          });
    serve(documents, "DELETE", "/api/v3/links/*/members/*", done);
    // Anybody who has the share id may read what the link shows: no session needed.
    documents.route(
        "GET", "/api/v3/links/*/public_info",
        [](const RecordedRequest& request) {
            // This handler is registered without checked, so it has no session and changes neither
            // count. The share id must be given both in the path and as the sid query value.
            if (query(request, "sid") != segment(request, 3)) {
                return invalid("sid must name the path's link");
            }
            // Built by hand rather than with link, which needs a session for the creator and the
            // user id.
            QJsonObject shown{{"id", 45},
                              {"fname", "shared.docx"},
                              {"link", QJsonObject{{"sid", qt(segment(request, 3))}}}};
            return replies::object(shown);
        },
        StandInService::Auth::Unsigned);
}

void DoviStandIn::addRecycleRoutes(StandInService& documents) {
    // Here fileinfo is an array of files, while the route for one deleted file answers an object
    // under the same name.
    serve(documents, "GET", "/api/v3/recycles", [](const RecordedRequest&, const StandInSession&) {
        return replies::object(QJsonObject{{"fileinfo", QJsonArray{recovered("46", "5")}}});
    });
    // A group's bin answers the bare array.
    serve(documents, "GET", "/api/v3/groups/*/recycles",
          [](const RecordedRequest& request, const StandInSession&) {
              // The file takes the group of the path, so each group's bin holds its own file 47.
              const QJsonArray files{recovered("47", segment(request, 3))};
              return StandInAnswer::json(QJsonDocument(files).toJson(QJsonDocument::Compact).toStdString());
          });
    const Reply done = [](const RecordedRequest&, const StandInSession&) { return ok(); };
    // Recovering or removing a batch checks the ids and changes nothing; the bins list the same
    // files afterwards.
    const Reply batch = [](const RecordedRequest& request, const StandInSession&) {
        QJsonArray ids;
        return numberArray(body(request), "fileids", ids) ? ok()
                                                          : invalid("fileids must be an array of numbers");
    };
    serve(documents, "DELETE", "/api/v3/recycles", done);
    serve(documents, "POST", "/api/v3/recycles/batch/recover", batch);
    serve(documents, "POST", "/api/v3/recycles/batch/destory", batch);
    serve(documents, "DELETE", "/api/files/*/recycle", done);
    serve(documents, "GET", "/api/files/*/recycle",
          [](const RecordedRequest& request, const StandInSession& s) {
              // This path has no version segment, so the file id is segment 2 and not 3. The ids
              // are texts here and the parent is called parent, unlike the numbers and parentid
              // that recovered gives, so the two records cannot share one builder as they stand.
              const QJsonObject file{{"fsha", "62cdb7020ff920e5aa642c3d4066950dd1f01f4d"},
                                     {"ctime", 1700000000},
                                     {"parent", "0"},
                                     {"fsize", 512},
                                     {"fver", 3},
                                     {"userid", qt(s.userId)},
                                     {"ftype", "file"},
                                     {"fname", "old.docx"},
                                     {"mtime", 1700000200},
                                     {"groupid", "5"},
                                     {"fileid", qt(segment(request, 2))}};
              return replies::object(QJsonObject{{"result", "ok"}, {"fileinfo", file}});
          });
    // Emptying a group's bin is acknowledged only; the next listing still shows file 47.
    serve(documents, "DELETE", "/api/v3/groups/*/recycle", done);
}

}  // namespace pellora::test
