#include "core/task/NimbTaskEcho.h"

#include <chrono>
#include <typeinfo>

#include "core/logging/LoggedText.h"
#include "core/logging/TaskLog.h"
#include "core/task/TaskType.h"
#include "core/transport/NimbException.h"
#include "core/usage/InfoCollectEvents.h"
#include "core/usage/InfoCollectFields.h"
#include "core/util/TextUtil.h"

namespace pellora {

namespace {

int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string orUnknown(const std::string& text) {
    return text.empty() ? std::string("unknown") : text;
}

// The collect flags of a sign-in, whose outcome is reported as a usage event.
constexpr int kLoginCollectFlags = 0x1 | 0x8;

}  // namespace

NimbTaskEcho::NimbTaskEcho() : startMs_(nowMs()) {}

NimbTaskEcho::~NimbTaskEcho() = default;

void NimbTaskEcho::resetTimer() {
    startMs_ = nowMs();
}

int64_t NimbTaskEcho::elapsedMs() const {
    return nowMs() - startMs_;
}

void NimbTaskEcho::log(const std::string& line, int level) {
    logLine(line, level);
}

void NimbTaskEcho::onBegin(int taskId, int type) {
    // Log writing and usage events keep no log of their own, so writing a log never logs again.
    beginTaskLog(static_cast<unsigned>(taskId), taskTypeName(type), type == kTaskInfoCollect);
    log("time waited:" + toString(static_cast<long long>(elapsedMs())) + "ms", kLogInfo);
}

void NimbTaskEcho::onCancel() {
    log("on task cancel:-{", kLogFailure);
    log("result: canceled, message: task canceled}-", kLogInfo);
}

void NimbTaskEcho::onFail(const std::string& result, const std::string& message) {
    log("on task fail:-{", kLogFailure);
    log("result:" + orUnknown(loggedText(result)) + ", message: " + orUnknown(loggedText(message)), kLogInfo);
    log("}-", kLogInfo);
}

void NimbTaskEcho::onException(const NimbException& exception, int collectFlags) {
    // Failed answers of the other kinds are in the request dump already. A message may hold the
    // answer's text (an answer that does not parse), so it is masked like a dumped body.
    const std::type_info& kind = typeid(exception);
    if (kind == typeid(NimbException) || kind == typeid(NimbJsonException)) {
        log("on task exception:-{", kLogFailure);
        log("code: " + toString(exception.getCode()) +
                ", result:" + orUnknown(loggedText(toString(exception.getResult()))) +
                ", message: " + orUnknown(loggedText(exception.getMessage())),
            kLogInfo);
        log("}-", kLogInfo);
    }
    if ((collectFlags & kLoginCollectFlags) != 0) {
        if (!errorClass(exception).empty()) {
            collectLoginFail(startMs_, exception);
        }
    }
}

void NimbTaskEcho::onEnd(bool ok, int collectFlags) {
    endTaskLog();
    if (ok && (collectFlags & kLoginCollectFlags) != 0) {
        collectLoginSuccess(startMs_);
    }
}

}  // namespace pellora
