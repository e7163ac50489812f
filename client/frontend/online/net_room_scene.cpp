// The room scene's life: its set-up in the order the room needs it, its release, its frame and the typed chat.
#include "client/frontend/online/net_room_scene.h"

#include "client/engine/app/app.h"
#include "client/engine/app/random.h"
#include "client/engine/files/scramble.h"
#include "client/engine/files/script_reader.h"
#include "client/engine/render/graphics_manager.h"
#include "client/engine/sound/sound_manager.h"
#include "client/frontend/online/client_messages.h"
#include "client/frontend/message_box_task.h"
#include "client/frontend/online/net_message_handler.h"
#include "client/frontend/scene_picture.h"
#include "client/frontend/pilot_data.h"
#include "client/frontend/online/room_button.h"
#include "client/frontend/online/room_tasks.h"
#include "client/frontend/online/room_uploads.h"
#include "platform/math/matrix.h"
#include "platform/os/paths.h"
#include "platform/window/key_map.h"
#include "protocol/cp932_cut.h"
#include "protocol/server_messages.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Builds, runs and tears down the online room, held as one object in this pointer until its
// destructor clears it. Init prepares the player entries, own pilot, uploads, pictures, buttons
// and music in a set order; after that FrameStep drives the tasks. Typed keys arrive in
// OnRoomChatKey, which sends chat or raises leave. The App's own slot and chosen pilot must be
// settled before Init, because LoadOwnPilot indexes with them.
NetRoomScene* g_netRoomScene = nullptr;

constexpr const char* kTextureFolder = "texture";
constexpr const char* kMeshFolder = "X";
constexpr const char* kSoundFolder = "Sound";
constexpr const char* kOwnMusicFolder = "Sound/MyBgm";
constexpr const char* kOwnMusicSuffix = ".ogg";
constexpr const char* kRobotFaceFile = "face2.png";
constexpr const char* kRobotScriptFile = "Script.spt";
constexpr const char* kBackdropFile = "galaxy.x";
constexpr const char* kRoomMusicFile = "room.ogg";
constexpr int kChatLineMaxBytes = 60;
// The value of ready during which OnRoomChatKey sends no chat.
constexpr uint8_t kReadySending = 2;

struct PictureFile {
    RoomPicture slot;
    const char* name;
};
constexpr PictureFile kPictureFiles[] = {
    {kRoomPictureBackground, "netRoom.png"},  {kRoomPictureDot, "dot.png"},
    {kRoomPictureNowBattle, "NowBattle.png"}, {kRoomPictureCursor, "RoomCursor.png"},
    {kRoomPictureLeft, "Button_L.png"},       {kRoomPictureRight, "Button_R.png"},
};
constexpr const char* kStartPictureFile = "Texture/netRoomStart.png";

// Sound categories.
constexpr int32_t kCategoryEffects = 0;
constexpr int32_t kCategoryVoices = 1;
constexpr int32_t kCategoryMusic = 2;

constexpr float kFieldOfViewDegrees = 45.0f;
constexpr float kAspect = 4.0f / 3.0f;
constexpr float kNear = 0.1f;
constexpr float kFar = 10000.0f;

std::string StartPath(const std::string& relative) {
    return std::string(GetApp().startDirectory) + "/" + relative;
}

// Only s is lowered, so suffix must be given in lower case: "A.OGG" matches ".ogg", but nothing
// with a letter in it matches ".OGG".
bool EndsWithIgnoringCase(const std::string& s, const char* suffix) {
    const size_t n = std::strlen(suffix);
    if (s.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        // The cast matters because tolower is undefined for negative values, which the bytes of
        // Japanese names can be where char is signed.
        const char a = static_cast<char>(std::tolower(static_cast<unsigned char>(s[s.size() - n + i])));
        if (a != suffix[i])
            return false;
    }
    return true;
}

