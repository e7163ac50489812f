// Base of the five scenes: one ordered task list, the frame walk every scene shares, and the menu scenes' pacing.
#pragma once

#include "client/engine/app/task.h"
#include "client/engine/app/task_list.h"

#include <cstdint>

namespace plat::window {
class Window;
}

constexpr int kKeyStateSize = 256;
// Menu scenes aim at one frame every 16 ms.
constexpr uint32_t kMenuFrameMs = 16;
constexpr uint32_t kClearColour = 0xFF000000u;

// Milliseconds a frame that began at t0 must still sleep to fill 16 ms at now (0 when it took longer).
uint32_t MenuFrameSleepMs(uint32_t t0, uint32_t now);

class Scene {
public:
    virtual int FrameStep() = 0;
    virtual ~Scene();

    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    TaskList<Task> tasks;

protected:
    Scene();

    // The walk of every scene's frame: key state, update pass, clear, 3D pass, sprite pass, Present.
    // -1 when a task switched the scene (this object is gone: touch nothing), else 0.
    // frameCounter may be null for scenes without one; presentStereo copies the frame into the stereo windows.
    int RunFrame(uint8_t* keys, int32_t* frameCounter, bool presentStereo);

    // A run that only computes its frames (ROBOT_NO_DRAW) neither draws nor presents them.
    static bool DrawingSkipped();

    // Camera, light and effect settings of the scene between the clear and the 3D pass.
    virtual void Setup3D() {}

    // The step of the title, selection and login scenes: a quit request ends the program, a lost device
    // suspends the frame, and a frame is padded to 16 ms. frame() runs the scene's frame (-1: scene gone).
    template <class Frame> int PacedFrameStep(Frame&& frame) {
        if (!PrepareFrameStep())
            return 0;
        const uint32_t t0 = PacingClockNow();
        if (frame() == kTaskSceneSwitched)
            return 0;
        PadFrame(t0);
        return 0;
    }

    // The room scene's step: it never blocks, so messages keep flowing; when the next frame is due the frame
    // runs and the following one is due 16 ms after this one began (at once when it took longer).
    // Its quit request is a task's business, not the step's.
    template <class Frame> int DuePacedFrameStep(uint32_t* nextDue, Frame&& frame) {
        if (!RecoverLostDevice())
            return 0;
        const uint32_t t0 = PacingClockNow();
        if (!FrameDue(t0, *nextDue))
            return 0;
        if (frame() == kTaskSceneSwitched)
            return 0;
        const uint32_t now = PacingClockNow();
        *nextDue = now + MenuFrameSleepMs(t0, now);
        return 0;
    }

private:
    // Quit request and device-lost handling; false when no frame may run this step.
    static bool PrepareFrameStep();
    // false while the device stays lost.
    static bool RecoverLostDevice();
    // Whether the frame is due at now; when not, waits a millisecond.
    static bool FrameDue(uint32_t now, uint32_t due);
    static uint32_t PacingClockNow();
    static void PadFrame(uint32_t t0);
};

// The scene switch made inside an update: the current scene is deleted (every task with it, the caller's included)
// and App::scene becomes what the next scene's accessor makes. Always -1: touch nothing of the old scene after it.
int SwitchScene(Scene* (*next)());

// The update pass: every task's Update in list order; -1 as soon as one returns -1 (the list is not touched
// again), tasks returning 1 are deleted on the spot.
int UpdateTasks(TaskList<Task>& tasks);
// Present into a window and flag a lost device; window null means the device's own window.
void PresentFrame(plat::window::Window* window);
