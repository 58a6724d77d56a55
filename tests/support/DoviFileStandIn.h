#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "support/DoviStandIn.h"
#include "support/StandInService.h"

namespace pellora::test {

// What the document service names in its upload and download answers: which store it picks, where
// each store is and the credentials it hands out. Tests point the addresses at their own loopback
// peers; the defaults name made-up hosts.
struct DoviStores {
    // The store picked for an upload request, by the store text the request names; a text not listed
    // picks itself ("s3", "tq7", "bigtq7", "qn", "rv").
    std::map<std::string, std::string> uploadChoice{{"bigtq7_tq7", "tq7"}, {"bigtq7_tq7_qn_rv", "tq7"}};
    // Upload requests answer that the store holds the content already.
    bool exist = false;
    // A name the service proposes for an upload; "" for none.
    std::string proposedName;
    // The store of a file that was not committed here.
    std::string defaultStore = "tq7";

    // S3-style store: the temporary credentials of an upload, and the address objects are read from
    // (bucket and key are appended).
    std::string s3AccessKey = "standin-access-key";
    std::string s3SecretKey = "standin-secret-key";
    std::string s3SessionToken = "standin-session-token";
    std::string s3Bucket = "pellora-files";
    long long s3Expires = 4102444800;
    std::string s3Url = "https://s3.example.test";
    // The ETag the S3-style store serves for an object, unquoted; "" when it holds none. A V3 commit
    // after an S3 upload names the object by it; unset, such a commit is refused.
    std::function<std::string(const std::string& bucket, const std::string& key)> s3ETag;

    // TQ7: the store's address (bucket and object key are appended) and what the service signs its
    // requests with; the stand-in signs nothing, so this text is handed out as it is.
    std::string tq7Url = "https://tq7.example.test";
    std::string tq7Bucket = "pellora";
    std::string tq7Authorization = "TQ7 standin:signature";
    std::string tq7ContentType = "application/octet-stream";
    // When set, signs the TQ7 upload of an object key ("tq7": a single PUT, "bigtq7": the start of
    // a multipart upload) and each multipart step, as a store that checks signatures needs; the
    // answers' put_auth and uploadinfo objects.
    std::function<QJsonObject(const std::string& store, const std::string& key,
                              const std::string& contentType)>
        tq7Sign;
    std::function<QJsonObject(const std::string& key, const std::string& stage, const std::string& uploadId,
                              const std::string& contentType, int part)>
        tq7SignStep;

    // QiNiu: the upload address and token; objects are read from the address plus their key.
    std::string qiniuUrl = "https://qn.example.test";
    std::string qiniuToken = "standin-upload-token";

    // RV: the nodes blocks go to and come from, and the hex key blocks are enciphered with.
    std::vector<std::string> rvNodeUrls{"https://rv.example.test"};
    std::string rvSecureKey = "00112233445566778899aabbccddeeff";
};

// A file as a store holds it.
struct DoviStoredFile {
    std::string store;
    std::string key;
    std::string sha1;
    std::string md5;
    long long size = 0;
    // An RV file's blocks: {"sha1", "md5", "size"} each.
    QJsonArray blocks;
};

// An upload to the S3-style store that the service granted and that awaits its commit.
struct DoviS3Upload {
    std::string bucket;
    std::string key;
    // The file as the upload request described it.
    std::string sha1;
    long long size = 0;
};

// The cloud-document service's V1 file routes, beside the routes of a DoviStandIn and checked the
// same way (every request signed with a live session's key pair). Ids are texts. Upload requests
// answer the credentials of the store DoviStores picks; commits remember the committed file, and
// download requests answer where its store holds it and its SHA-1. Requests the real service would
// refuse (a member of the wrong type, a block list that does not add up to the size, a commit
// whose hash and sha1 differ, an rv commit without its storid or file_meta, a tip id that is no
// number) answer 400 with {"result", "msg"}. Asked for blocks, a download answer describes the file
// as blocks whatever its store.
class DoviFileStandIn {
public:
    DoviFileStandIn(DoviStandIn& dovi, StandInService& documents);
    DoviFileStandIn(const DoviFileStandIn&) = delete;
    DoviFileStandIn& operator=(const DoviFileStandIn&) = delete;

    void setStores(const DoviStores& stores);
    DoviStores stores() const;
    // A file the stores hold, as if it had been committed under that id (a file or history id).
    void addFile(const std::string& id, const DoviStoredFile& file);
    // The file committed or added under id; false when there is none.
    bool findFile(const std::string& id, DoviStoredFile& out) const;
    // Takes the S3 upload granted to the user for a file of that name in that group ("" for none)
    // and parent; false when there is none.
    bool takeS3Upload(const std::string& userId, const std::string& groupId, const std::string& parentId,
                      const std::string& name, DoviS3Upload& out);

private:
    using Reply = DoviStandIn::Reply;

    void addUploadRoutes(DoviStandIn& dovi, StandInService& documents);
    void addCommitRoutes(DoviStandIn& dovi, StandInService& documents);
    void addDownloadRoutes(DoviStandIn& dovi, StandInService& documents);
    void addFileRoutes(DoviStandIn& dovi, StandInService& documents);

    StandInAnswer univUpload(const RecordedRequest& request, const StandInSession& session);
    StandInAnswer tq7Block(const RecordedRequest& request) const;
    StandInAnswer blockUpload(const RecordedRequest& request);
    // Remembers a committed file under id and answers its record.
    StandInAnswer commit(const std::string& id, const std::string& groupId, const DoviStoredFile& file,
                         const std::string& name, const StandInSession& session);
    StandInAnswer download(const std::string& id, const RecordedRequest& request) const;

    std::string nextId() { return std::to_string(++nextId_); }
    // The blocks an RV upload named under its file meta.
    QJsonArray blocksOf(const std::string& fileMeta) const;

    mutable std::mutex lock_;
    DoviStores stores_;
    std::map<std::string, DoviStoredFile> files_;
    std::map<std::string, QJsonArray> plannedBlocks_;
    // By user, group, parent and name.
    std::map<std::vector<std::string>, DoviS3Upload> s3Uploads_;
    std::atomic<long long> nextId_{7000};
};

}  // namespace pellora::test
