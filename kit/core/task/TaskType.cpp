/*
 * Turns a task type into its log name with a plain switch; kTaskNotice (6) takes the default
 * branch, as do numbers outside the enum.
 */
#include "core/task/TaskType.h"

namespace pellora {

std::string taskTypeName(int type) {
    switch (type) {
        case kTaskAccount:
            return "task_account";
        case kTaskDovi:
            return "task_dovi";
        case kTaskUpload:
            return "task_upload";
        case kTaskDownload:
            return "task_download";
        case kTaskInfoCollect:
            return "task_infocollect";
        default:
            return "task_unknown";
    }
}

}  // namespace pellora
