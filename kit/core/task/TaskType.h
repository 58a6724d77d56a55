#pragma once

#include <string>

namespace pellora {

// Service kinds: the type of every task a client submits; they select the pool and the log name.
enum TaskType {
    kTaskAccount = 1,
    kTaskDovi = 2,
    kTaskUpload = 3,
    kTaskDownload = 4,
    kTaskInfoCollect = 5,  // usage events and log writing: never logged themselves
    kTaskNotice = 6,
};

// "task_account", "task_dovi", "task_upload", "task_download", "task_infocollect", else
// "task_unknown".
std::string taskTypeName(int type);

}  // namespace pellora
