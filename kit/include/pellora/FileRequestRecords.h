#pragma once

#include <string>
#include <vector>

namespace pellora {

// The request records of the file client's upload requests and commits: plain values that the
// caller fills and owns. A null text pointer leaves its member out; an empty std::string is left
// out too unless the method says otherwise.

// An upload request naming the stores the caller can use; the service answers with the one it
// chose and that store's credentials.
struct UnivUploadRequest {
    const char* groupid = nullptr;
    const char* parentid = nullptr;
    std::string store;
    std::string name;
    std::string sha1;  // lower-case hex SHA-1 of the file
    std::string type;
    long long size = 0;
    bool check_exist = false;
    // Sent by the synchronous request only.
    bool checkname = false;
};

// The commit of a file uploaded in one piece.
struct FileCommitInfo {
    std::string name;
    std::string sha1;
    std::string key;  // the stored object's key
    std::string secure_guid;
    long long size = 0;
};

// The commit of a file uploaded through a store that answers per block or per part.
struct BlockedCommitInfo {
    const char* secure_guid = nullptr;  // sent only when not empty
    const char* storid = nullptr;
    const char* file_meta = nullptr;
    std::string name;
    std::string sha1;
    std::string store;
    std::string object_key;
    std::vector<std::string> commit_metas;  // one per block, in order; none sent when empty
    long long size = 0;
};

// A new roaming file whose content a block store holds.
struct BlockedFileCreateInfo {
    std::string name;
    long long size = 0;
    std::string sha1;
    std::string store;
    const char* storid = nullptr;
    const char* secure_guid = nullptr;  // sent only when not empty
    const char* file_meta = nullptr;
    std::vector<std::string> commit_metas;  // none sent when empty
};

}  // namespace pellora
