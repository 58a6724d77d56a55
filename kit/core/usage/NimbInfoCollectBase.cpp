#include "pellora/NimbInfoCollectBase.h"

#include <memory>
#include <mutex>
#include <utility>

#include "core/config/DeploymentSettings.h"
#include "core/config/NimbConfig.h"
#include "core/crypto/Base64.h"
#include "core/logging/DumpMasking.h"
#include "core/logging/LogSettings.h"
#include "core/logging/TaskLog.h"
#include "core/sign/SignReqBuilder.h"
#include "core/task/ApiSignRequest.h"
#include "core/task/TaskType.h"
#include "core/transport/NimbException.h"
#include "core/util/MutexHolder.h"
#include "pellora/INimbContext.h"
#include "pellora/NimbInfoCollectTaskResultVoid.h"

namespace pellora {

namespace {

using Guard = std::lock_guard<MutexHolder>;

const char* const kServerSetting = "usage/server";
const char* const kEventPath = "/jovv6internet/infos.ads";
const char* const kInvalidPlatformUid =
    "App Platform UID is NOT valid, please correct implement INimbContext::getAppPlatformUId()";

// Guards every sender's resend queue.
MutexHolder& collectLock() {
    static MutexHolder* lock = new MutexHolder;
    return *lock;
}

// The usage-event service as a client: unsigned requests, tasks of the usage-event kind.
class InfoCollectRequest : public ApiSignRequest {
public:
    explicit InfoCollectRequest(NimbInfoCollectBase& sender)
        : ApiSignRequest(kTaskInfoCollect), sender_(sender) {}
    std::string getServer() override { return sender_.getServer(); }

private:
    NimbInfoCollectBase& sender_;
};

std::string textOr(const char* text, const char* fallback) {
    return text ? std::string(text) : std::string(fallback);
}

// A block of its own, since the line may come from a thread that runs some other task.
void logCollectFailure(const std::string& line) {
    if (kLogFailure >= getLogThreshold()) {
        writeTaskBlock("-1", {line}, taskTypeName(kTaskInfoCollect));
    }
}

// The client as the events name it: device id, application platform id, application version.
struct Identity {
    std::string p0;
    std::string p1;
    std::string p2;
};

// Read at each event: the host may set its context after switching events on.
Identity currentIdentity() {
    const std::shared_ptr<INimbContext> context = NimbConfig::instance().getContext();
    return {textOr(context->getDeviceId(), "none"), textOr(context->getAppPlatformUId(), ""),
            textOr(context->getAppVersion(), "")};
}

// False, after logging why, when the identity's platform id is not a valid one.
bool checkIdentity(const Identity& identity) {
    if (NimbConfig::instance().isValidAppPlatformUid(identity.p1.c_str())) {
        return true;
    }
    logCollectFailure(kInvalidPlatformUid);
    return false;
}

// "p0=..&p1=..&p2=..&p3=event&p4=field0..&pnum=..&action=..&dm=.." in base64. Values go out as
// they are: the whole text is encoded.
std::string packedText(const Identity& identity, const std::string& event,
                       const std::vector<std::string>& fields, const std::string& action,
                       const std::string& dm) {
    std::string text = "p0=" + identity.p0 + "&p1=" + identity.p1 + "&p2=" + identity.p2 + "&p3=" + event;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        text += "&p" + std::to_string(4 + i) + "=" + fields[i];
    }
    text += "&pnum=" + std::to_string(4 + fields.size()) + "&action=" + action + "&dm=" + dm;
    return base64Encode(text);
}

}  // namespace

NimbInfoCollectBase& NimbInfoCollectBase::instance() {
    // Never destroyed (nor its lock): a task ending at exit may still report its event.
    static NimbInfoCollectBase* sender = new NimbInfoCollectBase;
    return *sender;
}

NimbInfoCollectBase::NimbInfoCollectBase()
    : dm_("/jov/client/drive"),
      server_(DeploymentSettings::current()->value(kServerSetting)),
      v_("D1S1E1"),
      action_("pellora"),
      send_(true) {}

NimbInfoCollectBase::NimbInfoCollectBase(const NimbInfoCollectBase& other)
    : dm_(other.dm_),
      server_(other.server_),
      v_(other.v_),
      action_(other.action_),
      send_(other.send_.load()) {
    Guard guard(collectLock());
    collects_ = other.collects_;
}

NimbInfoCollectBase& NimbInfoCollectBase::operator=(const NimbInfoCollectBase& other) {
    if (this == &other) {
        return *this;
    }
    dm_ = other.dm_;
    server_ = other.server_;
    v_ = other.v_;
    action_ = other.action_;
    send_ = other.send_.load();
    Guard guard(collectLock());
    collects_ = other.collects_;
    return *this;
}

NimbInfoCollectBase::~NimbInfoCollectBase() = default;

std::string NimbInfoCollectBase::getServer() {
    return server_;
}

void NimbInfoCollectBase::setSend(bool send) {
    send_ = send;
}

bool NimbInfoCollectBase::isSend() const {
    return send_;
}

void NimbInfoCollectBase::sendInfo(const std::string& event, const std::vector<std::string>& fields) {
    if (!send_) {
        return;
    }
    // What goes wrong here stays here: the transfer or sign-in that fired the event goes on.
    try {
        const Identity identity = currentIdentity();
        if (!checkIdentity(identity)) {
            return;
        }
        InfoCollectRequest client(*this);
        std::unique_ptr<SignReqBuilder> builder = client.createBuilder(SignReqBuilder::kGet, nullptr);
        builder->appendPath(kEventPath);
        builder->addQuery("v", v_);
        builder->addQuery("d", packedText(identity, event, fields, action_, dm_));
        client.submit(*builder, std::make_unique<NimbInfoCollectTaskResultVoid>(
                                    std::make_unique<NimbInfoCollectCallback>(event, fields)));
    } catch (const std::exception& error) {
        logCollectFailure("usage event " + event + " dropped: " + maskSecrets(error.what()));
    } catch (...) {
        logCollectFailure("usage event " + event + " dropped");
    }
}

std::string NimbInfoCollectBase::packCollectInfoUrl(const std::string& event,
                                                    const std::vector<std::string>& fields) {
    const Identity identity = currentIdentity();
    if (!checkIdentity(identity)) {
        throw NimbException(kInvalidPlatformUid);
    }
    return packedText(identity, event, fields, action_, dm_);
}

void NimbInfoCollectBase::pushCollect(NimbInfoCollectBean bean) {
    Guard guard(collectLock());
    collects_.push_back(std::move(bean));
}

NimbInfoCollectBean NimbInfoCollectBase::popCollect() {
    NimbInfoCollectBean bean;
    takeCollect(bean);
    return bean;
}

bool NimbInfoCollectBase::takeCollect(NimbInfoCollectBean& bean) {
    Guard guard(collectLock());
    if (collects_.empty()) {
        return false;
    }
    bean = std::move(collects_.back());
    collects_.pop_back();
    return true;
}

bool NimbInfoCollectBase::isCollectEmpty() const {
    Guard guard(collectLock());
    return collects_.empty();
}

std::size_t NimbInfoCollectBase::collectCount() const {
    Guard guard(collectLock());
    return collects_.size();
}

}  // namespace pellora
