/*
 * Reads the "action" text of a QR login answer with the required reader and passes it on without
 * checking which action it names.
 */
#include "pellora/QrLoginInfo.h"

#include "core/json/JsonQtValue.h"
#include "model/RecordReading.h"

namespace pellora {

QrLoginInfo::QrLoginInfo() = default;
QrLoginInfo::QrLoginInfo(const QrLoginInfo& other) = default;
QrLoginInfo& QrLoginInfo::operator=(const QrLoginInfo& other) = default;
QrLoginInfo::~QrLoginInfo() = default;

QrLoginInfo QrLoginInfo::fromJsonObject(const JsonQtValue& json) {
    QrLoginInfo info;
    info.action = reading::requiredText(json, "action");
    return info;
}

}  // namespace pellora
