/*
 * Answers the file routes of a document service for tests, from upload through commit to download.
 * Upload handlers check the request, pick a store and hand out the credentials or signatures held
 * in stores_; commit handlers record the file in files_ under an id, and download and metadata
 * requests look that id up, falling back to a made-up file. s3Uploads_ and plannedBlocks_ carry
 * what an upload announced until it is taken or committed. lock_ guards these members and is not
 * recursive, so handlers copy the settings first and lock briefly afterwards. Handlers capture
 * this, so the object must outlive their use.
 */
#include "support/DoviFileStandIn.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <cctype>

#include "support/StandInReplies.h"

namespace pellora::test {

namespace {

using replies::failure;
using replies::qt;

// The full block size, 4194304 bytes. blockUpload holds every block but the last to exactly this,
// so a file of 10485760 bytes comes as 4194304, 4194304 and 2097152.
constexpr long long kRvBlockSize = 4 * 1024 * 1024;

// The common refusal of the handlers here: status 400 with one fixed code, so tests tell the cases
// apart by the text in what.
StandInAnswer invalid(const std::string& what) {
    return failure(400, "InvalidArgument", what);
}

// Segment index of the path (after the leading '/'), "" when it has fewer.
std::string segment(const RecordedRequest& request, size_t index) {
    // Counting starts at 0 behind the leading slash: in "/api/files/77/download" index 1 is
    // "files" and index 2 is "77". Handlers pass fixed indexes, so a changed route pattern needs
    // its index changed too.
    const std::string path = request.path();
    size_t start = 1;
    for (size_t i = 0; start <= path.size(); ++i) {
        // The last segment has no slash after it; find then gives npos, which min cuts to the
        // path's length. The next start lies one past that length and ends the loop.
        const size_t end = std::min(path.find('/', start), path.size());
        if (i == index) {
            return path.substr(start, end - start);
        }
        start = end + 1;
    }
    return std::string();
}

// The return value of bodyObject is dropped, so an unreadable body is not reported here. The
// handlers notice it through the members they require.
QJsonObject body(const RecordedRequest& request) {
    QJsonObject object;
    replies::bodyObject(request, object);
    return object;
}

// A member that is absent or no string reads as "", so callers that must tell these from an empty
// text run checkMembers first.
std::string text(const QJsonObject& object, const char* name) {
    return object.value(QLatin1String(name)).toString().toStdString();
}

// Converting 4.5 to a whole number changes it, so the comparison fails, while 4.0 passes like 4.
// The text "4" fails at isDouble. Negative numbers pass, so ranges are left to the caller.
bool isWholeNumber(const QJsonValue& value) {
    return value.isDouble() && value.toDouble() == static_cast<double>(value.toVariant().toLongLong());
}

// An absent member reads as 0, and a text holding digits would be converted as well; the type
// check has to come before this call.
long long number(const QJsonObject& object, const char* name) {
    return object.value(QLatin1String(name)).toVariant().toLongLong();
}

// Digits alone pass, so a sign, a decimal point or an empty text fails. The length has no limit
// because nothing is converted. Taking each char as unsigned keeps isdigit defined for bytes above
// 127.
bool isDecimal(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Upper and lower case digits both pass. The length is exact: blockUpload asks for 40 for a sha1
// and 32 for an md5.
bool isHex(const std::string& text, size_t length) {
    return text.size() == length &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c); });
}

// What a member the service reads must be; "" when it is that, else what is wrong.
enum class Kind { kText, kNumber, kBool };

// Reports the first misfit only, in the order of the lists, required members before optional ones.
// A missing required member yields an undefined value, which fits no kind, so it gets the same
// text as a wrong type: {"name": 3} and {} both give "name must be a text". Members outside both
// lists go unnoticed.
std::string checkMembers(const QJsonObject& object,
                         std::initializer_list<std::pair<const char*, Kind>> required,
                         std::initializer_list<std::pair<const char*, Kind>> optional = {}) {
    const auto fits = [](const QJsonValue& value, Kind kind) {
        switch (kind) {
            case Kind::kText:
                return value.isString();
            case Kind::kNumber:
                return isWholeNumber(value);
            case Kind::kBool:
                return value.isBool();
        }
        // Reached only for a value outside the enumeration; without it the lambda would have a
        // path that returns nothing.
        return false;
    };
    // Indexed by the numeric value of Kind, so the order here must match the enumerators and a new
    // kind needs its text at the same position.
    static const char* const kKindNames[] = {"a text", "a number", "a JSON boolean"};
    for (const auto& [name, kind] : required) {
        if (!fits(object.value(QLatin1String(name)), kind)) {
            return std::string(name) + " must be " + kKindNames[static_cast<int>(kind)];
        }
    }
    // An optional member may be left out but not sent as null: contains() is true for null, and
    // null fits none of the kinds.
    for (const auto& [name, kind] : optional) {
        if (object.contains(QLatin1String(name)) && !fits(object.value(QLatin1String(name)), kind)) {
            return std::string(name) + " must be " + kKindNames[static_cast<int>(kind)] + " when present";
        }
    }
    return std::string();
}

