/*
 * Plays an upload store that takes a file in blocks and joins them on request. Make-block keeps
 * the bytes and the caller's token under a new context name; make-file looks the contexts up in
 * the order listed, joins their bytes and keeps the result as the last file. Both refuse an
 * unknown token and a size in the path that differs from the data. Queued faults are used up by
 * make-block requests, and one mutex guards the state that handlers share with the test's calls.
 */
#include "support/QiNiuStandIn.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <zlib.h>

#include <sstream>
#include <utility>
#include <vector>

namespace pellora::test {

namespace {

std::string sha1Hex(const std::string& data) {
    return QCryptographicHash::hash(QByteArray::fromStdString(data), QCryptographicHash::Sha1)
        .toHex()
        .toStdString();
}

// The inner call with Z_NULL gives zlib's starting value, from which the outer one runs over the
// data.
unsigned long crcOf(const std::string& data) {
    return crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(data.data()),
                 static_cast<uInt>(data.size()));
}

// The number after the last '/' of the path; -1 when it is none.
long long sizeInPath(const std::string& path) {
    // "/mkblk/4096" gives 4096, while "/mkblk/" and "/mkblk/-5" give -1, which equals no body
    // size. Without a slash npos + 1 wraps to 0 and the whole text is taken.
    const std::string text = path.substr(path.rfind('/') + 1);
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
        return -1;
    }
    return std::stoll(text);
}

// The text goes into the JSON unescaped, so it must hold no quotes or backslashes.
StandInAnswer error(int status, const std::string& text) {
    return StandInAnswer::json("{\"error\":\"" + text + "\"}", status);
}

}  // namespace

QiNiuStandIn::QiNiuStandIn(std::string token) : tokens_{std::move(token)} {
    StandInService::Options options;
    options.addresses = {"127.0.0.1", "127.0.0.2"};
    service_ = std::make_unique<StandInService>(options);
    // Has to follow the creation of service_, which url() asks for the port.
    nextHost_ = url();
    service_->route(
        "POST", "/mkblk/*", [this](const RecordedRequest& request) { return makeBlock(request); },
        StandInService::Auth::Unsigned);
    service_->route(
        "POST", "/mkfile/*", [this](const RecordedRequest& request) { return makeFile(request); },
        StandInService::Auth::Unsigned);
}

QiNiuStandIn::~QiNiuStandIn() {
    {
        // The flag covers a stall that begins to wait only after the release below: it would see
        // no change in the count. The block ends first because releaseStalls locks the same mutex.
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
    }
    releaseStalls();
}

int QiNiuStandIn::port() const {
    return service_->port();
}

std::string QiNiuStandIn::url(const std::string& address) const {
    return "https://" + address + ":" + std::to_string(service_->port());
}

void QiNiuStandIn::addToken(const std::string& token) {
    std::lock_guard<std::mutex> guard(lock_);
    tokens_.push_back(token);
}

// Takes the lock itself, so callers must not hold it yet; both handlers call it before they lock.
std::optional<std::string> QiNiuStandIn::tokenOf(const RecordedRequest& request) const {
    const std::string authorization = request.header("Authorization");
    std::lock_guard<std::mutex> guard(lock_);
    for (const std::string& token : tokens_) {
        if (authorization == "UpToken " + token) {
            return token;
        }
    }
    return std::nullopt;
}

void QiNiuStandIn::setNextHost(const std::string& hostUrl) {
    std::lock_guard<std::mutex> guard(lock_);
    nextHost_ = hostUrl;
}

void QiNiuStandIn::queueBlockFault(BlockFault fault) {
    std::lock_guard<std::mutex> guard(lock_);
    faults_.push_back(fault);
}

// counter_ runs on, so a later block never gets the name of an expired one.
void QiNiuStandIn::expireBlocks() {
    std::lock_guard<std::mutex> guard(lock_);
    blocks_.clear();
}

std::optional<std::string> QiNiuStandIn::lastFile() const {
    std::lock_guard<std::mutex> guard(lock_);
    return lastFile_;
}

std::size_t QiNiuStandIn::filesMade() const {
    std::lock_guard<std::mutex> guard(lock_);
    return filesMade_;
}

