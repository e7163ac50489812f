// The selection scene's 2D screens: the robot ring with the robot's name and weapons, the pilot ring of faces,
// the stage picture. Nothing while a fade runs, so the rings vanish at once when one begins.
#include "client/engine/app/app.h"
#include "client/engine/render/graphics_manager.h"
#include "client/engine/render/sprite_draw.h"
#include "client/frontend/select/chara_select_scene.h"
#include "client/frontend/select/chara_select_tasks.h"
#include "client/frontend/select/select_ring.h"
#include "platform/gfx/device.h"
#include "platform/gfx/font.h"
#include "platform/math/matrix.h"

#include <cstdio>

using plat::gfx::Rect;
using plat::math::Matrix;
using plat::math::MatrixScaling;
using plat::math::MatrixTranslation;

namespace {

// Draws one of three selection screens, chosen by the scene's state, from data held in the scene
// and the App. Positions are given in a 1024 by 768 layout, which Layout scales to the window. The
// sprite transform stays in force until it is replaced, so each item sets its own before drawing
// or relies on the one just set. Painting goes back to front, and SetBlend flushes queued sprites
// before it changes the device's blending.
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kDimmed = 0x80FFFFFFu;
constexpr uint32_t kCover = 0xC8000000u;
constexpr uint32_t kBand = 0x400000FFu;
constexpr uint32_t kNameShadow = 0xFF808080u;
constexpr uint32_t kNameColour = 0xFF3B80FFu;
constexpr int kSmallFont = 1;
constexpr int kLargeFont = 2;
constexpr uint32_t kCentred = plat::gfx::kTextCenter;
constexpr uint32_t kLeft = plat::gfx::kTextLeft;

// Slots are counted from the position's whole part. At rest, slot -2 spans -288 to 32 and still
// shows at the left edge. In mid-turn, slot 3 moves from 1312 toward 992 and enters at the right,
// so neither can be dropped.
constexpr int kRobotSlotFirst = -2;
constexpr int kRobotSlotLast = 3;
constexpr float kRobotSlotWidth = 320;
// Centres a 320-wide picture in the layout: (1024 - 320) / 2.
constexpr float kRobotRingLeft = 352;
constexpr float kRobotRingTop = 508;
constexpr Rect kRobotPicture = {0, 0, 320, 240};
constexpr int kPilotSlotFirst = -4;
constexpr int kPilotSlotLast = 4;
constexpr float kPilotSlotWidth = 200;
// Centres a 200-wide face: (1024 - 200) / 2. The top below centres its height of 150 in 768 in the
// same way.
constexpr float kPilotRingLeft = 412;
constexpr float kPilotRingTop = 309;
constexpr Rect kPilotPicture = {0, 0, 200, 150};
constexpr Rect kPilotNumber = {0, -24, 100, 100};
constexpr Rect kStagePicture = {0, 0, 640, 480};

// 機体選択, パイロット選択, ステージ選択
constexpr const char kRobotTitle[] = "\x8B\x40\x91\xCC\x91\x49\x91\xF0";
constexpr const char kPilotTitle[] = "\x83\x70\x83\x43\x83\x8D\x83\x62\x83\x67\x91\x49\x91\xF0";
constexpr const char kStageTitle[] = "\x83\x58\x83\x65\x81\x5B\x83\x57\x91\x49\x91\xF0";
// 武器１： to 武器５：
constexpr const char* const kWeaponLabels[kRobotSelectWeapons] = {
    "\x95\x90\x8A\xED\x82\x50\x81\x46%s", "\x95\x90\x8A\xED\x82\x51\x81\x46%s", "\x95\x90\x8A\xED\x82\x52\x81\x46%s",
    "\x95\x90\x8A\xED\x82\x53\x81\x46%s", "\x95\x90\x8A\xED\x82\x54\x81\x46%s"};

void Layout(const Matrix& before) {
    // The caller's matrix is applied first, in layout units, and the scaling to the window after
    // it. Swapping the two would leave translations in window pixels.
    SetSpriteDrawTransform(before * LayoutScaling());
}

// A text in the rectangle (left, top, 1024, 768) of the layout.
void Text(int font, const char* text, int left, int top, uint32_t format, uint32_t argb) {
    Layout(plat::math::MatrixIdentity());
    DrawSpriteText(font, text, -1, Rect{left, top, 1024, 768}, format, argb);
}

// Brought into 0 to positions - 1 from one ring's length outside.
int32_t Wrap(int32_t index, int32_t positions) {
    // One correction is enough because the slots reach only a few places past either end: on 50
    // positions, -2 becomes 48 and 52 becomes 2.
    if (index < 0)
        return index + positions;
    if (index >= positions)
        return index - positions;
    return index;
}

void DarkCover(CharaSelectScene& scene) {
    const App& app = GetApp();
    // Stretches the one-pixel picture straight to the window's size in pixels, bypassing the
    // layout scaling. The cover's alpha of 200 out of 255 leaves the 3D picture faintly visible.
    SetSpriteDrawTransform(MatrixScaling(float(app.width), float(app.height), 0));
    DrawSpritePicture(&scene.textures[kSelectDotTexture], nullptr, nullptr, kCover);
}

void SetBlend(uint32_t destination) {
    // Sprites already queued must be drawn with the old blend factors before the device gets the
    // new ones.
    FlushSprite();
    if (plat::gfx::Device* device = GetGraphicsManager().device.get()) {
        device->SetRenderState(plat::gfx::RenderState::kSrcBlend, plat::gfx::kBlendSrcAlpha);
        device->SetRenderState(plat::gfx::RenderState::kDestBlend, destination);
    }
}

void DrawRobotRing(CharaSelectScene& scene) {
    const int32_t f = int32_t(scene.robotRingPos);
    // Zero or a negative fraction, which slides the whole row left. At position 7.25, f is 7 and r
    // is -0.25: robot 7 is drawn at 272 and robot 8 at 592.
    const float r = float(f) - scene.robotRingPos;
    for (int k = kRobotSlotFirst; k <= kRobotSlotLast; ++k) {
        const int32_t q = Wrap(f + k, kRobotRingPositions);
        Layout(MatrixTranslation(r * kRobotSlotWidth + kRobotRingLeft + kRobotSlotWidth * float(k), kRobotRingTop, 0));
        // Brightness follows the chosen index, not the middle slot, so the new choice lights up
        // while the ring is still turning toward it.
        DrawSpritePicture(&scene.pictures[q], &kRobotPicture, nullptr, q == scene.robotIndex ? kWhite : kDimmed);
    }
    const RobotSelectRecord* record = nullptr;
    if (scene.robotIndex >= 0 && scene.robotIndex < kSelectPictures)
        record = &scene.robotRecords[scene.robotIndex];
    // An index outside the array falls back to this blank record, so the text code below needs no
    // null checks.
    static const RobotSelectRecord kEmpty;
    if (!record)
        record = &kEmpty;
    // Four copies shifted by 2 units form a raised edge, white to the left and above, grey to the
    // right and below. The coloured copy comes last so that it lies on top.
    Text(kLargeFont, record->name, -2, 518, kCentred, kWhite);
    Text(kLargeFont, record->name, 2, 518, kCentred, kNameShadow);
    Text(kLargeFont, record->name, 0, 516, kCentred, kWhite);
    Text(kLargeFont, record->name, 0, 520, kCentred, kNameShadow);
    Text(kLargeFont, record->name, 0, 518, kCentred, kNameColour);
    // A label takes 8 bytes before the weapon's text, so the 16 extra bytes hold it even beside a
    // full 99-character text.
    char line[kRobotSelectTextBytes + 16];
    for (int i = 0; i < kRobotSelectWeapons; ++i) {
        std::snprintf(line, sizeof line, kWeaponLabels[i], record->weapons[i]);
        Text(kSmallFont, line, 10, 566 + 24 * i, kLeft, kWhite);
    }
    Text(kLargeFont, kRobotTitle, 0, 100, kCentred, kWhite);
}

void DrawPilotRing(CharaSelectScene& scene) {
    App& app = GetApp();
    DarkCover(scene);
    // With this destination factor the band adds blue at about a quarter strength to what lies
    // beneath. Normal blending returns before the faces are drawn.
    SetBlend(plat::gfx::kBlendOne);
    Layout(MatrixScaling(1024, 150, 1) * MatrixTranslation(0, kPilotRingTop, 0));
    DrawSpritePicture(&scene.textures[kSelectDotTexture], nullptr, nullptr, kBand);
    SetBlend(plat::gfx::kBlendInvSrcAlpha);
    const int32_t f = int32_t(scene.pilotRingPos);
    const float r = float(f) - scene.pilotRingPos;
    char number[16];
    for (int k = kPilotSlotFirst; k <= kPilotSlotLast; ++k) {
        const int32_t g = Wrap(f + k, kPilotRingPositions);
        Layout(MatrixTranslation(r * kPilotSlotWidth + kPilotRingLeft + kPilotSlotWidth * float(k), kPilotRingTop, 0));
        DrawSpritePicture(&app.pilots.sets[g].pictures[0], &kPilotPicture, nullptr, kWhite);
        // The number is the wrapped ring position. It reuses the face's transform, and its
        // rectangle starts 24 units above the face.
        std::snprintf(number, sizeof number, "%d", g);
        DrawSpriteText(kSmallFont, number, -1, kPilotNumber, kLeft, kWhite);
    }
    const int32_t chosen = Wrap(scene.pilotIndex, kPilotRingPositions);
    // The last face's transform is still set, and DrawSpriteText does not replace it as Text does,
    // so the name would otherwise be shifted sideways.
    Layout(plat::math::MatrixIdentity());
    DrawSpriteText(kLargeFont, app.pilots.sets[chosen].name, -1, Rect{0, 668, 1024, 768}, kCentred, kWhite);
    Text(kLargeFont, kPilotTitle, 0, 100, kCentred, kWhite);
}

void DrawStage(CharaSelectScene& scene) {
    DarkCover(scene);
    // Centres the 640 by 480 picture in the layout: (1024 - 640) / 2 and (768 - 480) / 2.
    Layout(MatrixTranslation(192, 144, 0));
    DrawSpritePicture(&scene.textures[kSelectStageTexture], &kStagePicture, nullptr, kWhite);
    Text(kLargeFont, kStageTitle, 0, 50, kCentred, kWhite);
}

} // namespace

void CharaSelectScreenTask::Draw2D() {
    // Looks the scene up without creating it, so a draw with no scene does nothing.
    CharaSelectScene* scene = CurrentCharaSelectScene();
    if (!scene)
        return;
    switch (scene->state) {
    case kSelectRobotRing:
        DrawRobotRing(*scene);
        break;
    case kSelectPilotRing:
        DrawPilotRing(*scene);
        break;
    case kSelectStage:
        DrawStage(*scene);
        break;
    default:
        break;
    }
}
