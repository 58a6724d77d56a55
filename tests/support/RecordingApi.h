#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "api/ServiceApi.h"
#include "core/json/JsonQtDocument.h"
#include "core/sign/SignReqBuilder.h"
#include "core/transport/Request.h"

namespace pellora::test {

// How one request left an API object.
struct RecordedPost {
    bool useIpList = false;
    int collectFlags = 0;
    // Held requests only.
    std::string url;
    std::string method;
    std::string body;
};

// An API object of the kit that notes how each of its methods hands over its request: whether the
// task goes over the host's address list and which usage-event flags it carries. Forwarding, the
// request then goes out as usual; held, it is built but kept here with its listener, so a test can
// look at it and answer it without any server.
template <typename Api>
class RecordingApi : public Api {
public:
    enum class Mode { kForward, kHold };

    using Post = RecordedPost;

    explicit RecordingApi(Mode mode = Mode::kForward) : mode_(mode) {}

    void post(SignReqBuilder& builder, bool useIpList, std::unique_ptr<ApiSignRequest::Listener> listener,
              int collectFlags) override {
        Post post;
        post.useIpList = useIpList;
        post.collectFlags = collectFlags;
        if (mode_ == Mode::kForward) {
            remember(std::move(post), nullptr);
            Api::post(builder, useIpList, std::move(listener), collectFlags);
            return;
        }
        const std::unique_ptr<Request> request = builder.build();
        post.url = request->getUrl();
        post.method = request->getMethodName();
        post.body = request->getTransfer().getBodyData();
        remember(std::move(post), std::move(listener));
    }

    void send(SignReqBuilder& builder, bool useIpList, JsonQtDocument& answer) override {
        Post post;
        post.useIpList = useIpList;
        if (mode_ == Mode::kForward) {
            remember(std::move(post), nullptr);
            Api::send(builder, useIpList, answer);
            return;
        }
        const std::unique_ptr<Request> request = builder.build();
        post.url = request->getUrl();
        post.method = request->getMethodName();
        post.body = request->getTransfer().getBodyData();
        remember(std::move(post), nullptr);
        std::lock_guard<std::mutex> guard(lock_);
        answer.parse(heldAnswer_);
    }

    // What a held synchronous send is answered with; "{}" unless told.
    void setHeldAnswer(const std::string& json) {
        std::lock_guard<std::mutex> guard(lock_);
        heldAnswer_ = json;
    }

    std::vector<Post> posts() const {
        std::lock_guard<std::mutex> guard(lock_);
        return posts_;
    }
    Post lastPost() const {
        std::lock_guard<std::mutex> guard(lock_);
        return posts_.empty() ? Post() : posts_.back();
    }
    // The listener of the last held request, taken out; null when there is none.
    std::unique_ptr<ApiSignRequest::Listener> takeListener() {
        std::lock_guard<std::mutex> guard(lock_);
        if (listeners_.empty()) {
            return nullptr;
        }
        std::unique_ptr<ApiSignRequest::Listener> listener = std::move(listeners_.back());
        listeners_.pop_back();
        return listener;
    }

private:
    void remember(Post post, std::unique_ptr<ApiSignRequest::Listener> listener) {
        std::lock_guard<std::mutex> guard(lock_);
        posts_.push_back(std::move(post));
        if (listener) {
            listeners_.push_back(std::move(listener));
        }
    }

    Mode mode_;
    mutable std::mutex lock_;
    std::vector<Post> posts_;
    std::vector<std::unique_ptr<ApiSignRequest::Listener>> listeners_;
    std::string heldAnswer_ = "{}";
};

}  // namespace pellora::test
