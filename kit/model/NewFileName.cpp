/*
 * Looks up one text member in an upload answer and returns it unchanged.
 */
#include "model/NewFileName.h"

#include "model/RecordReading.h"

namespace pellora {

std::string readNewFileName(const JsonQtValue& answer) {
    return reading::text(answer, "newfilename");
}

}  // namespace pellora
