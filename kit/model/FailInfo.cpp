/*
 * Reads the failure entry of one item and, separately, the number of rows a deletion affected.
 */
#include "pellora/FailInfo.h"

#include "core/json/JsonQtValue.h"
#include "model/RecordReading.h"

namespace pellora {

FailInfo::FailInfo() = default;
FailInfo::FailInfo(const FailInfo& other) = default;
FailInfo& FailInfo::operator=(const FailInfo& other) = default;
FailInfo::~FailInfo() = default;

FailInfo FailInfo::fromJsonObject(const JsonQtValue& json) {
    using namespace reading;
    FailInfo info;
    info.fileid = text(json, "fileid");
    // The result and the message are required, while the file id and name are not, so a failure
    // that names no file still gets through.
    info.result = requiredText(json, "result");
    info.fname = text(json, "fname");
    info.msg = requiredText(json, "msg");
    return info;
}

TipsDelete TipsDelete::fromJsonObject(const JsonQtValue& json) {
    TipsDelete tips;
    tips.affected_rows = reading::int64Or(json, "affected_rows");
    return tips;
}

}  // namespace pellora
