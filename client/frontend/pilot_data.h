// Loading a pilot folder into a resource set: the small select entry, the full load of a fixed-file or script
// pilot, and the pieces of the folder that the room's upload reads again.
#pragma once

#include "client/engine/pilots/player_resource_set.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// Name of a pilot whose "pilot.txt" is missing or empty.
constexpr const char* kUnnamedPilotUtf8 = "無名兵";
// Longest first line kept from "pilot.txt" and from "%d.txt".
constexpr size_t kPilotNameMaxBytes = kPilotNameBytes - 1;
constexpr size_t kPilotTextMaxBytes = 98;
constexpr int kPilotNumberedVoices = 10;
constexpr int kPilotEventVoiceFirst = 10;
constexpr int kPilotEventVoiceEnd = 45;
constexpr int kPilotEventVoiceDuplicates = 3;
constexpr size_t kPilotFileNameBytes = 256;

// Kind, picture 0 and name: what the selection and login screens show.
void LoadPilotSelectEntry(PlayerResourceSet* set, const char* folder);
// Everything of the folder; files that are missing leave their slots empty.
void LoadPilot(PlayerResourceSet* set, const char* folder);
// The file of the script's "LoadPic" statement with index 0; 1 when found, 0 (name empty) otherwise.
int32_t FindFirstPicture(const char* scriptFile, std::span<char, kPilotFileNameBytes> name);

// The first line of a text file as Windows reads it in text mode (CR LF is a line end, Ctrl-Z the end of the
// text), cut to maxBytes without splitting a CP932 character. Returns the length; -1 when the file cannot be read
// (out is then empty). out holds at least maxBytes + 1 bytes.
int32_t ReadPilotTextLine(const char* path, char* out, size_t maxBytes);
// The name of "pilot.txt" in the folder, "無名兵" when it is missing or empty; out holds 25 bytes.
void ReadPilotName(const char* folder, char* out);
// A picture file at its own size, without mip levels; 1, or 0 with the texture left empty.
int32_t LoadPilotPicture(Texture* picture, const std::string& path);
// Event voice file of slot 10 to 44 ("atk1.ogg" .. "wake5.ogg"); null outside.
const char* PilotEventVoiceFile(int slot);
// Duplicate voices a slot loads with: the numbered lines none, the event voices three.
int PilotVoiceDuplicates(int slot);
// "<folder>/<file>", a CP932 file name converted to the file system's UTF-8.
std::string PilotFilePath(const char* folder, const char* file);
