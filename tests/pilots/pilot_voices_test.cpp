// The pilot's battle voices: one of the five variants of a kind, chosen with the second generator, and the voice
// that still plays from the last call cut off.
#include "client/engine/app/random.h"
#include "client/engine/pilots/player_resource_set.h"
#include "client/engine/sound/sound_manager.h"
#include "pilot_fixtures.h"

#include <memory>

namespace {

using pilot_test::PilotFolderTest;

TEST_F(PilotFolderTest, VoicePlayerPicksAVariantOfItsKindAndCutsOffTheLastVoice) {
    Write("a.ogg", pilot_test::Ogg(440, 1));
    auto set = std::make_unique<PlayerResourceSet>();
    for (int slot = 10; slot < 45; ++slot)
        ASSERT_EQ(set->voices[slot].LoadOgg((Folder() + "/a.ogg").c_str(), 0, 1), 1) << slot;
    struct Case {
        void (PlayerResourceSet::*play)();
        int32_t base;
    };
    const Case cases[] = {
        {&PlayerResourceSet::PlayAttackVoice, 10},  {&PlayerResourceSet::PlaySpecialAttackVoice, 15},
        {&PlayerResourceSet::PlayDamageVoice, 20},  {&PlayerResourceSet::PlayDieVoice, 25},
        {&PlayerResourceSet::PlayDestroyVoice, 30}, {&PlayerResourceSet::PlayRebirthVoice, 35},
        {&PlayerResourceSet::PlayWakeVoice, 40},
    };
    SoundBuffer* before = nullptr;
    for (const Case& c : cases) {
        // The next draw of the second generator, worked out from the one taken here.
        const uint32_t next = RandomNextAux() * 48828125u + 1u;
        (set.get()->*c.play)();
        EXPECT_EQ(set->lastVoiceSlot, c.base + int32_t((next % 500) / 100)) << c.base;
        ASSERT_NE(set->lastVoice, nullptr);
        EXPECT_TRUE(set->lastVoice->buffer->IsPlaying());
        if (before) {
            EXPECT_FALSE(before->buffer->IsPlaying()) << c.base;
        }
        before = set->lastVoice;
    }
    // Kinds past the seven play nothing and leave the last voice alone.
    set->PlayVoiceOfKind(7);
    set->PlayVoiceOfKind(-1);
    EXPECT_EQ(set->lastVoice, before);
    EXPECT_TRUE(before->buffer->IsPlaying());
    // Released voices are forgotten.
    set->Clear();
    EXPECT_EQ(set->lastVoice, nullptr);
    set->PlayAttackVoice();
    EXPECT_EQ(set->lastVoice, nullptr);
}

} // namespace
