// Building an animation's keys and event records.
#include "tools/datagen/robots/robot_motion.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

namespace robots {

// Collects poses and timed script text through chained calls, then Build turns them into a Clip.
// Key, Loop and Hold lay out the timeline, while the other calls add text or cut marks. Build
// splits the timeline at every mark inside it and writes a record for each piece, with its
// duration, pose speed and the text that applies there. The number and keyword helpers format that
// text.
std::string Num(float v) {
    char buf[48];
    // Large values leave before the trimming below, which would strip 1000000 down to 1. The
    // buffer holds the longest finite float, 39 digits and a sign.
    if (std::fabs(v) >= 1.0e6f) {
        std::snprintf(buf, sizeof buf, "%.0f", double(v));
        return buf;
    }
    std::snprintf(buf, sizeof buf, "%.4f", double(v));
    std::string s = buf;
    // The decimal point stops the trimming, so 100.0000 becomes 100 and 1.5000 becomes 1.5.
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    // A tiny negative such as -0.00001 prints as -0.0000 and is trimmed to -0.
    if (s == "-0")
        s = "0";
    return s;
}

std::string MoveS(float x, float y, float z) {
    return "Move=(" + Num(x) + "," + Num(y) + "," + Num(z) + ")\r\n";
}

std::string ForceS(float x, float y, float z) {
    return "Force=(" + Num(x) + "," + Num(y) + "," + Num(z) + ")\r\n";
}

std::string Int(const char* keyword, int v) {
    return std::string(keyword) + "=" + std::to_string(v) + "\r\n";
}

std::string Flt(const char* keyword, float v) {
    return std::string(keyword) + "=" + Num(v) + "\r\n";
}

MotionBuilder& MotionBuilder::Key(const Pose& pose, int frames) {
    clip_.keys.push_back(pose);
    frames_.push_back(std::max(0, frames));
    return *this;
}

// Replaces the last key's frame count with the time back to the first pose, then repeats that pose
// as the end. Keys of 10 and 5 frames followed by Loop(8) last 18 frames.
MotionBuilder& MotionBuilder::Loop(int frames) {
    if (!clip_.keys.empty()) {
        frames_.back() = frames;
        clip_.keys.push_back(clip_.keys.front());
        frames_.push_back(0);
    }
    return *this;
}

MotionBuilder& MotionBuilder::Hold(int frames) {
    hold_ = frames;
    return *this;
}

MotionBuilder& MotionBuilder::Always(const std::string& text) {
    always_ += text;
    return *this;
}

MotionBuilder& MotionBuilder::At(int frame, const std::string& text) {
    once_.push_back({frame, text});
    return *this;
}

MotionBuilder& MotionBuilder::From(int frame, const std::string& text) {
    from_.push_back({frame, text});
    return *this;
}

MotionBuilder& MotionBuilder::Until(int frame, const std::string& text) {
    until_.push_back({frame, text});
    return *this;
}

MotionBuilder& MotionBuilder::Chain(int frame, const std::string& text) {
    chains_.push_back({frame, text});
    return *this;
}

// The length is read now, so keys and Hold must be set beforehand. In a 12 frame clip Every(2, 5)
// cuts at 2 and 7. A step of zero or less adds nothing instead of looping forever.
MotionBuilder& MotionBuilder::Every(int from, int frames) {
    for (int f = from; frames > 0 && f < Length(); f += frames)
        cuts_.push_back(f);
    return *this;
}

// The last key's frames do not count, because no segment follows it. The result is at least 1, so
// Build makes at least one timed record.
int MotionBuilder::Length() const {
    int n = hold_;
    for (size_t i = 0; i + 1 < frames_.size(); ++i)
        n += frames_[i];
    return std::max(1, n);
}

Clip MotionBuilder::Build() const {
    Clip clip = clip_;
    const int length = Length();
    // Where each key segment starts, and its speed (keys per frame).
    std::vector<int> keyStart;
    int at = 0;
    for (size_t i = 0; i + 1 < frames_.size(); ++i) {
        keyStart.push_back(at);
        at += frames_[i];
    }
    // The set sorts the marks and merges equal ones. Frame 0 is always in it, so the records cover
    // the clip from its start.
    std::set<int> cuts = {0};
    for (int s : keyStart)
        cuts.insert(s);
    for (const Timed& t : once_)
        cuts.insert(t.frame);
    for (const Timed& t : from_)
        cuts.insert(t.frame);
    for (const Timed& t : until_)
        cuts.insert(t.frame);
    for (const Timed& t : chains_)
        cuts.insert(t.frame);
    for (int c : cuts_)
        cuts.insert(c);
    // Cuts where the last key is reached, so a hold gets its own record.
    if (!keyStart.empty())
        cuts.insert(at);
    std::vector<int> starts;
    for (int c : cuts) {
        // Marks outside the clip are dropped, and At or Chain text placed there is never written.
        if (c >= 0 && c < length)
            starts.push_back(c);
    }
    for (size_t r = 0; r < starts.size(); ++r) {
        const int start = starts[r];
        const int end = r + 1 < starts.size() ? starts[r + 1] : length;
        EventRecord rec;
        rec.time = end - start;
        // The speed of the key segment the record lies in; after the last key the pose holds.
        float speed = 0.05f;
        // One segment is crossed in its own frame count: 8 frames give 0.125 per frame. Segments
        // of zero frames match no record.
        for (size_t k = 0; k < keyStart.size(); ++k) {
            if (start >= keyStart[k] && start < keyStart[k] + frames_[k] && frames_[k] > 0)
                speed = 1.0f / float(frames_[k]);
        }
        // During a hold the last segment's speed carries on, with 0.05 when there is none or it
        // has zero frames.
        if (keyStart.empty() || start >= at)
            speed = frames_.size() > 1 && frames_[frames_.size() - 2] > 0 ? 1.0f / float(frames_[frames_.size() - 2])
                                                                          : 0.05f;
        rec.speed = speed;
        for (const Timed& t : chains_) {
            if (t.frame == start) {
                // A chain is a zero-time record placed ahead of the timed one at the same frame.
                // It jumps to the index right after itself: with 3 events stored it becomes number
                // 3 and names 4. The index must be taken before the push.
                const int next = int(clip.events.size()) + 1;
                clip.events.push_back({0, speed, t.text + "GoScriptIndex=" + std::to_string(next) + "\r\n"});
            }
        }
        rec.text = always_;
        // From includes its own frame and Until excludes it, so using both with the same frame
        // switches text without overlap.
        for (const Timed& t : from_) {
            if (start >= t.frame)
                rec.text += t.text;
        }
        for (const Timed& t : until_) {
            if (start < t.frame)
                rec.text += t.text;
        }
        for (const Timed& t : once_) {
            if (t.frame == start)
                rec.text += t.text;
        }
        clip.events.push_back(std::move(rec));
    }
    return clip;
}

} // namespace robots
