// The files of a pilot folder: name and text lines, the fixed-file voices and face, and the script pilot.
#include "client/frontend/pilot_data.h"

#include "client/engine/files/script_reader.h"
#include "client/frontend/pilot_script.h"
#include "platform/os/file_io.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"
#include "platform/os/text_mode_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Loads a pilot folder into a PlayerResourceSet, either in full through LoadPilot or just the
// kind, one picture and the name through LoadPilotSelectEntry. The presence of the script file
// decides the kind: with it the script names the files, without it a fixed set of names is used.
// Paths are built by PilotFilePath, and text files go through ReadPilotTextLine, which the upload
// code uses too, so a change to either reaches beyond loading. Texts stay in CP932 in memory,
// while paths are UTF-8.
constexpr const char* kScriptFile = "pilot.spt";
constexpr const char* kNameFile = "pilot.txt";
constexpr const char* kFaceFile = "face.png";
constexpr int kEventVoiceVariants = 5;

// The order is the slot order: five variants for each of seven events, found by slot minus
// kPilotEventVoiceFirst. Offset 10, for example, is dmg1.ogg, the first variant of the third
// event.
const char* const kEventVoiceFiles[kPilotEventVoiceEnd - kPilotEventVoiceFirst] = {
    "atk1.ogg",     "atk2.ogg",     "atk3.ogg",     "atk4.ogg",     "atk5.ogg",     "s_atk1.ogg",   "s_atk2.ogg",
    "s_atk3.ogg",   "s_atk4.ogg",   "s_atk5.ogg",   "dmg1.ogg",     "dmg2.ogg",     "dmg3.ogg",     "dmg4.ogg",
    "dmg5.ogg",     "die1.ogg",     "die2.ogg",     "die3.ogg",     "die4.ogg",     "die5.ogg",     "destroy1.ogg",
    "destroy2.ogg", "destroy3.ogg", "destroy4.ogg", "destroy5.ogg", "rebirth1.ogg", "rebirth2.ogg", "rebirth3.ogg",
    "rebirth4.ogg", "rebirth5.ogg", "wake1.ogg",    "wake2.ogg",    "wake3.ogg",    "wake4.ogg",    "wake5.ogg",
};
// Ties the slot range to seven events of five variants, so moving either bound alone stops the
// build.
static_assert(std::size(kEventVoiceFiles) == 7 * kEventVoiceVariants);

void LoadVoice(PlayerResourceSet* set, int slot, const char* folder, const char* file) {
    const std::string path = PilotFilePath(folder, file);
    // The slot's old voice is released before the new file is tried, so it does not depend on the
    // load to be replaced.
    set->voices[slot].Release();
    set->voices[slot].LoadOgg(path.c_str(), 0, PilotVoiceDuplicates(slot));
}

void ReadTexts(PlayerResourceSet* set, const char* folder) {
    for (int i = 0; i < kPilotTextCount; ++i) {
        char file[16];
        std::snprintf(file, sizeof file, "%d.txt", i);
        // The result can be ignored because the reader empties the text before it opens the file;
        // a missing file leaves an empty text.
        ReadPilotTextLine(PilotFilePath(folder, file).c_str(), set->texts[i], kPilotTextMaxBytes);
    }
}

void LoadFixedFiles(PlayerResourceSet* set, const char* folder) {
    for (int i = 0; i < kPilotNumberedVoices; ++i) {
        char file[16];
        std::snprintf(file, sizeof file, "%d.ogg", i);
        LoadVoice(set, i, folder, file);
    }
    for (int slot = kPilotEventVoiceFirst; slot < kPilotEventVoiceEnd; ++slot)
        LoadVoice(set, slot, folder, PilotEventVoiceFile(slot));
    LoadPilotPicture(&set->pictures[0], PilotFilePath(folder, kFaceFile));
}

bool HasScript(const char* folder) {
    return plat::os::FileExists(PilotFilePath(folder, kScriptFile).c_str());
}

} // namespace

// A null folder or file counts as an empty string. Plain ASCII names are valid UTF-8 and pass
// unchanged.
std::string PilotFilePath(const char* folder, const char* file) {
    std::string path(folder ? folder : "");
    path += '/';
    // Scripts name files in CP932 while the folder's path is the file system's own; one path must not mix the
    // two, or the whole would be read as CP932.
    const std::string name(file ? file : "");
    path += plat::os::IsValidUtf8(name) ? name : plat::os::Cp932ToUtf8(name);
    return path;
}

