// The pilot cut-in window with a fake voice: its parts, the frames of opening, speaking, holding and closing for
// messages shorter and longer than the voice, a sequence stepping through an animation table to its end, the
// line to the speaker, a pilot set released under a playing window, and robots' pilot lines finding their window.
#include "hud_fixture.h"

#include "client/battle/screen/cut_in_window.h"
#include "client/robots/pilot/pilot_line.h"
#include "client/world/battle_ui_tasks.h"

#include <cmath>
#include <cstring>

namespace hudtest {
namespace {

// Voices last a set number of frames, counted down once a frame by the test.
class FakeSounds : public CutInSoundPlayer {
public:
    FakeSounds() { previous_ = SetCutInSoundPlayer(this); }
    ~FakeSounds() override { SetCutInSoundPlayer(previous_); }

    SoundBuffer* PlayVoice(Sound& voice) override {
        voices.push_back(&voice);
        remaining = voiceFrames;
        stopped = false;
        return voice.cursor ? voice.cursor : &dummy_;
    }
    bool IsPlaying(SoundBuffer*) override { return !stopped && remaining > 0; }
    void Stop(SoundBuffer* buffer) override {
        stopped = true;
        stops.push_back(buffer);
    }
    void PlaySlot(int32_t slot) override { slots.push_back(slot); }
    void Tick() {
        if (remaining > 0)
            --remaining;
    }

    int voiceFrames = 0;
    int remaining = 0;
    bool stopped = false;
    std::vector<Sound*> voices;
    std::vector<SoundBuffer*> stops;
    std::vector<int32_t> slots;

private:
    CutInSoundPlayer* previous_ = nullptr;
    SoundBuffer dummy_;
};

class CutIn : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        speaker = Unit({1500, 0, 1500}, 0);
        OnScreen(speaker, 400, 300);
    }
    // A voice slot of pilot set s that counts as loaded.
    static Sound* LoadedVoice(int s, int v) {
        Sound& voice = GetApp().pilots.sets[s].voices[v];
        voice.cursor = voice.buffers.Create(1);
        return &voice;
    }
    // One frame: every task updated, then the voice's clock.
    int Frame() {
        const int r = UpdateTasks(scene->tasks);
        sounds.Tick();
        return r;
    }
    bool Alive(const CutInWindow* w) const {
        for (Task* t = scene->tasks.First(); !scene->tasks.IsEnd(t); t = t->next) {
            if (t == w)
                return true;
        }
        return false;
    }
    // Frames run until the window's phase is p (or it is gone); the frame number it took.
    int FramesUntilPhase(CutInWindow* w, uint8_t p, int limit = 2000) {
        for (int f = 1; f <= limit; ++f) {
            Frame();
            if (!Alive(w) || w->phase == p)
                return f;
        }
        return -1;
    }

    FakeSounds sounds;
    Robot* speaker = nullptr;
};

