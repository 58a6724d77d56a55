#pragma once

#include <string>

#include "core/task/ApiRequest.h"

namespace pellora {

class IProcessCallback;
class LocalPath;
class S3UploadAuthInfo;

// Uploads a whole file to the S3-style store with a request the kit signs itself (HMAC-SHA1 over a
// string to sign, with the temporary security token of the upload authorisation), and downloads a
// file by URL.
//
// The store's endpoint domain is the deployment's "storage/s3_endpoint" (a host, optionally with
// ":port"); "storage/s3_addresses" may name the addresses to reach it at (comma-separated), which
// the requests then pin while the certificate is still checked against the bucket's host name.
class S3Api : public ApiRequest {
public:
    static constexpr int kMd5Block = 4 * 1024 * 1024;

    S3Api();
    ~S3Api() override;

    // PUT of the file to https://bucket.endpoint/key; the stored object's ETag without quotes.
    // Throws NimbException when the bucket is no host-name label (it would change the URL's host),
    // when the file cannot be read, when the exchange fails, and when the answer has no ETag;
    // "cancel" once the transfer is cancelled while the file's MD5 is computed.
    std::string upload(const S3UploadAuthInfo& info, const LocalPath& path, IProcessCallback* progress);

    // method, Content-MD5, Content-Type, date, "x-amz-security-token:" + token and "/bucket/key",
    // joined by single line feeds.
    static std::string stringToSign(const std::string& method, const std::string& contentMd5,
                                    const std::string& contentType, const std::string& date,
                                    const std::string& securityToken, const std::string& bucket,
                                    const std::string& key);

    // The object's path in a URL and in the string to sign: every byte outside the unreserved
    // characters and '/' percent-encoded, so a key cannot add a query or a fragment.
    static std::string encodeObjectKey(const std::string& key);

    // GET of the URL into a part file beside the target, which only a complete 2xx body of the
    // length its answer announces replaces: true then, false after a cancel, which leaves the target
    // as it was. Throws NimbException "S3 DownLoad Fail." when the store refuses, announces no
    // length or sends another number of bytes than it announced. The content is checked against md5
    // (hex, any case) when that is an MD5, else against the answer's ETag where that is the
    // content's MD5 (md5Etag); other content fails with "file md5 mismatch after download file!".
    // With neither, it is not checked.
    bool download(const std::string& url, const std::string& localPath, IProcessCallback* progress,
                  const std::string& md5 = std::string());
    // The same with the SHA-1 as the only check: content whose SHA-1 is not sha1 (hex, any case),
    // and any content when sha1 is no SHA-1 (empty included), fails with "file sha1 mismatch after
    // download file!".
    bool downloadWithSha1(const std::string& url, const std::string& localPath, IProcessCallback* progress,
                          const std::string& sha1);

private:
    struct Expected;
    bool fetch(const std::string& url, const std::string& localPath, IProcessCallback* progress,
               const Expected& expected);
};

}  // namespace pellora