// commit_metas, when present: an array of {"commit_meta": text}.
bool commitMetasValid(const QJsonObject& object) {
    // Absence is valid, since not every commit carries metas. Once the member is there, null or an
    // empty array is refused below.
    if (!object.contains("commit_metas")) {
        return true;
    }
    const QJsonValue metas = object.value("commit_metas");
    if (!metas.isArray() || metas.toArray().isEmpty()) {
        return false;
    }
    for (const QJsonValue& meta : metas.toArray()) {
        // The size test refuses extra members, so {"commit_meta": "a", "x": 1} fails although its
        // commit_meta is a text.
        if (!meta.isObject() || meta.toObject().size() != 1 ||
            !meta.toObject().value("commit_meta").isString()) {
            return false;
        }
    }
    return true;
}

// The ids of a joined list; false when the text names an empty id.
bool splitIds(const std::string& joined, std::vector<std::string>& ids) {
    size_t start = 0;
    // The comparison includes the end of the text so that a trailing comma is seen: "1,2," starts
    // a last round at position 4, finds an empty id there and fails. An empty text fails in the
    // first round for the same reason.
    while (start <= joined.size()) {
        const size_t end = std::min(joined.find(',', start), joined.size());
        ids.push_back(joined.substr(start, end - start));
        // The empty id has already been appended when this fails, so the contents of ids are of no
        // use after false.
        if (ids.back().empty()) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

// A batch answer: ids that are no decimal number do not exist.
StandInAnswer batch(const RecordedRequest& request) {
    // Both members are optional and only fileids affects the answer; targetid is just checked for
    // its type. Nothing is moved, copied or deleted in files_, so a file stays available after a
    // batch that names it.
    const QJsonObject sent = body(request);
    if (const std::string wrong =
            checkMembers(sent, {}, {{"fileids", Kind::kText}, {"targetid", Kind::kText}});
        !wrong.empty()) {
        return invalid(wrong);
    }
    std::vector<std::string> ids;
    if (sent.contains("fileids") && !splitIds(text(sent, "fileids"), ids)) {
        return invalid("fileids names an empty id");
    }
    // A bad id does not fail the request: "7,x9" still answers "ok", with x9 alone in faillist.
    // Without fileids the list is empty.
    QJsonArray failed;
    for (const std::string& id : ids) {
        if (!isDecimal(id)) {
            failed.append(
                QJsonObject{{"fileid", qt(id)}, {"result", "fileNotExists"}, {"msg", "no such file"}});
        }
    }
    return replies::object(QJsonObject{{"result", "ok"}, {"faillist", failed}});
}

// The C locale keeps day and month names English whatever the machine's language is, and the UTC
// time is what makes the quoted, literal GMT true.
std::string httpDate() {
    return QLocale::c()
        .toString(QDateTime::currentDateTimeUtc(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"))
        .toStdString();
}

// Digest, size, store and key come from the stored file, the user from the session, and the id,
// group and name from the caller. The times, version, parent and nickname are constants, so
// repeated answers for the same input are equal and tests can compare them.
QJsonObject fileInfo(const StandInSession& session, const std::string& id, const std::string& groupId,
                     const std::string& name, const DoviStoredFile& file) {
    return QJsonObject{{"fsha", qt(file.sha1)},
                       {"ctime", 1700000000},
                       {"parent", "0"},
                       {"fsize", file.size},
                       {"fver", 1},
                       {"userid", qt(session.userId)},
                       {"ftype", "file"},
                       {"fname", qt(name)},
                       {"mtime", 1700000100},
                       {"groupid", qt(groupId)},
                       {"fileid", qt(id)},
                       {"store", qt(file.store)},
                       {"storeid", qt(file.key)},
                       {"user_nickname", "Ann"}};
}

StandInAnswer fileAnswer(const QJsonObject& file) {
    return replies::object(QJsonObject{{"result", "ok"}, {"fileinfo", file}});
}

// A file this stand-in knows nothing about: one made-up object of the default store.
DoviStoredFile madeUpFile(const std::string& id, const std::string& store) {
    // The result depends on the arguments alone, so id "12" gives the key "object-12" each time.
    // It is not put into files_, and its block list is left as DoviStoredFile creates it.
    DoviStoredFile file;
    file.store = store;
    file.key = "object-" + id;
    file.sha1 = "a94a8fe5ccb19ba61c4c0873d391e987982fbbd3";
    file.md5 = "098f6bcd4621d373cade4e832627b4f6";
    file.size = 4;
    return file;
}

}  // namespace

DoviFileStandIn::DoviFileStandIn(DoviStandIn& dovi, StandInService& documents) {
    addUploadRoutes(dovi, documents);
    addCommitRoutes(dovi, documents);
    addDownloadRoutes(dovi, documents);
    addFileRoutes(dovi, documents);
}

// Replaces the settings as a whole. A handler that has already made its copy finishes with the old
// ones, so a change applies to requests that read the settings afterwards.
void DoviFileStandIn::setStores(const DoviStores& stores) {
    std::lock_guard<std::mutex> guard(lock_);
    stores_ = stores;
}

// Returns a copy made under the lock, so a handler sees one consistent set of addresses, buckets
// and credentials. Calling this with lock_ held would deadlock.
DoviStores DoviFileStandIn::stores() const {
    std::lock_guard<std::mutex> guard(lock_);
    return stores_;
}

// An id that is already there gets the new file. Commits write to the same map, so a test can
// prepare a file that a later commit replaces.
void DoviFileStandIn::addFile(const std::string& id, const DoviStoredFile& file) {
    std::lock_guard<std::mutex> guard(lock_);
    files_[id] = file;
}

// Leaves out as it was when the id is unknown; callers then use madeUpFile in place of it.
bool DoviFileStandIn::findFile(const std::string& id, DoviStoredFile& out) const {
    std::lock_guard<std::mutex> guard(lock_);
    const auto found = files_.find(id);
    if (found == files_.end()) {
        return false;
    }
    out = found->second;
    return true;
}

// Hands out an announced S3 upload once: the entry is removed, so a second call with the same
// values returns false. The name must be the one univUpload answered with, which is the proposed
// name when the settings have one.
bool DoviFileStandIn::takeS3Upload(const std::string& userId, const std::string& groupId,
                                   const std::string& parentId, const std::string& name, DoviS3Upload& out) {
    std::lock_guard<std::mutex> guard(lock_);
    const auto found = s3Uploads_.find({userId, groupId, parentId, name});
    if (found == s3Uploads_.end()) {
        return false;
    }
    // Copied before the erase, which invalidates the iterator.
    out = found->second;
    s3Uploads_.erase(found);
    return true;
}

// The plan is left in place, so a repeated commit with the same file meta finds its blocks again.
// An unknown meta gives an empty array, which download() later describes as a single block.
QJsonArray DoviFileStandIn::blocksOf(const std::string& fileMeta) const {
    std::lock_guard<std::mutex> guard(lock_);
    const auto found = plannedBlocks_.find(fileMeta);
    return found == plannedBlocks_.end() ? QJsonArray() : found->second;
}

void DoviFileStandIn::addUploadRoutes(DoviStandIn& dovi, StandInService& documents) {
    dovi.serve(documents, "POST", "/api/files/upload/univ_request",
               [this](const RecordedRequest& request, const StandInSession& session) {
                   return univUpload(request, session);
               });
    dovi.serve(documents, "POST", "/api/files/upload/tq7_block",
               [this](const RecordedRequest& request, const StandInSession&) { return tq7Block(request); });
    dovi.serve(
        documents, "POST", "/api/files/upload/request",
        [this](const RecordedRequest& request, const StandInSession&) { return blockUpload(request); });
    dovi.serve(documents, "GET", "/api/files/upload/request",
               [this](const RecordedRequest& request, const StandInSession&) {
                   if (!isDecimal(request.queryValue("size"))) {
                       return invalid("size must be a decimal number");
                   }
                   // A single copy supplies both address and bucket, so a setStores() call in
                   // between cannot mix old and new values in one URL.
                   const DoviStores s = stores();
                   return replies::object(QJsonObject{{"upload_url", qt(s.tq7Url + "/" + s.tq7Bucket)}});
               });
    dovi.serve(documents, "GET", "/api/files/upload/permission",
               [](const RecordedRequest& request, const StandInSession&) {
                   const std::string size = request.queryValue("size");
                   // The size may be left out here, so the raw query tells whether one was sent: a
                   // request without it passes, while size=abc is refused.
                   if (request.query().find("size=") != std::string::npos && !isDecimal(size)) {
                       return invalid("size must be a decimal number");
                   }
                   return replies::object(QJsonObject{{"result", "ok"}, {"msg", ""}});
               });
    dovi.serve(documents, "GET", "/api/files/uptoken",
               [this](const RecordedRequest& request, const StandInSession&) {
                   // The hash becomes the object key in the token. Unlike univUpload this records
                   // nothing in s3Uploads_, so takeS3Upload does not find uploads begun this way.
                   if (request.queryValue("hash").empty() || !isDecimal(request.queryValue("size"))) {
                       return invalid("hash and size are required");
                   }
                   const DoviStores s = stores();
                   const QJsonObject token{{"accesskey", qt(s.s3AccessKey)},
                                           {"secretkey", qt(s.s3SecretKey)},
                                           {"sessiontoken", qt(s.s3SessionToken)},
                                           {"bucket", qt(s.s3Bucket)},
                                           {"expires", s.s3Expires},
                                           {"key", qt(request.queryValue("hash"))}};
                   return replies::object(QJsonObject{{"uptoken", token}});
               });
}

// Handles an upload in one piece: check the members, settle the store, add what that store needs
// to uploadinfo, then remember an S3 upload for takeS3Upload. The exist flag comes from the
// settings alone, and uploadinfo is sent whichever value it has.
StandInAnswer DoviFileStandIn::univUpload(const RecordedRequest& request, const StandInSession& session) {
    const QJsonObject sent = body(request);
    const std::string wrong = checkMembers(sent,
                                           {{"store", Kind::kText},
                                            {"name", Kind::kText},
                                            {"sha1", Kind::kText},
                                            {"size", Kind::kNumber},
                                            {"check_exist", Kind::kBool}},
                                           {{"groupid", Kind::kText},
                                            {"parentid", Kind::kText},
                                            {"type", Kind::kText},
                                            {"checkname", Kind::kBool}});
    if (!wrong.empty()) {
        return invalid(wrong);
    }
    const DoviStores s = stores();
    const std::string requested = text(sent, "store");
    // uploadChoice lets a test answer with another store than the one asked for. If it maps "tq7"
    // to "s3", a request for tq7 gets an S3 uptoken; a store without an entry is kept as
    // requested.
    const auto choice = s.uploadChoice.find(requested);
    const std::string store = choice == s.uploadChoice.end() ? requested : choice->second;
    // The object key is the content's sha1, so two uploads of the same content get the same key.
    const std::string key = text(sent, "sha1");

    QJsonObject info{{"store", qt(store)}};
    if (store == "s3") {
        info.insert("uptoken", QJsonObject{{"accesskey", qt(s.s3AccessKey)},
                                           {"secretkey", qt(s.s3SecretKey)},
                                           {"sessiontoken", qt(s.s3SessionToken)},
                                           {"bucket", qt(s.s3Bucket)},
                                           {"expires", s.s3Expires},
                                           {"key", qt(key)}});
    } else if ((store == "tq7" || store == "bigtq7") && s.tq7Sign) {
        // A signing function in the settings takes precedence over the fixed authorization below.
        // It gets the configured content type because the members checked above include none.
        info.insert("put_auth", s.tq7Sign(store, key, s.tq7ContentType));
    } else if (store == "tq7" || store == "bigtq7") {
        info.insert("put_auth", QJsonObject{{"upload_url", qt(s.tq7Url + "/" + s.tq7Bucket + "/" + key)},
                                            {"authorization", qt(s.tq7Authorization)},
                                            {"bucket_name", qt(s.tq7Bucket)},
                                            {"object_key", qt(key)},
                                            {"date", qt(httpDate())},
                                            {"content_type", qt(s.tq7ContentType)},
                                            {"x-tqs-newfilename-in-body", false}});
    } else if (store == "qn") {
        info.insert("token", qt(s.qiniuToken));
        info.insert("upload_url", qt(s.qiniuUrl));
        // The qn answer shares s3Expires with the S3 token, so changing that setting moves both.
        info.insert("expires", s.s3Expires);
    } else if (store != "rv") {
        // An rv store passes this test without credentials, because its blocks are negotiated
        // through blockUpload. Any other name ends here, including an unknown one that
        // uploadChoice supplied.
        return failure(400, "StoreNotSupported", "no store named " + store);
    }
    // A proposed name tells the client that its own name is taken and which one to use instead;
    // both members are left out otherwise.
    if (!s.proposedName.empty()) {
        info.insert("exist_fname", true);
        info.insert("fname", qt(s.proposedName));
    }
    if (store == "s3") {
        // The commit names the file by the name the answer gives it.
        const std::string name = s.proposedName.empty() ? text(sent, "name") : s.proposedName;
        // The lock is taken only now: stores() above locks the same mutex.
        std::lock_guard<std::mutex> guard(lock_);
        // The order of these four values must match the lookup in takeS3Upload. A groupid or
        // parentid that was not sent counts as "", and a second request with the same four values
        // replaces the first.
        s3Uploads_[{session.userId, text(sent, "groupid"), text(sent, "parentid"), name}] =
            DoviS3Upload{s.s3Bucket, key, key, number(sent, "size")};
    }
    return replies::object(QJsonObject{{"exist", s.exist}, {"uploadinfo", info}});
}

// Signs one step of a multipart upload. It keeps no record of upload ids or finished parts, so
// steps may come in any order and each request is judged alone.
StandInAnswer DoviFileStandIn::tq7Block(const RecordedRequest& request) const {
    const QJsonObject sent = body(request);
    const std::string wrong =
        checkMembers(sent, {{"objectkey", Kind::kText}, {"stage", Kind::kText}, {"uploadid", Kind::kText}},
                     {{"content_type", Kind::kText}, {"part_number", Kind::kNumber}});
    if (!wrong.empty()) {
        return invalid(wrong);
    }
    const std::string stage = text(sent, "stage");
    const bool uploading = stage == "uploading";
    if (!uploading && stage != "complete" && stage != "abort") {
        return invalid("stage must be uploading, complete or abort");
    }
    // The first half refuses both mismatches: uploading without a part number and complete or
    // abort with one. The second half refuses part 0 and below, and runs number() only when the
    // member is known to be there.
    if (uploading != sent.contains("part_number") || (uploading && number(sent, "part_number") < 1)) {
        return invalid("a part number, 1 or more, goes with the stage uploading only");
    }
    const DoviStores s = stores();
    if (s.tq7SignStep) {
        // The argument of toString() applies only when content_type is absent, so an empty text
        // that was sent is passed on as empty. For complete and abort the part number reads as 0.
        const QJsonObject step =
            s.tq7SignStep(text(sent, "objectkey"), stage, text(sent, "uploadid"),
                          sent.value("content_type").toString(qt(s.tq7ContentType)).toStdString(),
                          static_cast<int>(number(sent, "part_number")));
        return replies::object(QJsonObject{{"object_key", sent.value("objectkey")}, {"uploadinfo", step}});
    }
    // For object k and upload u1 the address ends in "/k?partNumber=2&uploadId=u1" when part 2 is
    // uploaded, and in "/k?uploadId=u1" for complete and abort.
    std::string url = s.tq7Url + "/" + s.tq7Bucket + "/" + text(sent, "objectkey") + "?";
    if (uploading) {
        url += "partNumber=" + std::to_string(number(sent, "part_number")) + "&";
    }
    url += "uploadId=" + text(sent, "uploadid");
    const QJsonObject step{{"authorization", qt(s.tq7Authorization)},
                           {"bucket_name", qt(s.tq7Bucket)},
                           {"content_type", sent.value("content_type").toString(qt(s.tq7ContentType))},
                           {"date", qt(httpDate())},
                           {"url", qt(url)}};
    return replies::object(QJsonObject{{"object_key", sent.value("objectkey")}, {"uploadinfo", step}});
}

// Checks the announced blocks against the size, then either reports the content as present or
// plans an upload. The plan is stored under a new file meta, the handle with which a later commit
// finds the blocks through blocksOf().
StandInAnswer DoviFileStandIn::blockUpload(const RecordedRequest& request) {
    const QJsonObject sent = body(request);
    const std::string wrong =
        checkMembers(sent, {{"size", Kind::kNumber}},
                     {{"groupid", Kind::kText}, {"parentid", Kind::kText}, {"name", Kind::kText}});
    if (!wrong.empty()) {
        return invalid(wrong);
    }
    if (!sent.value("blockinfos").isArray()) {
        return invalid("blockinfos must be an array");
    }
    const QJsonArray blocks = sent.value("blockinfos").toArray();
    long long total = 0;
    for (int i = 0; i < blocks.size(); ++i) {
        // An entry that is no object turns into an empty one here, and so fails the digest check
        // that follows.
        const QJsonObject b = blocks[i].toObject();
        if (!isHex(text(b, "sha1"), 40) || !isHex(text(b, "md5"), 32) || !isWholeNumber(b.value("size"))) {
            return invalid("each block needs its sha1, md5 and size");
        }
        // Every block but the last is a whole block.
        const long long size = number(b, "size");
        // A short block may only come last: sizes 4194304 and 100 pass, 100 and 4194304 fail at
        // block 0. Empty and oversized blocks are refused anywhere.
        if (size <= 0 || size > kRvBlockSize || (i + 1 < blocks.size() && size != kRvBlockSize)) {
            return invalid("block " + std::to_string(i) + " has the wrong size");
        }
        total += size;
    }
    // Also settles the empty list: with no blocks the total is 0, so only a size of 0 is accepted.
    if (total != number(sent, "size")) {
        return invalid("the blocks do not add up to the size");
    }
    const DoviStores s = stores();
    const std::string id = nextId();
    // With exist set the client gets a store id and no plan, so there are no blocks to upload and
    // it can commit with this id as storid.
    if (s.exist) {
        return replies::object(QJsonObject{{"stoid", qt("rv-" + id)}});
    }
    const std::string fileMeta = "fm-" + id;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Stored before the answer is built, so the plan is there before the client can know the
        // file meta and commit with it.
        plannedBlocks_[fileMeta] = blocks;
    }
    QJsonArray metas;
    for (int i = 0; i < blocks.size(); ++i) {
        // One entry per announced block, in the same order, since the client matches them by
        // position. For id "7" and two blocks these are bm-7-0 and bm-7-1, both marked as not yet
        // there.
        metas.append(
            QJsonObject{{"block_meta", qt("bm-" + id + "-" + std::to_string(i))}, {"is_existed", 0}});
    }
    QJsonArray nodes;
    for (const std::string& node : s.rvNodeUrls) {
        nodes.append(qt(node));
    }
    return replies::object(QJsonObject{{"file_meta", qt(fileMeta)},
                                       {"secure_key", qt(s.rvSecureKey)},
                                       {"node_urls", nodes},
                                       {"block_metas", metas}});
}

// The last step of all commits and of new_empty: store the file, replacing one with the same id,
// and answer with its description. The name and group appear in this answer only; files_ does not
// keep them, so later metadata requests show fixed ones.
StandInAnswer DoviFileStandIn::commit(const std::string& id, const std::string& groupId,
                                      const DoviStoredFile& file, const std::string& name,
                                      const StandInSession& session) {
    {
        // Held for the write alone; the answer is built from the arguments after the inner scope
        // has released the lock.
        std::lock_guard<std::mutex> guard(lock_);
        files_[id] = file;
    }
    return fileAnswer(fileInfo(session, id, groupId, name, file));
}

void DoviFileStandIn::addCommitRoutes(DoviStandIn& dovi, StandInService& documents) {
    // A commit after an upload in one piece names the object's key.
    const auto keyed = [this](const char* keyMember, bool roaming) -> Reply {
        // The outer lambda only fixes the variant. The handler copies the pointer and the flag, so
        // it stays valid after keyed is gone; keyMember must point to text that lasts, as the
        // literals below do.
        return [this, keyMember, roaming](const RecordedRequest& request, const StandInSession& session) {
            const QJsonObject sent = body(request);
            const std::string wrong = checkMembers(
                sent,
                {{"name", Kind::kText},
                 {"sha1", Kind::kText},
                 {keyMember, Kind::kText},
                 {"size", Kind::kNumber}},
                {{"hash", Kind::kText}, {"parentid", Kind::kText}, {"secure_guid", Kind::kText}});
            if (!wrong.empty()) {
                return invalid(wrong);
            }
            // hash is optional in the check above, but a missing one reads as "" and does not
            // equal a non-empty sha1, so a roaming commit needs it in practice.
            if (roaming && text(sent, "hash") != text(sent, "sha1")) {
                return invalid("hash and sha1 must name the same digest");
            }
            DoviStoredFile file;
            // These requests do not name a store, so it follows from the route: S3 for roaming
            // files, the configured default for groups.
            file.store = roaming ? "s3" : stores().defaultStore;
            file.key = text(sent, keyMember);
            file.sha1 = text(sent, "sha1");
            file.size = number(sent, "size");
            // Segment 2 means different things: in "/api/roamingfiles/9/commit" it is the file id
            // 9, in "/api/groups/5/files/commit" the group 5. Group files therefore get a new id,
            // and roaming files the group "0".
            const std::string id = roaming ? segment(request, 2) : nextId();
            return commit(id, roaming ? "0" : segment(request, 2), file, text(sent, "name"), session);
        };
    };
    dovi.serve(documents, "PUT", "/api/roamingfiles/*/commit", keyed("key", true));
    dovi.serve(documents, "POST", "/api/groups/*/files/commit", keyed("key", false));
    // This route differs from the one above only in the member that carries the key, storid
    // instead of key.
    dovi.serve(documents, "POST", "/api/groups/*/files", keyed("storid", false));

    // A commit after a block or multipart upload names its store, and an RV file its blocks.
    const auto blocked = [this](bool roaming, bool created) -> Reply {
        // roaming decides on the group, created on whether the path carries an id. Only the PUT
        // route has one, so created is true for the roaming POST, and group commits take their id
        // from the body.
        return [this, roaming, created](const RecordedRequest& request, const StandInSession& session) {
            const QJsonObject sent = body(request);
            const std::string wrong = checkMembers(sent,
                                                   {{"name", Kind::kText},
                                                    {"sha1", Kind::kText},
                                                    {"store", Kind::kText},
                                                    {"size", Kind::kNumber}},
                                                   {{"parentid", Kind::kText},
                                                    {"fileid", Kind::kText},
                                                    {"storid", Kind::kText},
                                                    {"file_meta", Kind::kText},
                                                    {"object_key", Kind::kText},
                                                    {"secure_guid", Kind::kText}});
            if (!wrong.empty()) {
                return invalid(wrong);
            }
            if (!commitMetasValid(sent)) {
                return invalid("commit_metas must be a non-empty array of {commit_meta: text}");
            }
            // An RV file is named by its store id or its file meta, one of them empty: both come.
            if (text(sent, "store") == "rv" &&
                !checkMembers(sent, {{"storid", Kind::kText}, {"file_meta", Kind::kText}}).empty()) {
                return invalid("an rv commit names its storid and file_meta, even when empty");
            }
            DoviStoredFile file;
            file.store = text(sent, "store");
            file.sha1 = text(sent, "sha1");
            file.size = number(sent, "size");
            // The key is the first non-empty one of object_key, storid and sha1. A multipart
            // upload thus keeps its object key, a file already in the store its storid, and a
            // commit with neither is filed under its digest.
            file.key = text(sent, "object_key");
            if (file.key.empty()) {
                file.key = text(sent, "storid").empty() ? file.sha1 : text(sent, "storid");
            }
            // Ties the commit to the plan of blockUpload. Without a known file_meta the list stays
            // empty, and the commit is still accepted.
            file.blocks = blocksOf(text(sent, "file_meta"));
            // A PUT to "/api/roamingfiles/blocked/9" updates file 9, taken from segment 3. The
            // other two routes use the fileid of the body, which replaces that file, or a new id
            // when none was sent.
            std::string id = roaming && !created ? segment(request, 3) : text(sent, "fileid");
            if (id.empty()) {
                id = nextId();
            }
            return commit(id, roaming ? "0" : segment(request, 2), file, text(sent, "name"), session);
        };
    };
    dovi.serve(documents, "PUT", "/api/roamingfiles/blocked/*", blocked(true, false));
    dovi.serve(documents, "POST", "/api/roamingfiles/blocked", blocked(true, true));
    dovi.serve(documents, "POST", "/api/groups/*/files_blocked", blocked(false, false));
}

// Turns a stored file into an address in its store. The id need not be known: a made-up file in
// the default store takes its place, so a test can download without a commit or addFile() first.
StandInAnswer DoviFileStandIn::download(const std::string& id, const RecordedRequest& request) const {
    const std::string blocks = request.queryValue("isblocks");
    // The parameter is mandatory; a request without it is refused rather than treated as 0.
    if (blocks != "0" && blocks != "1") {
        return invalid("isblocks must be 0 or 1");
    }
    const DoviStores s = stores();
    DoviStoredFile file;
    if (!findFile(id, file)) {
        file = madeUpFile(id, s.defaultStore);
    }
    std::string url;
    if (file.store == "s3") {
        url = s.s3Url + "/" + s.s3Bucket + "/" + file.key;
    } else if (file.store == "qn") {
        url = s.qiniuUrl + "/" + file.key;
    } else if (file.store == "rv") {
        // front() is undefined on an empty list, so without nodes the address begins with
        // "/download/".
        url = (s.rvNodeUrls.empty() ? std::string() : s.rvNodeUrls.front()) + "/download/" + file.key;
    } else {
        // Covers tq7 and bigtq7, and also any other store name that a commit or addFile() put into
        // the record.
        url = s.tq7Url + "/" + s.tq7Bucket + "/" + file.key;
    }
    QJsonObject info{
        {"store", qt(file.store)}, {"url", qt(url)}, {"sha1", qt(file.sha1)}, {"md5", qt(file.md5)}};
    // Asked for blocks, the service describes any file as blocks; an RV reader reads them.
    if (blocks == "1") {
        QJsonArray planned = file.blocks;
        // A file that was not uploaded in blocks is described as one block with the digest and
        // size of the whole file, so a block reader gets its full content.
        if (planned.isEmpty()) {
            planned.append(QJsonObject{{"sha1", qt(file.sha1)}, {"size", file.size}});
        }
        QJsonArray described;
        for (int i = 0; i < planned.size(); ++i) {
            const QJsonObject block = planned[i].toObject();
            // The block's position becomes the last part of its address, so the order stored by
            // blockUpload decides which address serves which block: the first ends in "/0", the
            // second in "/1".
            const std::string blockUrl = url + "/" + std::to_string(i);
            described.append(QJsonObject{{"sha1", block.value("sha1")},
                                         {"size", block.value("size")},
                                         {"urls", QJsonArray{qt(blockUrl)}}});
        }
        info.insert("blocks", described);
        info.insert("secure_key", qt(s.rvSecureKey));
    }
    // The S3-style answer is read from the top level as well.
    QJsonObject answer{{"result", "ok"}, {"fileinfo", info}};
    if (file.store == "s3") {
        answer.insert("url", qt(url));
        answer.insert("md5", qt(file.md5));
    }
    return replies::object(answer);
}

void DoviFileStandIn::addDownloadRoutes(DoviStandIn& dovi, StandInService& documents) {
    // Both patterns below carry the id at segment 2, so one handler serves them. A history
    // download therefore returns the current file from files_, not an older version.
    const Reply byPathId = [this](const RecordedRequest& request, const StandInSession&) {
        return download(segment(request, 2), request);
    };
    dovi.serve(documents, "GET", "/api/files/*/download", byPathId);
    dovi.serve(documents, "GET", "/api/history/*/download", byPathId);
}

void DoviFileStandIn::addFileRoutes(DoviStandIn& dovi, StandInService& documents) {
    const Reply done = [](const RecordedRequest&, const StandInSession&) { return replies::ok(); };
    dovi.serve(documents, "GET", "/api/ping", done);
    // Literal paths first: "/api/files/*" would take them.
    dovi.serve(
        documents, "GET", "/api/files/preview", [](const RecordedRequest& request, const StandInSession&) {
            const std::string fileId = request.queryValue("fileid");
            if (fileId.empty()) {
                return invalid("fileid is required");
            }
            return replies::object(QJsonObject{{"previewurl", qt("https://preview.example.test/" + fileId)}});
        });
    dovi.serve(documents, "POST", "/api/files/new_empty",
               [this](const RecordedRequest& request, const StandInSession& s) {
                   const QJsonObject sent = body(request);
                   const std::string wrong = checkMembers(
                       sent, {{"name", Kind::kText}}, {{"groupid", Kind::kText}, {"parentid", Kind::kText}});
                   if (!wrong.empty()) {
                       return invalid(wrong);
                   }
                   // Files made here share the key "object-new" and differ by id only. The size is
                   // set to 0 after the call because madeUpFile gives 4. A groupid that was not
                   // sent goes into the answer as "".
                   DoviStoredFile empty = madeUpFile("new", stores().defaultStore);
                   empty.size = 0;
                   return commit(nextId(), text(sent, "groupid"), empty, text(sent, "name"), s);
               });
    // Returns a copy, so the handlers below work without the lock. They hold copies of this
    // lambda, which itself holds this.
    const auto known = [this](const std::string& id) {
        DoviStoredFile file;
        return findFile(id, file) ? file : madeUpFile(id, stores().defaultStore);
    };
    dovi.serve(documents, "GET", "/api/files/*/metadata",
               [known](const RecordedRequest& request, const StandInSession& s) {
                   const std::string id = segment(request, 2);
                   // Group and file name are fixed, even for a file committed under another name;
                   // the digest, size, store and key are the recorded ones.
                   return fileAnswer(fileInfo(s, id, "5", "plan.docx", known(id)));
               });
    dovi.serve(documents, "GET", "/api/files/*/extra_info",
               [known](const RecordedRequest& request, const StandInSession& s) {
                   const std::string id = segment(request, 2);
                   return fileAnswer(fileInfo(s, id, "5", "plan.docx", known(id)));
               });
    dovi.serve(
        documents, "GET", "/api/files/*", [known](const RecordedRequest& request, const StandInSession& s) {
            // The listing of "12" holds one child with the id "412". It goes through known() as
            // well, so a test that adds a file under "412" sees its size and digest here.
            const std::string child = "4" + segment(request, 2);
            return replies::object(
                QJsonObject{{"fileinfos", QJsonArray{fileInfo(s, child, "5", "inside.docx", known(child))}}});
        });
    dovi.serve(
        documents, "PUT", "/api/files/*/rename", [](const RecordedRequest& request, const StandInSession&) {
            // Only the type is checked: an empty name is accepted, and the new name is not stored.
            return body(request).value("name").isString() ? replies::ok() : invalid("name must be a text");
        });
    dovi.serve(
        documents, "GET", "/api/files/*/path", [](const RecordedRequest& request, const StandInSession&) {
            // The last entry is the requested file itself, below a fixed parent folder, so the
            // order runs from the top down.
            const QJsonArray path{QJsonObject{{"fname", "Docs"}, {"fileid", "1"}},
                                  QJsonObject{{"fname", "plan.docx"}, {"fileid", qt(segment(request, 2))}}};
            return replies::object(QJsonObject{{"path", path}});
        });
    dovi.serve(
        documents, "GET", "/api/files/*/remarks",
        [](const RecordedRequest& request, const StandInSession& s) {
            const QJsonObject remark{
                {"id", "r1"},
                {"parentid", "0"},
                {"userid", qt(s.userId)},
                {"creator",
                 QJsonObject{{"nickname", "Ann"}, {"pic", ""}, {"userid", qt(s.userId)}, {"utype", "user"}}},
                {"cardid", qt(segment(request, 2))},
                {"content", "looks good"},
                {"ctime", 1700000000},
                {"istop", "0"},
                {"actions", QJsonArray{"reply"}}};
            return replies::object(QJsonObject{{"remarks", QJsonArray{remark}}});
        });
    dovi.serve(documents, "GET", "/api/history/*",
               [](const RecordedRequest& request, const StandInSession& s) {
                   // The entry repeats the requested id and the session's user; the rest is
                   // constant, so commits do not add versions to this history.
                   const QJsonObject version{{"id", "61"},
                                             {"fileid", qt(segment(request, 2))},
                                             {"groupid", "5"},
                                             {"userid", qt(s.userId)},
                                             {"fsize", 1024},
                                             {"mtime", 1700000000},
                                             {"reason", 1},
                                             {"storid", "store-2"},
                                             {"user_nickname", "Ann"},
                                             {"user_pic", ""},
                                             {"isfirst", false},
                                             {"fsha", "0beec7b5ea3f0fdbc95d0dd47f3c5bc275da8a33"},
                                             {"fver", 2}};
                   return replies::object(QJsonObject{{"preversions", QJsonArray{version}}});
               });
    // The four batch routes share one handler, which reads the body alone. Groups and targets in
    // the path are not checked.
    dovi.serve(documents, "POST", "/api/groups/*/files_delete_v2",
               [](const RecordedRequest& request, const StandInSession&) { return batch(request); });
    dovi.serve(documents, "PUT", "/api/groups/*/files/move/*",
               [](const RecordedRequest& request, const StandInSession&) { return batch(request); });
    dovi.serve(documents, "PUT", "/api/groups/*/files/copy_v2/*",
               [](const RecordedRequest& request, const StandInSession&) { return batch(request); });
    dovi.serve(documents, "PUT", "/api/tmpgroups/roamingfiles/move",
               [](const RecordedRequest& request, const StandInSession&) { return batch(request); });
    dovi.serve(documents, "GET", "/api/groups/private/files/file_existence",
               [](const RecordedRequest& request, const StandInSession&) {
                   return request.queryValue("name").empty() ? invalid("name is required") : replies::ok();
               });
    dovi.serve(documents, "DELETE", "/api/tips/files/*",
               [](const RecordedRequest& request, const StandInSession&) {
                   if (!isDecimal(segment(request, 3))) {
                       return invalid("a tip id is a number");
                   }
                   return replies::object(QJsonObject{{"affected_rows", 1}});
               });
}

}  // namespace pellora::test
