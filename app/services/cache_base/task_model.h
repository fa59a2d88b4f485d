#pragma once

namespace lirva::app::services::cache_base {

// Payload of a queued task.
class TaskModel {
public:
    virtual ~TaskModel() = default;

protected:
    TaskModel() = default;
    TaskModel(const TaskModel &) = default;
    TaskModel &operator=(const TaskModel &) = default;
};

} // namespace lirva::app::services::cache_base
