#pragma once

#include <string>
#include <vector>

#include "pellora/Export.h"
#include "pellora/FileInfoV3.h"

namespace pellora {

class JsonQtValue;

// Files found by the V3 file search.
class PELLORA_EXPORT SearchFilesResult {
public:
    SearchFilesResult();
    SearchFilesResult(const SearchFilesResult& other);
    SearchFilesResult& operator=(const SearchFilesResult& other);
    ~SearchFilesResult();

    static SearchFilesResult fromJsonObject(const JsonQtValue& json);

    std::vector<FileInfoV3> files;
    long long total;
    long long status;
};

// A user found by the V3 user search.
class PELLORA_EXPORT SearchUserInfo {
public:
    SearchUserInfo();
    SearchUserInfo(const SearchUserInfo& other);
    SearchUserInfo& operator=(const SearchUserInfo& other);
    ~SearchUserInfo();

    static SearchUserInfo fromJsonObject(const JsonQtValue& json);

    std::string id;
    std::string name;
    std::string phone;
    std::string email;
    std::string avatar;
    std::string corpid;
};

// The state of the user's file search after switching it on or off.
class PELLORA_EXPORT SearchSwitchInfo {
public:
    SearchSwitchInfo();
    SearchSwitchInfo(const SearchSwitchInfo& other);
    SearchSwitchInfo& operator=(const SearchSwitchInfo& other);
    ~SearchSwitchInfo();

    static SearchSwitchInfo fromJsonObject(const JsonQtValue& json);

    std::string userid;
    long long ctime;
    long long mtime;
    long long etime;
    long long status;
};

}  // namespace pellora
