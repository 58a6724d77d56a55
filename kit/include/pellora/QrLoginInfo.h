#pragma once

#include <string>

#include "pellora/Export.h"

namespace pellora {

class JsonQtValue;

// What the user did with a login QR code.
class PELLORA_EXPORT QrLoginInfo {
public:
    QrLoginInfo();
    QrLoginInfo(const QrLoginInfo& other);
    QrLoginInfo& operator=(const QrLoginInfo& other);
    ~QrLoginInfo();

    static QrLoginInfo fromJsonObject(const JsonQtValue& json);

    std::string action;
};

}  // namespace pellora
