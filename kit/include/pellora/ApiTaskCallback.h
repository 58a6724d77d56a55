#pragma once

#include "pellora/Export.h"
#include "pellora/ICancelRooter.h"
#include "pellora/INimbTaskListener.h"

namespace pellora {

class JsonQtValue;

// Base of the kit's result adapters: a task listener that is also the task's cancel source.
// taskAsync false runs the task on the submitting thread, so the callback has been called when
// the submitting call returns.
template <typename R>
class PELLORA_EXPORT ApiTaskCallback : public NimbTaskListener<R>, public ICancelRooter {
public:
    ApiTaskCallback() : taskAsync_(true) {}
    ApiTaskCallback(const ApiTaskCallback& other) : taskAsync_(other.taskAsync_) {}
    ApiTaskCallback& operator=(const ApiTaskCallback& other) {
        taskAsync_ = other.taskAsync_;
        return *this;
    }
    ~ApiTaskCallback() override {}

    void setTaskAsync(bool async) { taskAsync_ = async; }
    bool isTaskAsync() const { return taskAsync_; }

private:
    bool taskAsync_;
};

// Every request task's listener; instantiated once inside the library.
extern template class PELLORA_EXPORT NimbTaskListener<JsonQtValue>;
extern template class PELLORA_EXPORT ApiTaskCallback<JsonQtValue>;

}  // namespace pellora