TEST_F(CutIn, ShowMakesTheFaceLabelsAndLineAtTheLayoutPoint) {
    CutInWindow* w = CreateCutInWindow(*scene, speaker->uniqueId);
    Texture* face = &GetApp().pilots.sets[0].pictures[0];
    w->Show(face, 300, 200, nullptr, "NAME", "HELLO", speaker);
    ASSERT_NE(w->picture, nullptr);
    EXPECT_EQ(w->picture->key, kCutInPartsKey);
    EXPECT_EQ(w->picture->picture, face);
    EXPECT_EQ(w->picture->alpha, 192);
    EXPECT_EQ(w->picture->scaleX, 1);
    EXPECT_EQ(w->picture->scaleY, 0);
    EXPECT_EQ(w->nameLabel->x, 201);
    EXPECT_EQ(w->nameLabel->y, 125);
    EXPECT_EQ(w->nameLabel->rect.right, 198);
    EXPECT_EQ(w->nameLabel->rect.bottom, 25);
    EXPECT_EQ(w->messageLabel->y, 250);
    EXPECT_EQ(w->messageLabel->rect.right, 240);
    EXPECT_EQ(w->messageLabel->style, kLabelTypedOut);
    EXPECT_EQ(w->messageLabel->typingInterval, 4);
    EXPECT_EQ(w->messageLabel->shownLength, 0);
    EXPECT_EQ(w->messageLabel->textFormat, int32_t(plat::gfx::kTextWordBreak));
    EXPECT_EQ(w->lines->colour, 0xA000FF00u);

    // The line runs from the speaker to the picture's nearer corner, in window pixels: the picture (150, 150 in
    // window pixels) lies left of and above the speaker.
    Frame();
    EXPECT_EQ(w->lines->x1, 400);
    EXPECT_EQ(w->lines->y1, 300);
    EXPECT_FLOAT_EQ(w->lines->x2, (300 + 100) * kScaleX);
    EXPECT_FLOAT_EQ(w->lines->y2, (200 + 75) * kScaleY);
    EXPECT_EQ(w->lines->visible, 1);
    OnScreen(speaker, 50, 20, -1);
    Frame();
    EXPECT_FLOAT_EQ(w->lines->x2, (300 - 100) * kScaleX);
    EXPECT_FLOAT_EQ(w->lines->y2, (200 - 75) * kScaleY);
    EXPECT_EQ(w->lines->visible, 0);
    // A speaker that dies lets go of the line, which keeps its last start.
    OnScreen(speaker, 10, 10);
    speaker->lifeState = kLifeDying;
    Frame();
    EXPECT_EQ(w->followed, nullptr);
    EXPECT_EQ(w->lines->x1, 50);
}

struct SingleCase {
    const char* message;
    int voiceFrames; // -1: no voice
    int holdingFrame;
};

class CutInSingle : public CutIn, public testing::WithParamInterface<SingleCase> {};

