/*
 * Turns the records of the file client into short texts, so a test row can state an expected
 * result as one string. A test passes its Delivery to record(), which builds a callback around the
 * show() overload for the record type; a list goes through the show() template, which calls the
 * overload for its elements. The JSON answers and the "abc" block hashes supply matching input. A
 * new record type needs its own show() before record() can be used with it.
 */
#pragma once

// What the file client's tests share: one line of text per record the client delivers or returns,
// host callbacks that write those lines, canned answers with the members the parsers require, and
// the block hashes of a small file.

#include <QTemporaryDir>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "pellora/FileInfoV3.h"
#include "pellora/IDoviFileApi.h"
#include "support/ShapeTable.h"
#include "transfer/FileBlockHashes.h"

namespace pellora::test::v1file {

inline std::string show(const std::string& text) {
    return text;
}
inline std::string show(const FileInfo& f) {
    return f.fileid + ":" + f.fname;
}
inline std::string show(const FileInfoV3& f) {
    return f.id + ":" + f.fname + " in " + f.groupid + "/" + f.parentid;
}
inline std::string show(const FileUploadPermission& p) {
    return p.result + "/" + p.msg;
}
inline std::string show(const FileExtraInfo& e) {
    return e.result + " " + show(e.fileinfo);
}
// info is printed as the client delivers it, so expected lines depend on the member order of that
// text.
inline std::string show(const UnivUploadAuthInfo& u) {
    return "store=" + u.store + " exist=" + (u.exist ? "1" : "0") + " fname=" + u.fname +
           " info=" + u.uploadinfo;
}
inline std::string show(const Tq7BlockUploadInfo& t) {
    return t.object_key + " " + t.url + " " + t.authorization + " " + t.content_type;
}
// The node addresses appear just as a count, while the block texts are written out in order, with
// ";" after each.
inline std::string show(const RVUploadBlocksInfo& r) {
    std::string text = "stoid=" + r.stoid + " meta=" + r.file_meta + " key=" + r.secure_key +
                       " nodes=" + std::to_string(r.node_urls.size()) + " blocks=";
    for (const RVUploadBlockInfo& block : r.block_metas) {
        text += block.block_meta + ";";
    }
    return text;
}
inline std::string show(const UnivDownloadInfo& d) {
    return "store=" + d.store + " url=" + d.url;
}
inline std::string show(const DownloadInfo& d) {
    return "store=" + d.store + " url=" + d.url + " sha1=" + d.sha1;
}
inline std::string show(const RVDownloadInfo& r) {
    return r.url + " " + r.sha1;
}
// Shows the first address of a block, or nothing after the "@" when the block has none; the check
// for an empty list keeps urls[0] within bounds. A block b0 of 3 bytes gives "b0/3@" and its
// address.
inline std::string show(const RVDownloadBlocksInfo& r) {
    std::string text = r.sha1 + " key=" + r.secure_key + " blocks=";
    for (const RVDownloadBlockInfo& block : r.blocks) {
        text += block.sha1 + "/" + std::to_string(block.size) + "@" +
                (block.urls.empty() ? "" : block.urls[0]) + ";";
    }
    return text;
}
inline std::string show(const S3UploadAuthInfo& s) {
    return s.accesskey + " " + s.bucket + "/" + s.key + " until " + std::to_string(s.expires);
}
inline std::string show(const S3DownloadInfo& s) {
    return s.url + " " + s.md5;
}
inline std::string show(const FilePath& p) {
    return p.path;
}
inline std::string show(const TipsDelete& t) {
    return std::to_string(t.affected_rows);
}
inline std::string show(const FailInfo& f) {
    return f.fileid + ":" + f.result + ":" + f.msg;
}
inline std::string show(const PreVersionInfo& p) {
    return p.id + "@" + p.fileid;
}
inline std::string show(const RemarkInfo& r) {
    return r.id + " by " + r.creator.nickname + ": " + r.content;
}
// Must stay below the overloads for the element types. Ordinary lookup from a template sees what
// is declared before it, and argument-dependent lookup searches the namespaces of the element
// type, not this one. An empty list gives an empty text.
template <typename T>
std::string show(const std::vector<T>& values) {
    std::string text;
    for (const T& value : values) {
        text += show(value) + ";";
    }
    return text;
}

// A host callback that writes what reached it into delivery.
template <typename T>
std::shared_ptr<Recorder<T>> record(Delivery& delivery) {
    return std::make_shared<Recorder<T>>(delivery, [](const T& value) { return show(value); });
}

// A V1 file record; show() gives "41:plan.docx".
inline const char kFile[] =
    R"({"result":"ok","fileinfo":{"fsha":"ab","ctime":1,"parent":"0","fsize":10,"fver":1,"userid":"7",)"
    R"("ftype":"file","fname":"plan.docx","mtime":2,"groupid":"5","fileid":"41"}})";
// A V3 file record; show() gives "41:plan.docx in 5/0".
inline const char kFileV3[] =
    R"({"id":41,"groupid":5,"parentid":0,"fname":"plan.docx","fsize":10,"ftype":"file","ctime":1,"mtime":2,)"
    R"("store":3,"fver":1,"fsha":"ab","storeid":"s1","deleted":false})";

// The contents "abc" and their block hashes: one block.
inline constexpr char kAbcSha1[] = "a9993e364706816aba3e25717850c26c9cd0d89d";
inline constexpr char kAbcMd5[] = "900150983cd24fb0d6963f7d28e17f72";
inline const FileBlockHashes& abcHashes() {
    // Computed once, at the first call. The order inside the lambda matters: the unnamed stream is
    // destroyed at the end of its statement, which flushes and closes the file before compute()
    // reads it. The folder must still exist then; it is removed when the lambda returns.
    static const FileBlockHashes hashes = [] {
        QTemporaryDir folder;
        const std::string path = folder.filePath("abc.bin").toStdString();
        std::ofstream(path, std::ios::binary) << "abc";
        return FileBlockHashes::compute(path);
    }();
    return hashes;
}

}  // namespace pellora::test::v1file
