#pragma once

#include <string>
#include <vector>

#include "pellora/Export.h"
#include "pellora/FileInfoV3.h"

namespace pellora {

class JsonQtValue;

// The creator of a linked file or of its group.
class PELLORA_EXPORT Creator {
public:
    Creator();
    Creator(const Creator& other);
    Creator& operator=(const Creator& other);
    ~Creator();

    static Creator fromJsonObject(const JsonQtValue& json);

    std::string id;
    std::string name;
    std::string avatar;
    std::string corpid;
    int vip;
    // From "extends", when the service sends it.
    std::string email;
    std::string phone;
};

// The last modifier of a linked file.
class PELLORA_EXPORT Modifier {
public:
    Modifier();
    Modifier(const Modifier& other);
    Modifier& operator=(const Modifier& other);
    ~Modifier();

    static Modifier fromJsonObject(const JsonQtValue& json);

    std::string id;
    std::string name;
    std::string avatar;
    std::string corpid;
};

// The group a linked file lives in.
class PELLORA_EXPORT Group {
public:
    Group();
    Group(const Group& other);
    Group& operator=(const Group& other);
    ~Group();

    static Group fromJsonObject(const JsonQtValue& json);

    std::string id;
    std::string name;
    std::string type;
    std::string corpid;
    Creator creator;
};

// A member of a share link; e-mail and phone come from "extends" when the service sends it.
class PELLORA_EXPORT Member {
public:
    Member();
    Member(const Member& other);
    Member& operator=(const Member& other);
    ~Member();

    static Member fromJsonObject(const JsonQtValue& json);
    // Appends the members of the answer's "members" array; anything but an array adds none.
    static void fromJsonObject(const JsonQtValue& json, std::vector<Member>& out);

    std::string id;
    std::string name;
    std::string permission;
    std::string status;
    std::string avatar;
    std::string corpid;
    std::string account;
    std::string email;
    std::string phone;
};

// The settings of one share link.
class PELLORA_EXPORT LinkCore {
public:
    LinkCore();
    LinkCore(const LinkCore& other);
    LinkCore& operator=(const LinkCore& other);
    ~LinkCore();

    static LinkCore fromJsonObject(const JsonQtValue& json);

    std::string sid;
    std::string fileid;
    std::string userid;
    long long ctime;
    std::string chkcode;
    long long clicked;
    std::string groupid;
    std::string status;
    std::string ranges;
    std::string permission;
    long long expire_period;
    long long expire_time;
    Creator creator;
};

// A shared file with its link, group, the caller's rights and the link's members. Nested objects
// the service leaves out keep their defaults; rights that are sent must be complete.
class PELLORA_EXPORT Link {
public:
    Link();
    Link(const Link& other);
    Link& operator=(const Link& other);
    ~Link();

    static Link fromJsonObject(const JsonQtValue& json);
    // Appends the links of the answer's "links" array; anything but an array adds none.
    static void fromJsonObject(const JsonQtValue& json, std::vector<Link>& out);

    std::string id;
    std::string groupid;
    std::string parentid;
    std::string link_url;
    bool deleted;
    std::string fname;
    long long fsize;
    std::string ftype;
    int fver;
    std::string fsha;
    std::string storeid;
    int store;
    std::string secure_guid;
    std::string user_permission;
    Creator creator;
    Modifier modifier;
    long long ctime;
    long long mtime;
    LinkCore link;
    Group group;
    UserAcl user_acl;
    std::vector<Member> link_members;
};

// How many links the user has created and may create.
class PELLORA_EXPORT CreateInfo {
public:
    CreateInfo();
    CreateInfo(const CreateInfo& other);
    CreateInfo& operator=(const CreateInfo& other);
    ~CreateInfo();

    static CreateInfo fromJsonObject(const JsonQtValue& json);

    long long created;
    long long limit;
    std::string result;
};

// A link's new check code.
class PELLORA_EXPORT ChkCodeInfo {
public:
    ChkCodeInfo();
    ChkCodeInfo(const ChkCodeInfo& other);
    ChkCodeInfo& operator=(const ChkCodeInfo& other);
    ~ChkCodeInfo();

    static ChkCodeInfo fromJsonObject(const JsonQtValue& json);

    std::string id;
    std::string chkcode;
};

}  // namespace pellora
