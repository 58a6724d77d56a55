/*
 * Reads V3 file records with the rights and labels attached to them. The rights reader is strict,
 * the label reader is lenient, and the file reader combines both kinds with optional blocks for
 * the creator, the modifier and search highlights. A permission record ties the same sort of
 * rights to a group id and a file id.
 */
#include "pellora/FileInfoV3.h"

#include "model/RecordReading.h"

namespace pellora {

using namespace reading;

// All rights start at 0, so a record whose rights were never read grants nothing by itself.
UserAcl::UserAcl()
    : read(0),
      new_empty(0),
      upload(0),
      update(0),
      rename(0),
      move(0),
      copy(0),
      share(0),
      del(0),
      download(0),
      secret(0) {}

// The rights are all or nothing: a single missing member fails the read, so a partly filled set is
// never returned. They are kept as numbers, not turned into bools.
UserAcl UserAcl::fromJsonObject(const JsonQtValue& json) {
    UserAcl acl;
    acl.read = requiredInt64(json, "read");
    acl.new_empty = requiredInt64(json, "new_empty");
    acl.upload = requiredInt64(json, "upload");
    acl.update = requiredInt64(json, "update");
    acl.rename = requiredInt64(json, "rename");
    acl.move = requiredInt64(json, "move");
    acl.copy = requiredInt64(json, "copy");
    acl.share = requiredInt64(json, "share");
    // The JSON member is "delete", which is a C++ keyword and cannot name a field, hence del.
    acl.del = requiredInt64(json, "delete");
    acl.download = requiredInt64(json, "download");
    acl.secret = requiredInt64(json, "secret");
    return acl;
}

Permission::Permission() : groupid(0), fileid(0) {}

Permission Permission::fromJsonObject(const JsonQtValue& json) {
    Permission permission;
    permission.groupid = requiredInt64(json, "groupid");
    permission.fileid = requiredInt64(json, "fileid");
    // The rights may be left out, and the ids alone still make a valid permission.
    optionalNested(json, "user_acl", permission.user_acl);
    return permission;
}

Label::Label() : ctime(0) {}
Label::Label(const Label& other) = default;
Label& Label::operator=(const Label& other) = default;
Label::~Label() = default;

// No member is required, so a label without an id or a name is still returned.
Label Label::fromJsonObject(const JsonQtValue& json) {
    Label label;
    label.labelid = text(json, "labelid");
    label.name = text(json, "name");
    label.type = text(json, "type");
    label.ctime = int64Or(json, "ctime");
    return label;
}

FileInfoV3::FileInfoV3()
    : fsize(0), ctime(0), mtime(0), store(0), fver(0), deleted(false), creator_id(0), modifier_id(0) {}
FileInfoV3::FileInfoV3(const FileInfoV3& other) = default;
FileInfoV3& FileInfoV3::operator=(const FileInfoV3& other) = default;
FileInfoV3::~FileInfoV3() = default;

FileInfoV3 FileInfoV3::fromJsonObject(const JsonQtValue& json) {
    FileInfoV3 file;
    // The three ids here go through the id reader and are kept as text, whereas Permission reads
    // its group and file ids as integers. Comparing the two needs a conversion.
    file.id = idText(json, "id");
    file.groupid = idText(json, "groupid");
    file.parentid = idText(json, "parentid");
    file.fname = requiredText(json, "fname");
    file.fsize = requiredInt64(json, "fsize");
    file.ftype = requiredText(json, "ftype");
    file.ctime = requiredInt64(json, "ctime");
    file.mtime = requiredInt64(json, "mtime");
    file.store = requiredInt64(json, "store");
    file.fver = requiredInt64(json, "fver");
    file.fsha = requiredText(json, "fsha");
    file.storeid = requiredText(json, "storeid");
    file.deleted = requiredBool(json, "deleted");
    file.secure_guid = text(json, "secure_guid");

    // A creator or modifier the service sends must be complete.
    const JsonQtValue creator = getJsonMemberOrNull(json, "creator");
    // Without a creator the id stays 0 and the texts stay unset, so 0 marks that none was sent.
    // The modifier below follows the same rule.
    if (!creator.isNull()) {
        file.creator_id = requiredInt64(creator, "id");
        file.creator_name = requiredText(creator, "name");
        file.creator_avatar = requiredText(creator, "avatar");
    }
    const JsonQtValue modifier = getJsonMemberOrNull(json, "modifier");
    if (!modifier.isNull()) {
        file.modifier_id = requiredInt64(modifier, "id");
        file.modifier_name = requiredText(modifier, "name");
        file.modifier_avatar = requiredText(modifier, "avatar");
    }

    // A file without rights or labels is still accepted, unlike one without a name, size or
    // digest.
    optionalNested(json, "user_acl", file.user_acl);
    lenientList(json, "labels", file.labels);

    // The value is passed on without a null check, so textList has to cope with null whenever the
    // answer has no highlight.
    const JsonQtValue highlight = getJsonMemberOrNull(json, "highlight");
    file.file_content = textList(highlight, "file_content");
    file.file_name = textList(highlight, "file_name");
    return file;
}

}  // namespace pellora
