// One animation of a robot: key poses a given number of frames apart and the timed event records that drive it.
// Records are cut wherever a key segment or an event starts; each plays its key segment at the speed that reaches
// the next key exactly when the segment ends.
#pragma once

#include "tools/datagen/robots/robot_skeleton.h"

#include <string>
#include <vector>

namespace robots {

struct EventRecord {
    int32_t time = 0;
    float speed = 0;
    std::string text;
};

struct Clip {
    std::string name;
    std::vector<Pose> keys;
    std::vector<EventRecord> events;
    bool Exists() const { return !keys.empty(); }
};

class MotionBuilder {
public:
    explicit MotionBuilder(std::string name) { clip_.name = std::move(name); }

    // A key pose, then `frames` frames to the next key (0 for the last key).
    MotionBuilder& Key(const Pose& pose, int frames);
    // Closes a loop: the first key again after `frames` frames.
    MotionBuilder& Loop(int frames);
    // After the last key the pose holds for `frames` more frames.
    MotionBuilder& Hold(int frames);
    // Statements in every record (settings the channel must keep: they are copied whole by every record).
    MotionBuilder& Always(const std::string& text);
    // Statements in the record that starts at the frame (procedures, sounds, one-off values).
    MotionBuilder& At(int frame, const std::string& text);
    // Statements in every record from the frame on.
    MotionBuilder& From(int frame, const std::string& text);
    // Statements in every record before the frame.
    MotionBuilder& Until(int frame, const std::string& text);
    // A record of no time before the one starting at the frame, which leads on to it by its index (its sounds
    // and procedures come first, then the record's own values).
    MotionBuilder& Chain(int frame, const std::string& text);
    // Cut records every `frames` frames from the frame on (so a swapped event list takes effect soon).
    MotionBuilder& Every(int from, int frames);

    int Length() const;
    Clip Build() const;

private:
    struct Timed {
        int frame;
        std::string text;
    };
    Clip clip_;
    std::vector<int> frames_; // frames after each key
    std::string always_;
    std::vector<Timed> once_, from_, until_, chains_;
    std::vector<int> cuts_;
    int hold_ = 0;
};

// Statement helpers; each ends with the separator the compiler needs after it.
std::string Num(float v);
std::string MoveS(float x, float y, float z);
std::string ForceS(float x, float y, float z);
std::string Int(const char* keyword, int v);
std::string Flt(const char* keyword, float v);
constexpr float kZeroIt = 1.0e9f; // Move or Force component that zeroes its value
constexpr float kKeepDash = 9.0e8f;

} // namespace robots
