// Base of everything a scene runs each frame; kept in the scene's ordered task list.
#pragma once

#include "client/engine/app/task_list.h"

#include <cstdint>

// Results of Task::Update.
constexpr int kTaskKeep = 0;
constexpr int kTaskRemove = 1;
// The scene was switched (this task and its scene are gone) or the program's end was requested.
constexpr int kTaskSceneSwitched = -1;

class Task : public ListNode<Task> {
public:
    ~Task() override = default;
    virtual int Update() { return kTaskKeep; }
    virtual void Draw3D() {}
    virtual void Draw2D() {}
};

// Base of the task classes that end themselves: Update returns the done flag, so a set flag removes the task.
class SelfEndingTask : public Task {
public:
    int Update() override { return UpdateUntilDone(); }
    int UpdateUntilDone() const { return done; }

    int32_t done = 0;
};
