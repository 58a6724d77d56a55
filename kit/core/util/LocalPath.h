#pragma once

#include <string>

namespace pellora {

// A file path held as UTF-8 and in the local 8-bit encoding, both made at construction.
class LocalPath {
public:
    explicit LocalPath(const std::string& utf8Path);

    const std::string& getUtf8() const { return utf8_; }
    const std::string& getLocal8Bit() const { return local8Bit_; }

    // The absolute, cleaned form of the path (symbolic links are kept); "" for an empty path.
    std::string fullPath() const;  // local 8-bit
    std::wstring fullPathWide() const;
    std::string fullPathUtf8() const;

    // Renames; when the rename fails (another file system, for one) copies instead and leaves the
    // source in place. The copy is made beside the target and renamed over it, so the target is
    // never left holding part of it. True when the target holds the whole content; false leaves the
    // target as it was.
    bool renameTo(const LocalPath& target) const;

private:
    std::string utf8_;
    std::string local8Bit_;
};

}  // namespace pellora