void ListOwnMusic() {
    App& app = GetApp();
    // Emptied before the folder is opened, so a missing folder gives an empty list, not the one
    // from an earlier visit.
    app.bgmList.clear();
    plat::os::DirectoryLister lister;
    if (!lister.Open(StartPath(kOwnMusicFolder).c_str()))
        return;
    plat::os::DirEntry entry;
    while (lister.Next(&entry)) {
        if (!entry.isDirectory && EndsWithIgnoringCase(entry.name, kOwnMusicSuffix))
            app.bgmList.push_back(entry.name);
    }
    // The order of a directory listing is not guaranteed; sorting by bytes makes it repeatable.
    std::sort(app.bgmList.begin(), app.bgmList.end());
}

} // namespace

Scene* GetNetRoomScene() {
    if (!g_netRoomScene) {
        g_netRoomScene = new NetRoomScene();
        g_netRoomScene->Init();
    }
    return g_netRoomScene;
}

NetRoomScene* CurrentNetRoomScene() {
    return g_netRoomScene;
}

void ReadRobotDisplayName(const char* folder, char* out, int size) {
    if (size <= 0)
        return;
    // Set first, so that a missing script, or one without a usable name, gives an empty string.
    out[0] = '\0';
    ScriptReader reader;
    if (!reader.Open(StartPath(std::string(folder) + "/" + kRobotScriptFile), kDataFileKey))
        return;
    while (*reader.cursor) {
        reader.SkipBlanks();
        const char c = *reader.cursor;
        // Lines that start with an apostrophe and empty lines are passed over.
        if (c == '\'' || c == '\r' || c == '\n') {
            reader.NextLine();
            continue;
        }
        // Only the first four letters are compared; the scan below runs over the rest of the word
        // to the next blank.
        if (std::strncmp(reader.cursor, "Name", 4) == 0) {
            // The next blank, then one more character (the opening bracket), then the name.
            char* p = reader.cursor + 4;
            while (*p && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n')
                ++p;
            // The line ended before a blank, so there is no name to read. The search stops here
            // and does not try later lines.
            if (*p != ' ' && *p != '\t')
                return;
            // With a blank, a bracket and then Foo, p stands on the blank, p + 1 is the bracket,
            // and the step below lands on the F.
            reader.cursor = p + 1;
            // A line end or NUL is not stepped over, or the read could run into the next line or
            // past the text.
            if (*reader.cursor && *reader.cursor != '\r' && *reader.cursor != '\n')
                ++reader.cursor;
            // The string is read into a buffer of the full script size and then cut to the
            // caller's size, which may be smaller.
            char name[kScriptStringBytes];
            reader.ReadString(name);
            std::snprintf(out, static_cast<size_t>(size), "%s", name);
            return;
        }
        reader.NextLine();
    }
}

void NetRoomScene::Init() {
    App& app = GetApp();
    ListOwnMusic();
    ResetEntries();
    tasks.CreateOf<RoomKeepAliveTask>(kRoomTaskKey);
    tasks.CreateOf<RoomUiTask>(kRoomTaskKey);
    tasks.CreateOf<BackdropSpinTask>(kRoomTaskKey);
    tasks.CreateOf<BackdropDrawTask>(kRoomTaskKey);
    tasks.CreateOf<RoomPanelDrawTask>(kRoomTaskKey);
    // Clears the pilot sets before loading the own one, so it has to run before the uploads below
    // and before anything else fills a set.
    LoadOwnPilot();
    UploadPilotFace();
    UploadPilotTexts();
    app.messageHandler = OnNetMessage;
    // A fixed seed starts the random sequence at the same point each time the room is set up.
    RandomSeed(1);
    app.renderThisFrame = 1;
    for (int i = 0; i < app.robotFolders.count && i < kNameListCapacity; ++i)
        ReadRobotDisplayName(app.robotFolders.name[i], robotNames[i], kRobotNameSize);
    LoadPictures();
    CreateButtons();
    StartSounds();
    // Lines logged before this point, join lines included, are gone once the room is ready.
    app.chatLog.Reset();
    app.textInput.SetText("");
    leave = 0;
    frameCounter = 0;
    pressed = 0;
    app.textInputHandler = OnRoomChatKey;
}

void NetRoomScene::ResetEntries() {
    for (PlayerEntry& e : GetApp().players) {
        e.inputList.Clear();
        e.inputList.Reset();
        e.battleSetUpDone = 0;
        // Marks left by an earlier battle are taken back, so they cannot count as a departure in
        // the next one.
        e.disconnectedAtFrame = kNoFrameMark;
        e.sendCountdown = 0;
        e.pendingPilotLine = kNoPilotLine;
        // Only computer players are taken out of the battle here. For the others inBattle stays as
        // the server last reported it, since they may still be fighting.
        if (e.kind == kPlayerComputer)
            e.inBattle = 0;
    }
}

void NetRoomScene::LoadOwnPilot() {
    App& app = GetApp();
    for (int i = 0; i < kPilotResourceSets; ++i)
        app.pilots.sets[i].Clear();
    const int own = app.lobby.ownSlot;
    // Used as an index without a check; OnWelcome only stores room slots.
    PlayerEntry& e = app.players[own];
    // With no valid choice the entry gets kNoPilot and the own set stays empty, as cleared above.
    const bool named = app.pilotIndex >= 0 && app.pilotIndex < app.pilots.count;
    e.pilot = named ? static_cast<uint8_t>(app.pilotIndex) : kNoPilot;
    if (!named)
        return;
    LoadPilot(&app.pilots.sets[own], app.pilots.folder[app.pilotIndex]);
    app.pilots.sets[own].folderIndex = app.pilotIndex;
}

void NetRoomScene::LoadPictures() {
    App& app = GetApp();
    for (int i = 0; i < app.robotFolders.count && i < kNameListCapacity; ++i)
        LoadScenePicture(&robotFaces[i], StartPath(std::string(app.robotFolders.name[i]) + "/" + kRobotFaceFile));
    for (const PictureFile& f : kPictureFiles)
        LoadScenePicture(&textures[f.slot], StartPath(std::string(kTextureFolder) + "/" + f.name));
    LoadScenePicture(&textures[kRoomPictureStart], StartPath(kStartPictureFile));
    backdrop.LoadScrambledX(StartPath(std::string(kMeshFolder) + "/" + kBackdropFile).c_str(), kDataFileKey,
                            &GetGraphicsManager().textureManager);
    backdropSpin.SetIdentity();
}

void NetRoomScene::CreateButtons() {
    buttonCount = CreateRoomButtons(*this, buttons, kRoomButtonSlots);
}

void NetRoomScene::StartSounds() {
    const App& app = GetApp();
    SoundManager& sm = GetSoundManager();
    // The slots must exist before GetSound below can return one for the music.
    sm.AllocateSounds(kSoundSlots);
    sm.SetCategoryVolume(kCategoryEffects, SoundManager::VolumeFromSetting(app.volumeSe));
    sm.SetCategoryVolume(kCategoryVoices, SoundManager::VolumeFromSetting(app.volumeVoice));
    sm.SetCategoryVolume(kCategoryMusic, SoundManager::VolumeFromSetting(app.volumeBgm));
    Sound* music = sm.GetSound(kRoomMusicSlot);
    // Music is optional: without a slot or a loadable file the room opens in silence.
    if (music && music->LoadOgg(StartPath(std::string(kSoundFolder) + "/" + kRoomMusicFile).c_str(), 0, 0))
        sm.Play(kRoomMusicSlot, kCategoryMusic, 1);
}

void NetRoomScene::Release() {
    // The scene owns its buttons. Setting the count to 0 afterwards leaves UpdateButtons and
    // ClickAt with nothing to visit.
    for (int i = 0; i < buttonCount; ++i) {
        delete buttons[i];
        buttons[i] = nullptr;
    }
    buttonCount = 0;
    GetApp().textInputHandler = nullptr;
    GetSoundManager().AllocateSounds(0);
    backdrop.Release();
    for (Texture& t : textures)
        t.Release();
    for (Texture& t : robotFaces)
        t.Release();
}

NetRoomScene::~NetRoomScene() {
    // Tasks first: message boxes and the start picture point into textures, which Release empties.
    tasks.Clear();
    Release();
    g_netRoomScene = nullptr;
}

int NetRoomScene::FrameStep() {
    // nextDue belongs to the scene, so the due time carries over from one call to the next.
    return DuePacedFrameStep(&nextDue, [this] { return RunFrame(keys, &frameCounter, false); });
}

void NetRoomScene::Setup3D() {
    GraphicsManager& gm = GetGraphicsManager();
    if (!gm.device)
        return;
    // Degrees to radians: 45 becomes about 0.785.
    const float fov = kFieldOfViewDegrees * 3.14159265f / 180.0f;
    gm.device->SetTransform(plat::gfx::TransformType::kProjection,
                            plat::math::MatrixPerspectiveFovLH(fov, kAspect, kNear, kFar));
    // An identity view puts the eye at the origin looking along +z, in keeping with the
    // left-handed projection.
    gm.device->SetTransform(plat::gfx::TransformType::kView, plat::math::MatrixIdentity());
}

void NetRoomScene::UpdateButtons() {
    for (int i = 0; i < buttonCount; ++i)
        buttons[i]->Update();
}

void NetRoomScene::ClickAt(float x, float y) {
    for (int i = 0; i < buttonCount; ++i) {
        RoomButton* b = buttons[i];
        // The loop does not stop at a hit, so overlapping buttons all act. Each test follows the
        // earlier actions, so a button hidden or disabled by one of them no longer fires.
        if (b->visible && b->enabled && b->Contains(x, y))
            b->Action();
    }
}

// Does not close a box shown earlier and keeps no pointer to the new one; the caller gets it to
// follow or end it. The task list owns the box, so it must not be deleted.
SelfEndingTask* NetRoomScene::ShowMessageBox(const char* textCp932) {
    LoginMessageBoxTask* box = tasks.CreateOf<LoginMessageBoxTask>(kMessageBoxKey);
    std::snprintf(box->text, sizeof box->text, "%s", textCp932);
    box->dot = &textures[kRoomPictureDot];
    return box;
}

void NetRoomScene::ShowStartPicture() {
    FullScreenPictureTask* t = tasks.CreateOf<FullScreenPictureTask>(kMessageBoxKey);
    // Borrowed from the scene, not copied.
    t->picture = &textures[kRoomPictureStart];
}

void OnRoomChatKey(int32_t message, uint32_t key, int32_t /*flags*/) {
    namespace vk = plat::window::vk;
    App& app = GetApp();
    NetRoomScene* scene = CurrentNetRoomScene();
    TextInput& input = app.textInput;
    // Text still being composed in the input method. Meanwhile Enter must not send the line, and
    // Esc goes to the input instead of leaving the room.
    const bool composing = !input.GetComposition().empty();
    if (message == kMsgKeyDown) {
        if (key == vk::kUp || key == vk::kDown)
            return;
        if (key == vk::kReturn) {
            const int own = app.lobby.ownSlot;
            const std::string& line = input.GetText();
            if (app.players[own].ready != kReadySending && !line.empty() && !composing) {
                // line refers to the input's own text, so it has to be sent before the input is
                // emptied.
                SendChat(own, kChatAll, line.c_str(), static_cast<int>(line.size()), app.game);
                input.SetText("");
            }
            return;
        }
        if (key == vk::kEscape && !composing) {
            // Only raises the flag; the scene is not destroyed inside its own key handler.
            if (scene)
                scene->leave = 1;
            return;
        }
        input.OnKeyDown(key);
    } else if (message == kMsgChar) {
        input.OnChar(key);
    } else {
        return;
    }
    const std::string& text = input.GetText();
    // The bound is in bytes: 59 single-byte characters and a two-byte one make 61, so the last is
    // dropped whole and 59 stay. The 1 added to the size counts the NUL.
    const int keep = Cp932FitLength(text.c_str(), static_cast<int>(text.size()) + 1, kChatLineMaxBytes);
    if (keep < static_cast<int>(text.size()))
        input.SetText(text.substr(0, static_cast<size_t>(keep)).c_str());
}
