#pragma once

#include <memory>
#include <string>

#include "core/json/JsonQtDocument.h"
#include "core/json/JsonQtValue.h"

namespace pellora {

class IProcessCallback;

// A local file as a list of 4 MiB blocks, each with its SHA-1, MD5 and size, and the SHA-1 of the
// whole file, found in one read: the reading thread keeps the whole file's digest while a few
// threads work out the blocks' own. The block boundaries are those the RV store uploads by.
//
// The holder moves and cannot be copied; one that holds nothing (made empty, or moved from) answers
// with an empty block list and an empty file SHA-1.
class FileBlockHashes {
public:
    static constexpr int kBlockSize = 4 * 1024 * 1024;

    FileBlockHashes();
    ~FileBlockHashes();
    FileBlockHashes(FileBlockHashes&& other) noexcept;
    FileBlockHashes& operator=(FileBlockHashes&& other) noexcept;
    FileBlockHashes(const FileBlockHashes&) = delete;
    FileBlockHashes& operator=(const FileBlockHashes&) = delete;

    // Throws NimbException when the file cannot be opened or a read fails: a block left out would
    // upload a file the service then assembles wrongly; "cancel" as soon as progress (may be null)
    // reports the transfer cancelled.
    static FileBlockHashes compute(const std::string& path, IProcessCallback* progress = nullptr);

    // An array of {"md5", "sha1", "size"} objects in file order.
    const JsonQtValue& getBlockInfos() const;
    const std::string& getFileSha1() const;

private:
    struct State;
    static const State& emptyState();

    std::unique_ptr<State> state_;
};

}  // namespace pellora
