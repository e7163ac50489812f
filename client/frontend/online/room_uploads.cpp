// Reading the own pilot's files and handing them to SendVoiceData with their limits; files that cannot be read are
// skipped, files at or above their limit are not sent.
#include "client/frontend/online/room_uploads.h"

#include "client/engine/app/app.h"
#include "client/engine/files/file_buffer.h"
#include "client/frontend/online/client_messages.h"
#include "client/frontend/online/net_texts.h"
#include "client/frontend/pilot_data.h"
#include "client/frontend/pilot_script.h"
#include "platform/os/message_box.h"

#include <cstdio>
#include <cstring>

namespace {

// Sends the own pilot's files over the lobby connection, one SendVoiceData call per file, text
// block or animation table. Each entry point first asks OwnPilot for the folder and the resource
// set, then picks file names by the kind of pilot: fixed names for a plain folder, names taken
// from the script for a script pilot. What a file is and where it belongs travels in its id, a
// base per category plus the index, so skipping one file does not shift the others.
constexpr const char* kFaceFile = "face.png";
constexpr const char* kScriptFile = "pilot.spt";

// The own pilot's folder and set; false when the own slot has no pilot.
bool OwnPilot(const char** folder, PlayerResourceSet** set) {
    App& app = GetApp();
    const int own = app.lobby.ownSlot;
    if (own < 0 || own >= kPlayerSlotCount)
        return false;
    // Two indices are in play: the folder is found by the pilot's number in the list, the resource
    // set by the player's slot.
    const int pilot = app.players[own].pilot;
    if (pilot >= app.pilots.count)
        return false;
    *folder = app.pilots.folder[pilot];
    *set = &app.pilots.sets[own];
    return true;
}

// A file of the pilot folder (a name a script gave must stay inside it).
void UploadFile(const char* folder, const char* name, int fileId, int32_t limit) {
    // Entries without a name end here, which covers unused script entries and a null from
    // PilotEventVoiceFile.
    if (!name || !name[0] || !IsPilotFileNameSafe(name))
        return;
    FileBuffer file;
    if (!file.Load(PilotFilePath(folder, name)))
        return;
    SendVoiceData(fileId, file.size, file.data.get(), limit, GetApp().lobby);
}

bool IsScriptPilot(const PlayerResourceSet& set) {
    return set.kind == kPilotKindScript;
}

} // namespace

void UploadPilotFace() {
    const char* folder = nullptr;
    PlayerResourceSet* set = nullptr;
    if (!OwnPilot(&folder, &set))
        return;
    if (!IsScriptPilot(*set)) {
        UploadFile(folder, kFaceFile, kPictureFileIdBase, kPictureUploadLimit);
        return;
    }
    char first[kPilotFileNameBytes];
    // The name is read from the script itself and not from the loaded set. A script without a
    // LoadPic for picture 0 sends no face.
    if (FindFirstPicture(PilotFilePath(folder, kScriptFile).c_str(), first))
        UploadFile(folder, first, kPictureFileIdBase, kPictureUploadLimit);
}

void UploadPilotTexts() {
    const char* folder = nullptr;
    PlayerResourceSet* set = nullptr;
    if (!OwnPilot(&folder, &set))
        return;
    for (int i = 0; i < kPilotTextCount; ++i) {
        char file[16];
        std::snprintf(file, sizeof file, "%d.txt", i);
        // The block's bytes behind the text's NUL carry no meaning; they go as zeros.
        uint8_t block[kPilotTextBytes] = {};
        // Only a negative result skips the text; an empty file returns 0 and is sent as a block of
        // zeros. The block must be larger than kPilotTextMaxBytes, since the terminating NUL can
        // stand at that index.
        if (ReadPilotTextLine(PilotFilePath(folder, file).c_str(), reinterpret_cast<char*>(block), kPilotTextMaxBytes) <
            0)
            continue;
        SendVoiceData(kTextFileIdBase + i, kPilotTextBytes, block, kTextUploadLimit, GetApp().lobby);
    }
}

void UploadPilotPictures() {
    const char* folder = nullptr;
    PlayerResourceSet* set = nullptr;
    if (!OwnPilot(&folder, &set))
        return;
    if (!IsScriptPilot(*set)) {
        UploadFile(folder, kFaceFile, kPictureFileIdBase, kPictureUploadLimit);
        return;
    }
    // The total is checked before anything is sent, so it is all or nothing: two pictures of 60000
    // and 50000 bytes make 110000, and neither goes, although each is below its own limit. A total
    // of exactly 100000 passes.
    if (set->totalPictureBytes > kPictureTotalLimit) {
        plat::os::ShowMessageBox(nettexts::kPictureTooLarge, nettexts::kPictureSendError);
        return;
    }
    for (int n = 0; n < kPilotPictureCount; ++n)
        UploadFile(folder, set->pictureNames[n].c_str(), kPictureFileIdBase + n, kPictureUploadLimit);
}

void UploadPilotVoices() {
    const char* folder = nullptr;
    PlayerResourceSet* set = nullptr;
    if (!OwnPilot(&folder, &set))
        return;
    if (IsScriptPilot(*set)) {
        for (int n = 0; n < kPilotVoiceCount; ++n)
            UploadFile(folder, set->voiceNames[n].c_str(), kVoiceFileIdBase + n, kVoiceUploadLimit);
        return;
    }
    for (int n = 0; n < kPilotNumberedVoices; ++n) {
        char file[16];
        std::snprintf(file, sizeof file, "%d.ogg", n);
        UploadFile(folder, file, kVoiceFileIdBase + n, kVoiceUploadLimit);
    }
    // Here n is the voice slot itself, not a count from zero; PilotEventVoiceFile subtracts the
    // first slot on its own.
    for (int n = kPilotEventVoiceFirst; n < kPilotEventVoiceEnd; ++n)
        UploadFile(folder, PilotEventVoiceFile(n), kVoiceFileIdBase + n, kVoiceUploadLimit);
}

void UploadPilotAnimations() {
    const char* folder = nullptr;
    PlayerResourceSet* set = nullptr;
    if (!OwnPilot(&folder, &set) || !IsScriptPilot(*set))
        return;
    for (int n = 0; n < kPilotAnimationTables; ++n) {
        const std::vector<uint8_t> bytes = set->GetAnimationBytes(n);
        // Tables of three bytes or fewer are treated as empty and not sent.
        if (bytes.size() <= 3)
            continue;
        // The integer division drops an incomplete entry at the end, so only whole entries are
        // sent.
        const int32_t length = static_cast<int32_t>(bytes.size() / kAnimationEntryBytes * kAnimationEntryBytes);
        SendVoiceData(kAnimationFileIdBase + n, length, bytes.data(), kAnimationUploadLimit, GetApp().lobby);
    }
}