std::size_t QiNiuStandIn::stallsHeld() const {
    std::lock_guard<std::mutex> guard(lock_);
    return stallsHeld_;
}

// Counts the requests held at this moment, not those stalled so far, so it belongs before
// releaseStalls.
bool QiNiuStandIn::waitForStalls(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> guard(lock_);
    return stalled_.wait_for(guard, timeout, [&] { return stallsHeld_ >= count; });
}

void QiNiuStandIn::releaseStalls() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        ++releases_;
    }
    released_.notify_all();
}

StandInAnswer QiNiuStandIn::makeBlock(const RecordedRequest& request) {
    const std::optional<std::string> token = tokenOf(request);
    if (!token) {
        return error(401, "bad token");
    }
    if (sizeInPath(request.path()) != static_cast<long long>(request.body.size())) {
        return error(400, "block size");
    }
    std::unique_lock<std::mutex> guard(lock_);
    BlockFault fault = BlockFault::None;
    // Taken only after the token and size checks, so a refused request leaves the fault for the
    // next one. Faults apply in the order queued.
    if (!faults_.empty()) {
        fault = faults_.front();
        faults_.pop_front();
    }
    if (fault == BlockFault::Stall) {
        ++stallsHeld_;
        stalled_.notify_all();
        // If the count is 2 now, this request goes on once it is 3; a stall that begins after that
        // remembers 3 and holds again.
        const unsigned long releases = releases_;
        // The wait gives up the lock, so other requests and the test's calls go on meanwhile.
        // Release, destruction and time-out all lead to the same 500.
        released_.wait_for(guard, std::chrono::minutes(1),
                           [&] { return releases_ != releases || stopping_; });
        --stallsHeld_;
        return error(500, "stalled");
    }
    if (fault == BlockFault::ServerError) {
        return error(500, "block not stored");
    }
    const std::string ctx = "ctx" + std::to_string(++counter_);
    blocks_[ctx] = Block{*token, request.body};
    unsigned long crc = crcOf(request.body);
    // Flipping one bit is sure to change the value. The block is kept with its true bytes, so only
    // the answer is wrong.
    if (fault == BlockFault::WrongCrc) {
        crc ^= 0x1;
    }
    return StandInAnswer::json("{\"ctx\":\"" + ctx + "\",\"checksum\":\"" + sha1Hex(request.body) +
                               "\",\"crc32\":" + std::to_string(crc) + ",\"offset\":" +
                               std::to_string(request.body.size()) + ",\"host\":\"" + nextHost_ + "\"}");
}

StandInAnswer QiNiuStandIn::makeFile(const RecordedRequest& request) {
    const std::optional<std::string> token = tokenOf(request);
    if (!token) {
        return error(401, "bad token");
    }
    std::vector<std::string> contexts;
    // "ctx1,ctx2" gives two contexts. An empty body gives none, which makes an empty file if the
    // path says 0.
    std::stringstream stream(request.body);
    for (std::string ctx; std::getline(stream, ctx, ',');) {
        contexts.push_back(ctx);
    }
    std::lock_guard<std::mutex> guard(lock_);
    std::string content;
    for (const std::string& ctx : contexts) {
        const auto block = blocks_.find(ctx);
        // An unknown, an expired and another token's context all get the same answer.
        if (block == blocks_.end() || block->second.token != *token) {
            return error(400, "invalid ctx");
        }
        // Blocks stay stored after use, so make-file can be repeated with the same contexts.
        content += block->second.bytes;
    }
    // Checked before anything is changed, so a refused request leaves the last file and the count
    // as they were.
    if (sizeInPath(request.path()) != static_cast<long long>(content.size())) {
        return error(400, "file size");
    }
    lastFile_ = content;
    ++filesMade_;
    // The hash is a running number, "qn1" for the first file; only the sha1 depends on the
    // content.
    return StandInAnswer::json("{\"hash\":\"qn" + std::to_string(filesMade_) + "\",\"sha1\":\"" +
                               sha1Hex(content) + "\"}");
}

}  // namespace pellora::test
