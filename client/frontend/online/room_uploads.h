// The own pilot's files sent to the room on the lobby connection: the face and texts when the room is entered,
// the voices, animation tables and pictures when the player gets ready.
#pragma once

#include <cstdint>

constexpr int32_t kPictureUploadLimit = 100000;
constexpr int32_t kTextUploadLimit = 50000;
constexpr int32_t kVoiceUploadLimit = 50000;
constexpr int32_t kAnimationUploadLimit = 100000;
// A script pilot's pictures go only when they add up to at most this.
constexpr int32_t kPictureTotalLimit = 100000;

// Each works on the own slot's resource set and the pilot folder it was loaded from; a slot without a pilot
// sends nothing.
void UploadPilotFace();
void UploadPilotTexts();
void UploadPilotPictures();
void UploadPilotVoices();
void UploadPilotAnimations();
