#include "support/DoviV3TransferStandIn.h"

#include <QJsonObject>

#include "support/StandInReplies.h"

namespace pellora::test {

using replies::qt;

namespace {

// A member that is missing or not a string reads as "", so a commit without a parentid is answered
// with parentid 0.
std::string text(const QJsonObject& object, const char* name) {
    return object.value(QLatin1String(name)).toString().toStdString();
}

}  // namespace

DoviV3TransferStandIn::DoviV3TransferStandIn(DoviStandIn& dovi, StandInService& documents,
                                             DoviFileStandIn& files)
    : files_(files) {
    // The handlers capture this, so the object must outlive every request to these routes.
    dovi.serveFirst(documents, "POST", "/api/v3/groups/*/files",
                    [this](const RecordedRequest& request, const StandInSession& session) {
                        return commit(request, session);
                    });
    dovi.serveFirst(documents, "GET", "/api/v3/groups/*/files/*/download",
                    [this](const RecordedRequest& request, const StandInSession&) {
                        return download(replies::pathSegment(request, 5), request, false);
                    });
    // Segments count from zero: in /api/v3/files/12/histories/34/download, segment 5 is 34, the
    // version's id, not the file's 12.
    dovi.serveFirst(documents, "GET", "/api/v3/files/*/histories/*/download",
                    [this](const RecordedRequest& request, const StandInSession&) {
                        return download(replies::pathSegment(request, 5), request, true);
                    });
}

// With key "k", S3 and TQ7 give url/bucket/k, while "qn" gives url/k with no bucket. Any store
// name other than "s3" and "qn" falls through to TQ7.
std::string DoviV3TransferStandIn::storeUrl(const DoviStores& s, const DoviStoredFile& file) {
    if (file.store == "s3") {
        return s.s3Url + "/" + s.s3Bucket + "/" + file.key;
    }
    if (file.store == "qn") {
        return s.qiniuUrl + "/" + file.key;
    }
    return s.tq7Url + "/" + s.tq7Bucket + "/" + file.key;
}

StandInAnswer DoviV3TransferStandIn::commit(const RecordedRequest& request, const StandInSession& session) {
    QJsonObject sent;
    replies::bodyObject(request, sent);
    std::string sha1;
    std::string store;
    std::string name;
    if (!replies::stringMember(sent, "sha1", sha1) || !replies::stringMember(sent, "store", store) ||
        !replies::stringMember(sent, "name", name) || !sent.value("size").isDouble()) {
        return replies::failure(400, "InvalidArgument", "a commit names its sha1, store, name and size");
    }
    DoviStoredFile file;
    file.store = store;
    file.sha1 = sha1;
    file.key = sha1;
    file.size = sent.value("size").toVariant().toLongLong();
    // For "s3" the posted sha1 is an ETag, so the key and sha1 set above are provisional; s3File
    // replaces both before the file is stored.
    if (store == "s3") {
        if (const std::string wrong = s3File(request, session, file); !wrong.empty()) {
            return replies::failure(400, "InvalidArgument", wrong);
        }
    }
    // Taken only after the checks, so a refused commit uses up no id. The first commit gets 8001,
    // stored under the text "8001" that a download path carries.
    const long long id = ++nextId_;
    files_.addFile(std::to_string(id), file);
    const QJsonObject person{
        {"id", qt(session.userId).toLongLong()}, {"name", "Ann"}, {"avatar", ""}, {"corpid", 0}};
    QJsonObject acl;
    for (const char* right : {"read", "new_empty", "upload", "update", "rename", "move", "copy", "share",
                              "delete", "download", "secret"}) {
        acl.insert(QLatin1String(right), 1);
    }
    const QJsonObject record{{"id", id},
                             {"groupid", qt(replies::pathSegment(request, 3)).toLongLong()},
                             {"parentid", qt(text(sent, "parentid")).toLongLong()},
                             {"fname", qt(name)},
                             {"fsize", file.size},
                             {"ftype", "file"},
                             {"ctime", 1700000000},
                             {"mtime", 1700000100},
                             {"fver", 1},
                             {"fsha", qt(file.sha1)},
                             {"storeid", qt(file.key)},
                             {"deleted", false},
                             {"creator", person},
                             {"modifier", person},
                             {"store", 3},
                             {"user_acl", acl}};
    return replies::object(record);
}

std::string DoviV3TransferStandIn::s3File(const RecordedRequest& request, const StandInSession& session,
                                          DoviStoredFile& file) {
    QJsonObject sent;
    replies::bodyObject(request, sent);
    DoviS3Upload upload;
    if (!files_.takeS3Upload(session.userId, replies::pathSegment(request, 3), text(sent, "parentid"),
                             text(sent, "name"), upload)) {
        return "no S3 upload was granted for " + text(sent, "name");
    }
    if (file.size != upload.size) {
        return "the size is not the size the upload was granted for";
    }
    const DoviStores stores = files_.stores();
    const std::string etag = stores.s3ETag ? stores.s3ETag(upload.bucket, upload.key) : std::string();
    // An unset s3ETag callback also ends here. This test must precede the comparison below, where
    // an empty sha1 would equal an empty ETag.
    if (etag.empty()) {
        return "the store holds no object " + upload.key;
    }
    if (file.sha1 != etag) {
        return "sha1 must be the ETag the store gave the object";
    }
    // The size already equals the granted one, so only the key and hash change; the commit's
    // answer then shows the real SHA-1 as fsha.
    file.key = upload.key;
    file.sha1 = upload.sha1;
    return std::string();
}

// The query is checked before the lookup, so a bad isblocks answers 400 even for an unknown id.
// Both isblocks values lead to the same answer.
StandInAnswer DoviV3TransferStandIn::download(const std::string& id, const RecordedRequest& request,
                                              bool history) const {
    const std::string blocks = request.queryValue("isblocks");
    if (blocks != "true" && blocks != "false") {
        return replies::failure(400, "InvalidArgument", "isblocks must be true or false");
    }
    if (history && request.queryValue("groupid").empty()) {
        return replies::failure(400, "InvalidArgument", "a history download names its group");
    }
    DoviStoredFile file;
    if (!files_.findFile(id, file)) {
        return replies::failure(404, "fileNotExists", "no file " + id);
    }
    // A multipart upload ends as one object of the TQ7 store, read like any other.
    if (file.store == "bigtq7") {
        // Only the local copy is renamed, and before the answer is built, so both its URL and its
        // store field speak of "tq7".
        file.store = "tq7";
    }
    const QJsonObject info{
        {"url", qt(storeUrl(files_.stores(), file))}, {"sha1", qt(file.sha1)}, {"store", qt(file.store)}};
    return replies::object(QJsonObject{{"result", "ok"}, {"fileinfo", info}});
}

}  // namespace pellora::test