int32_t LoadPilotPicture(Texture* picture, const std::string& path) {
    return picture->LoadFile(path.c_str(), kTextureDefault, kTextureDefault, 1, 0, plat::gfx::PixelFormat::kUnknown,
                             kPoolManaged, kTextureDefault, kTextureDefault, 0, nullptr);
}

// Takes the voice slot, not an offset into the table, and returns null outside the event range,
// which callers must allow for.
const char* PilotEventVoiceFile(int slot) {
    if (slot < kPilotEventVoiceFirst || slot >= kPilotEventVoiceEnd)
        return nullptr;
    return kEventVoiceFiles[slot - kPilotEventVoiceFirst];
}

int PilotVoiceDuplicates(int slot) {
    return (slot >= kPilotEventVoiceFirst && slot < kPilotEventVoiceEnd) ? kPilotEventVoiceDuplicates : 0;
}

// Returns the number of bytes stored, 0 for an empty line and -1 when the file cannot be read; out
// is terminated in each case and needs room for maxBytes + 1 bytes.
int32_t ReadPilotTextLine(const char* path, char* out, size_t maxBytes) {
    out[0] = '\0';
    std::string line;
    if (!path || !plat::os::ReadFirstLineTextMode(plat::os::HostPath(path), static_cast<int>(maxBytes) + 1, &line))
        return -1;
    // The line end is not part of the text; one byte more was read only to tell a full line from a cut one.
    const size_t end = line.find('\n');
    // With maxBytes 5, "abc" and a line end give 3, while six bytes without a line end are capped
    // at 5. The CP932 step then shortens the result if the cap would split a two-byte character.
    size_t n = std::min(end == std::string::npos ? line.size() : end, maxBytes);
    n = plat::os::Cp932PrefixLength(line, n);
    std::memcpy(out, line.data(), n);
    out[n] = '\0';
    return static_cast<int32_t>(n);
}

void ReadPilotName(const char* folder, char* out) {
    // Zero counts as a failure too, so an empty name file gets the unnamed text just as a missing
    // one does.
    if (ReadPilotTextLine(PilotFilePath(folder, kNameFile).c_str(), out, kPilotNameMaxBytes) <= 0) {
        const std::string unnamed = plat::os::Utf8ToCp932(kUnnamedPilotUtf8);
        std::snprintf(out, kPilotNameBytes, "%s", unnamed.c_str());
    }
}

int32_t FindFirstPicture(const char* scriptFile, std::span<char, kPilotFileNameBytes> name) {
    name[0] = '\0';
    ScriptReader reader;
    if (!scriptFile || !reader.Open(scriptFile, 0))
        return 0;
    PilotStatementReader statements(&reader);
    std::string keyword;
    while (statements.Next(&keyword)) {
        // The number is read only after the keyword matched, because reading consumes it from the
        // statement. A LoadPic for another picture falls through to EndStatement, which moves on
        // to the next one; the first LoadPic for picture 0 wins.
        if (keyword == "LoadPic" && statements.ReadInt() == 0) {
            const std::string file = statements.ReadFileName();
            std::snprintf(name.data(), name.size(), "%s", file.c_str());
            return 1;
        }
        statements.EndStatement();
    }
    return 0;
}

void LoadPilotSelectEntry(PlayerResourceSet* set, const char* folder) {
    std::string picture = PilotFilePath(folder, kFaceFile);
    // The set is not reset here: only the kind, picture 0 and the name change, and voices and
    // texts stay as they were.
    set->kind = kPilotKindFixedFiles;
    if (HasScript(folder)) {
        set->kind = kPilotKindScript;
        char first[kPilotFileNameBytes];
        const bool found =
            FindFirstPicture(PilotFilePath(folder, kScriptFile).c_str(), first) && IsPilotFileNameSafe(first);
        // An empty path stands for no usable picture. Picture 0 is then released, so the picture
        // of an entry shown earlier does not remain.
        picture = found ? PilotFilePath(folder, first) : std::string();
    }
    if (picture.empty())
        set->pictures[0].Release();
    else
        LoadPilotPicture(&set->pictures[0], picture);
    ReadPilotName(folder, set->name);
}

void LoadPilot(PlayerResourceSet* set, const char* folder) {
    // The reset must come first, as it would otherwise undo the kind and the files loaded below.
    set->Reset();
    if (HasScript(folder)) {
        set->kind = kPilotKindScript;
        RunPilotScript(set, folder, PilotFilePath(folder, kScriptFile).c_str());
    } else {
        set->kind = kPilotKindFixedFiles;
        LoadFixedFiles(set, folder);
    }
    // Name and texts come from their own files for both kinds and are read last, so they replace
    // whatever the steps above left in those fields.
    ReadPilotName(folder, set->name);
    ReadTexts(set, folder);
}
