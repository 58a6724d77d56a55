#include "model/UpToken.h"

#include "model/RecordReading.h"

namespace pellora {

std::string readUpToken(const JsonQtValue& answer) {
    JsonQtValue upToken = answer["uptoken"];
    if (upToken.isNull() || upToken["token"].isNull()) {
        return std::string();
    }
    return reading::requiredText(upToken, "token");
}

}  // namespace pellora
