#include "transfer/FileBlockHashes.h"

#include <utility>

#include "core/crypto/Hex.h"
#include "core/crypto/Md5Hash.h"
#include "core/crypto/Sha1Hash.h"
#include "core/transport/NimbException.h"
#include "core/util/FileUtil.h"

namespace pellora {

struct FileBlockHashes::State {
    State() { document.setArray(); }

    JsonQtDocument document;
    std::string fileSha1;
};

FileBlockHashes::FileBlockHashes() = default;
FileBlockHashes::~FileBlockHashes() = default;
FileBlockHashes::FileBlockHashes(FileBlockHashes&& other) noexcept = default;
FileBlockHashes& FileBlockHashes::operator=(FileBlockHashes&& other) noexcept = default;

const FileBlockHashes::State& FileBlockHashes::emptyState() {
    static const State empty;
    return empty;
}

FileBlockHashes FileBlockHashes::compute(const std::string& path) {
    auto state = std::make_unique<State>();
    Sha1Hash whole;
    const auto addBlock = [&state, &whole](void*, const char* data, int length) {
        const auto n = static_cast<unsigned>(length);
        Sha1Hash sha1;
        sha1.update(data, n);
        Md5Hash md5;
        md5.update(data, n);
        whole.update(data, n);

        JsonQtDocument& document = state->document;
        JsonQtValue block(JsonQtValue::Object);
        block.addMember("sha1", toHex(sha1.final()), document);
        block.addMember("md5", toHex(md5.digest()), document);
        block.addMember("size", JsonQtValue(length), document);
        document.root().pushBack(block, document);
    };
    if (!readFileInChunks(path, kBlockSize, addBlock, nullptr)) {
        throw NimbException("cannot read the file to upload: " + path);
    }
    state->fileSha1 = toHex(whole.final());

    FileBlockHashes hashes;
    hashes.state_ = std::move(state);
    return hashes;
}

const JsonQtValue& FileBlockHashes::getBlockInfos() const {
    return (state_ ? *state_ : emptyState()).document.root();
}

const std::string& FileBlockHashes::getFileSha1() const {
    return (state_ ? *state_ : emptyState()).fileSha1;
}

}  // namespace pellora
