/*
 * Reads a result number and an open-ended set of named text settings, whose names are not fixed in
 * the code.
 */
#include "pellora/NoticeConfig.h"

#include "model/RecordReading.h"

namespace pellora {

using namespace reading;

NoticeConfig::NoticeConfig() : result(0) {}
NoticeConfig::NoticeConfig(const NoticeConfig& other) = default;
NoticeConfig& NoticeConfig::operator=(const NoticeConfig& other) = default;
NoticeConfig::~NoticeConfig() = default;

NoticeConfig NoticeConfig::fromJsonObject(const JsonQtValue& json) {
    NoticeConfig config;
    config.result = requiredInt64(json, "result");
    const JsonQtValue values = json["values"];
    for (auto it = values.memberBegin(); it != values.memberEnd(); ++it) {
        // Names are stored as they come. If one occurs twice, the later value replaces the earlier
        // one.
        config.values[it.name()] = it.value().getString();
    }
    return config;
}

}  // namespace pellora
