#pragma once

#include <memory>
#include <string>
#include <utility>

#include "core/json/JsonGetters.h"
#include "core/json/JsonQtValue.h"
#include "core/logging/LoggedText.h"
#include "core/task/ApiTaskResultBase.h"

namespace pellora {

// What a failure hands on of an answer that holds no record: its compact JSON as the log shows it,
// with the secrets that a record would have carried (a session's keys, an upload's token) masked by
// name; a long answer is cut first, so that masking costs no more than the head.
inline std::string unreadableAnswerText(const JsonQtValue& answer) {
    return loggedText(jsonToString(answer));
}

// Turns the answer into a T with Parser, a function object over the answer, and delivers it. A
// parse that fails, and an exception thrown by the host's onSuccessed, reach the host as
// onFailed(200, "", unreadableAnswerText(answer)); nothing escapes to the task.
template <typename T, typename Parser>
class ApiTaskJsonResult : public ApiTaskResultBase<T, JsonQtValue> {
public:
    ApiTaskJsonResult(std::weak_ptr<INimbCallback<T>> callback, Parser parser)
        : ApiTaskResultBase<T, JsonQtValue>(std::move(callback)), parser_(std::move(parser)) {}

    void onSuccessed(const JsonQtValue& answer) override {
        std::shared_ptr<INimbCallback<T>> callback = this->lockCallback();
        if (!callback) {
            return;
        }
        try {
            const T value = parser_(answer);
            callback->onSuccessed(value);
        } catch (...) {
            callback->onFailed(200, std::string(), unreadableAnswerText(answer));
        }
    }

private:
    Parser parser_;
};

}  // namespace pellora