TEST_P(CutInSingle, OpensSpeaksUntilVoiceAndTextAreDoneHoldsSixtyFramesAndCloses) {
    const SingleCase c = GetParam();
    Sound* voice = c.voiceFrames >= 0 ? LoadedVoice(0, 3) : nullptr;
    sounds.voiceFrames = c.voiceFrames;
    CutInWindow* w = CreateCutInWindow(*scene, speaker->uniqueId);
    w->Show(&GetApp().pilots.sets[0].pictures[0], 300, 200, voice, "N", c.message, speaker);

    // Opening: seven frames of 0.15, the opening sound on the first.
    Frame();
    EXPECT_EQ(sounds.slots, (std::vector<int32_t>{kCutInOpenSound}));
    EXPECT_FLOAT_EQ(w->picture->scaleY, 0.15f);
    EXPECT_EQ(FramesUntilPhase(w, kCutInSpeaking), 6);
    EXPECT_EQ(w->picture->scaleY, 1.0f);
    EXPECT_TRUE(sounds.voices.empty());
    // Speaking from frame 8, when the voice starts.
    EXPECT_EQ(7 + FramesUntilPhase(w, kCutInHolding), c.holdingFrame);
    EXPECT_EQ(sounds.voices.size(), voice ? 1u : 0u);
    EXPECT_EQ(std::strlen(w->messageLabel->text), size_t(w->messageLabel->shownLength));
    // Sixty frames of holding, then the closing sound.
    EXPECT_EQ(FramesUntilPhase(w, kCutInClosing), 60);
    EXPECT_EQ(sounds.slots.back(), kCutInCloseSound);
    // Closing: the height falls to a sliver, then it widens; gone after ten frames with its parts.
    for (int f = 1; f < kCutInCloseFrames; ++f) {
        Frame();
        ASSERT_TRUE(Alive(w)) << f;
    }
    EXPECT_FLOAT_EQ(w->picture->scaleY, 0.007f);
    EXPECT_FLOAT_EQ(w->picture->scaleX, 1.6f);
    Frame();
    EXPECT_FALSE(Alive(w));
    Frame();
    EXPECT_EQ(scene->tasks.Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Messages, CutInSingle,
                         testing::Values(SingleCase{"AB", 30, 38}, // the voice outlasts the text
                                         SingleCase{"0123456789012345678901234567890123456789", 10,
                                                    160},                      // typed out at frame 160
                                         SingleCase{"\x82\xA0\x82\xA2", 0, 8}, // two double-byte characters
                                         SingleCase{"AB", -1, 8}, SingleCase{"", -1, 8}));

TEST_F(CutIn, ClosingStopsAVoiceStillPlayingAndANewShowRestarts) {
    Sound* voice = LoadedVoice(0, 4);
    sounds.voiceFrames = 1000;
    CutInWindow* w = CreateCutInWindow(*scene, speaker->uniqueId);
    w->Show(&GetApp().pilots.sets[0].pictures[0], 300, 200, voice, "N", "A", speaker);
    EXPECT_EQ(FramesUntilPhase(w, kCutInSpeaking), 7);
    Frame();
    ASSERT_EQ(sounds.voices.size(), 1u);
    PictureTask* oldPicture = w->picture;
    // Another line: the voice still playing stops and the window opens anew with new parts.
    w->Show(&GetApp().pilots.sets[0].pictures[0], 300, 200, voice, "N", "B", speaker);
    EXPECT_EQ(sounds.stops.size(), 1u);
    EXPECT_EQ(w->phase, kCutInOpening);
    EXPECT_NE(w->picture, oldPicture);
    EXPECT_EQ(FramesUntilPhase(w, kCutInSpeaking), 7);
    Frame();
    EXPECT_EQ(sounds.voices.size(), 2u);
    w->phase = kCutInClosing;
    Frame();
    EXPECT_EQ(sounds.stops.size(), 2u);
    EXPECT_FALSE(sounds.IsPlaying(nullptr));
}

TEST_F(CutIn, SequenceStepsThroughTheTableWithNoneForIndexesOfFiftyOrMore) {
    PlayerResourceSet& set = GetApp().pilots.sets[1];
    set.kind = kPilotKindScript;
    ASSERT_TRUE(Blank(&set.pictures[1], 200, 150));
    ASSERT_TRUE(Blank(&set.pictures[2], 200, 150));
    LoadedVoice(1, 1);
    LoadedVoice(1, 2);
    set.animations[4] = {{3, 1, 2}, {0, 2, 1}, {2, 60, 50}, {1, 2, 255}};
    sounds.voiceFrames = 1;
    CutInWindow* w = CreateCutInWindow(*scene, speaker->uniqueId);
    w->ShowSequence(&set, 4, 300, 200, "N", "M", speaker);
    EXPECT_EQ(w->picture->picture, &set.pictures[1]);
    EXPECT_EQ(w->step, -1);
    EXPECT_EQ(FramesUntilPhase(w, kCutInSpeaking), 7);

    struct Expect {
        int frame;
        Texture* picture;
        size_t voices;
    };
    const Expect expects[] = {
        {8, &set.pictures[1], 1}, {10, &set.pictures[1], 1}, {11, nullptr, 2},
        {12, nullptr, 2},         {13, &set.pictures[2], 2},
    };
    int frame = 7;
    for (const Expect& e : expects) {
        while (frame < e.frame) {
            Frame();
            ++frame;
        }
        SCOPED_TRACE(frame);
        EXPECT_EQ(w->phase, kCutInSpeaking);
        EXPECT_EQ(w->picture->picture, e.picture);
        EXPECT_EQ(sounds.voices.size(), e.voices);
    }
    EXPECT_EQ(sounds.voices[0], &set.voices[2]);
    EXPECT_EQ(sounds.voices[1], &set.voices[1]);
    Frame();
    EXPECT_EQ(w->phase, kCutInSequenceClosing);
    EXPECT_EQ(sounds.slots.back(), kCutInCloseSound);
    for (int f = 1; f < kCutInCloseFrames; ++f)
        Frame();
    EXPECT_TRUE(Alive(w));
    Frame();
    EXPECT_FALSE(Alive(w));
}

TEST_F(CutIn, ReleasingThePilotSetStopsAndClosesItsWindowsOnly) {
    Sound* voice = LoadedVoice(2, 5);
    sounds.voiceFrames = 1000;
    CutInWindow* playing = CreateCutInWindow(*scene, speaker->uniqueId);
    playing->Show(&GetApp().pilots.sets[2].pictures[0], 300, 200, voice, "N", "A", speaker);
    CutInWindow* other = CreateCutInWindow(*scene, 77);
    other->Show(&GetApp().pilots.sets[1].pictures[0], 700, 200, nullptr, "O", "B", nullptr);
    for (int f = 0; f < 9; ++f)
        Frame();
    ASSERT_EQ(sounds.voices.size(), 1u);
    GetApp().pilots.sets[2].Reset();
    EXPECT_EQ(sounds.stops.size(), 1u);
    EXPECT_EQ(playing->picture, nullptr);
    EXPECT_EQ(playing->voice, nullptr);
    Frame();
    EXPECT_FALSE(Alive(playing));
    EXPECT_TRUE(Alive(other));
    EXPECT_NE(other->picture, nullptr);
    // Only the other window's four parts and itself are left.
    Frame();
    EXPECT_EQ(scene->tasks.Count(), 5);
}

TEST_F(CutIn, PilotLinesFindTheRobotsWindowOrMakeOneBesideTheCentre) {
    speaker->pilot = 0;
    std::snprintf(speaker->displayName, sizeof speaker->displayName, "PILOT");
    PlayerResourceSet& set = GetApp().pilots.sets[0];
    ShowPilotLine(*speaker, 2, "LINE", nullptr);
    CutInWindow* w = FindCutInWindow(*scene, speaker->uniqueId);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->key, kCutInWindowKey);
    EXPECT_EQ(w->picture->picture, &set.pictures[0]);
    EXPECT_EQ(std::string(w->nameLabel->text), "PILOT");
    EXPECT_EQ(std::string(w->messageLabel->text), "LINE");
    const float dx = std::fabs(w->x - 512), dy = std::fabs(w->y - 386);
    EXPECT_TRUE(dx >= 280 && dx <= 330) << w->x;
    EXPECT_TRUE(dy >= 220 && dy <= 280) << w->y;
    EXPECT_EQ(FindCutInWindow(*scene, speaker->uniqueId + 1), nullptr);
    const float x = w->x, y = w->y;
    for (int f = 0; f < 20; ++f)
        Frame();
    // The next line takes the same window at the same place and opens it again.
    ShowPilotLine(*speaker, 3, "NEXT", nullptr);
    EXPECT_EQ(FindCutInWindow(*scene, speaker->uniqueId), w);
    EXPECT_EQ(w->x, x);
    EXPECT_EQ(w->y, y);
    EXPECT_EQ(w->phase, kCutInOpening);
    int windows = 0;
    for (Task* t = scene->tasks.First(); !scene->tasks.IsEnd(t); t = t->next)
        windows += t->key == kCutInWindowKey ? 1 : 0;
    EXPECT_EQ(windows, 1);

    // A script pilot's line below ten without an animation shows nothing: the window closes.
    set.kind = kPilotKindScript;
    ShowPilotLine(*speaker, 3, "", LoadedVoice(0, 3));
    EXPECT_EQ(w->phase, kCutInClosing);
    for (int f = 0; f < kCutInCloseFrames; ++f)
        Frame();
    EXPECT_FALSE(Alive(w));
    // A robot without a pilot never gets a window.
    speaker->pilot = -1;
    ShowPilotLine(*speaker, 3, "X", nullptr);
    EXPECT_EQ(FindCutInWindow(*scene, speaker->uniqueId), nullptr);
}

} // namespace
} // namespace hudtest
