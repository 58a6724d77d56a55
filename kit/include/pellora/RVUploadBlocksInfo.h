#pragma once

#include <string>
#include <vector>

#include "pellora/Export.h"

namespace pellora {

class JsonQtValue;

// One block of an RV upload.
class PELLORA_EXPORT RVUploadBlockInfo {
public:
    RVUploadBlockInfo();
    RVUploadBlockInfo(const RVUploadBlockInfo& other);
    RVUploadBlockInfo& operator=(const RVUploadBlockInfo& other);
    ~RVUploadBlockInfo();

    static RVUploadBlockInfo fromJsonObject(const JsonQtValue& json);

    std::string block_meta;
    std::string commit_meta;
    long long is_existed;
};

// The plan of an RV block upload; only stoid when the store holds the content already.
class PELLORA_EXPORT RVUploadBlocksInfo {
public:
    RVUploadBlocksInfo();
    RVUploadBlocksInfo(const RVUploadBlocksInfo& other);
    RVUploadBlocksInfo& operator=(const RVUploadBlocksInfo& other);
    ~RVUploadBlocksInfo();

    static RVUploadBlocksInfo fromJsonObject(const JsonQtValue& json);

    std::string stoid;
    std::string file_meta;
    std::string secure_key;  // hex text of the block cipher's key
    std::vector<std::string> node_urls;
    std::vector<RVUploadBlockInfo> block_metas;
};

}  // namespace pellora
