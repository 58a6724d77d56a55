/*
 * Holds one stored resource's details as a copyable value, which a static factory builds from
 * JSON.
 */
#pragma once

#include <string>

#include "pellora/Export.h"

namespace pellora {

// Only references to this type appear below, so includers need no JSON header.
class JsonQtValue;

// One resource a user keeps in the block store.
class PELLORA_EXPORT ResourceInfo {
public:
    ResourceInfo();
    ResourceInfo(const ResourceInfo& other);
    ResourceInfo& operator=(const ResourceInfo& other);
    ~ResourceInfo();

    static ResourceInfo fromJsonObject(const JsonQtValue& json);

    std::string id;
    std::string userid;
    std::string sha1;
    std::string storid;
    long long ctime;
    long long mtime;
    long long size;
    std::string type;
    std::string name;
    std::string store;
};

}  // namespace pellora
