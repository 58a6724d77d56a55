#include "support/LogCapture.h"

#include <algorithm>
#include <atomic>

#include "core/config/NimbConfig.h"
#include "core/logging/InnerLogTaskManager.h"
#include "core/logging/TaskLog.h"

namespace pellora::test {

namespace {
constexpr char kSentinel[] = "@@log-capture-sentinel ";
}

class LogCapture::Writer : public NimbLogTask::ILogWrite {
public:
    explicit Writer(std::shared_ptr<NimbLogTask::ILogWrite> forwardTo) : forwardTo_(std::move(forwardTo)) {}

    void write(const std::vector<std::vector<std::string>>& blocks) override {
        struct Running {
            explicit Running(std::atomic<int>& count) : count_(count) { ++count_; }
            ~Running() { --count_; }
            std::atomic<int>& count_;
        } running(running_);
        {
            std::lock_guard<std::mutex> guard(lock_);
            maxRunning_ = std::max(maxRunning_, running_.load());
        }
        if (forwardTo_) {
            std::vector<std::vector<std::string>> forwarded;
            for (const auto& block : blocks) {
                if (block.empty() || block.front().rfind(kSentinel, 0) != 0) {
                    forwarded.push_back(block);
                }
            }
            if (!forwarded.empty()) {
                forwardTo_->write(forwarded);
            }
        }
        {
            std::lock_guard<std::mutex> guard(lock_);
            for (const auto& block : blocks) {
                std::string text;
                for (const std::string& piece : block) {
                    text += piece;
                }
                if (text.rfind(kSentinel, 0) == 0) {
                    sentinels_.push_back(text);
                } else {
                    blocks_.push_back(text);
                }
            }
        }
        changed_.notify_all();
    }

    bool waitForSentinel(const std::string& sentinel, std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> lock(lock_);
        return changed_.wait_for(lock, timeout, [&] {
            return std::find(sentinels_.begin(), sentinels_.end(), sentinel) != sentinels_.end();
        });
    }

    std::vector<std::string> blocks() const {
        std::lock_guard<std::mutex> guard(lock_);
        return blocks_;
    }

    int maxRunning() const {
        std::lock_guard<std::mutex> guard(lock_);
        return maxRunning_;
    }

private:
    std::shared_ptr<NimbLogTask::ILogWrite> forwardTo_;
    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::vector<std::string> blocks_;
    std::vector<std::string> sentinels_;
    std::atomic<int> running_{0};
    int maxRunning_ = 0;
};

LogCapture::LogCapture(std::shared_ptr<NimbLogTask::ILogWrite> forwardTo)
    : writer_(std::make_shared<Writer>(std::move(forwardTo))) {
    // The configuration installs the default writer when it is made; make it first so it cannot
    // replace this one later.
    NimbConfig::instance();
    previous_ = InnerLogTaskManager::instance().getWriter();
    setLogWriter(writer_);
}

LogCapture::~LogCapture() {
    setLogWriter(previous_);
}

bool LogCapture::sync(std::chrono::milliseconds timeout) {
    static std::atomic<int> counter{0};
    const std::string sentinel = kSentinel + std::to_string(++counter);
    pushLogBlock({sentinel});
    return writer_->waitForSentinel(sentinel, timeout);
}

std::vector<std::string> LogCapture::blocks() const {
    return writer_->blocks();
}

std::string LogCapture::blockContaining(const std::string& text) const {
    for (const std::string& block : writer_->blocks()) {
        if (block.find(text) != std::string::npos) {
            return block;
        }
    }
    return std::string();
}

int LogCapture::maxConcurrentWrites() const {
    return writer_->maxRunning();
}

}  // namespace pellora::test
