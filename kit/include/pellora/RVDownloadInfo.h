#pragma once

#include <string>
#include <vector>

#include "pellora/Export.h"

namespace pellora {

class JsonQtValue;

// Where to download a whole object of the RV store.
class PELLORA_EXPORT RVDownloadInfo {
public:
    RVDownloadInfo();
    RVDownloadInfo(const RVDownloadInfo& other);
    RVDownloadInfo& operator=(const RVDownloadInfo& other);
    ~RVDownloadInfo();

    // Fields come from the value's "fileinfo" member when that is present and not null.
    static RVDownloadInfo fromJsonObject(const JsonQtValue& json);

    std::string url;
    std::string sha1;
};

// One block of an RV download.
class PELLORA_EXPORT RVDownloadBlockInfo {
public:
    RVDownloadBlockInfo();
    RVDownloadBlockInfo(const RVDownloadBlockInfo& other);
    RVDownloadBlockInfo& operator=(const RVDownloadBlockInfo& other);
    ~RVDownloadBlockInfo();

    static RVDownloadBlockInfo fromJsonObject(const JsonQtValue& json);

    std::string sha1;
    long long size;
    std::vector<std::string> urls;
};

// The blocks of an RV download and the key they are enciphered with.
class PELLORA_EXPORT RVDownloadBlocksInfo {
public:
    RVDownloadBlocksInfo();
    RVDownloadBlocksInfo(const RVDownloadBlocksInfo& other);
    RVDownloadBlocksInfo& operator=(const RVDownloadBlocksInfo& other);
    ~RVDownloadBlocksInfo();

    // Fields come from the value's "fileinfo" member when that is present and not null.
    static RVDownloadBlocksInfo fromJsonObject(const JsonQtValue& json);

    std::string secure_key;
    std::string sha1;
    std::vector<RVDownloadBlockInfo> blocks;
};

}  // namespace pellora
