/*
 * Reads two flat batch records, one with a result and a task id, the other with a done flag and a
 * progress number.
 */
#include "pellora/BatchResultV3.h"

#include "model/RecordReading.h"

namespace pellora {

using namespace reading;

BatchResultV3::BatchResultV3() = default;
BatchResultV3::BatchResultV3(const BatchResultV3& other) = default;
BatchResultV3& BatchResultV3::operator=(const BatchResultV3& other) = default;
BatchResultV3::~BatchResultV3() = default;

BatchResultV3 BatchResultV3::fromJsonObject(const JsonQtValue& json) {
    BatchResultV3 batch;
    batch.result = text(json, "result");
    batch.taskid = text(json, "taskid");
    return batch;
}

BatchProgress::BatchProgress() : done(false), progress(0) {}

BatchProgress BatchProgress::fromJsonObject(const JsonQtValue& json) {
    BatchProgress batch;
    // The flag is taken as sent and not worked out from progress, so code waiting for the end
    // should look at done.
    batch.done = boolOr(json, "done");
    batch.progress = int64Or(json, "progress");
    return batch;
}

}  // namespace pellora
