/*
 * Chains two lenient lookups: a missing outer member becomes null, which reads as "".
 */
#include "model/UpToken.h"

#include "model/RecordReading.h"

namespace pellora {

std::string readUpToken(const JsonQtValue& answer) {
    return reading::text(getJsonMemberOrNull(answer, "uptoken"), "token");
}

}  // namespace pellora
