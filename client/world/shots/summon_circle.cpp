// Summon circles and the reinforcements they call.
#include "client/world/shots/summon_circle.h"

#include "client/engine/app/app.h"
#include "client/engine/app/random.h"
#include "client/robots/robot.h"
#include "client/world/battle_scene.h"
#include "client/world/state_hash.h"
#include "platform/math/vector.h"

#include <cstdio>
#include <cstring>

using plat::math::Vec3;

namespace {
constexpr float kTurnDegrees = 1.0f;
constexpr float kGravity = 0.01f;
// Speeds here are units per update. From rest, taking 0.01 off each update brings the fall to this
// limit after 30 updates.
constexpr float kFallLimit = -0.3f;
constexpr float kCircleRadius = 1.0f;
constexpr int32_t kColourSetCount = 10;
constexpr float kSpread = 4.0f; // each squad robot lands within 2 units of the caller
constexpr float kDropHeight = 2.0f;

// "[援軍]", "[砲撃部隊]", "[暗殺部隊]", "[騎士団]", "[殲滅部隊]"
constexpr char kReinforcements[] = "[\x89\x87\x8C\x52]";
constexpr char kArtillery[] = "[\x96\x43\x8C\x82\x95\x94\x91\xE0]";
constexpr char kAssassins[] = "[\x88\xC3\x8E\x45\x95\x94\x91\xE0]";
constexpr char kKnights[] = "[\x8B\x52\x8E\x6D\x92\x63]";
constexpr char kAnnihilators[] = "[\x9F\x72\x96\xC5\x95\x94\x91\xE0]";
// "ファントム": the one rarest robot's name.
constexpr char kPhantom[] = "\x83\x74\x83\x40\x83\x93\x83\x67\x83\x80";

} // namespace

// Row order is part of the odds. Rows 0 to 4 pair by index with kOdds, and PickSummonSquad returns
// rows 5 and 6 by number, so moving a row changes how often it comes.
const SummonSquad kSummonSquads[kSummonSquadKinds] = {
    {20, 2, 3, 0.2f, 0, -1, 5, kReinforcements, nullptr}, {5, 11, -1, 0.7f, 0, -1, 10, kArtillery, nullptr},
    {5, 4, -1, 0.7f, 0, -1, 10, kAssassins, nullptr},     {5, 1, -1, 0.7f, 0, 3, 10, kKnights, nullptr},
    {5, 5, -1, 0.7f, -1, -1, 10, kAnnihilators, nullptr}, {0, 2, 3, 0.2f, 0, -1, 5, nullptr, nullptr},
    {5, 7, -1, 0.7f, 0, -1, 10, nullptr, kPhantom},
};

namespace {
// One in: the first squad, then the four rare squads; the common squad comes unless the draw is the last of 200.
constexpr uint32_t kOdds[] = {100, 200, 200, 200, 200};
constexpr uint32_t kCommonOdds = 200;

// Appends only when at least one character and the terminator still fit. A longer suffix is cut at
// the end of the buffer, and a full name stays as it is.
void AppendName(char* name, const char* suffix) {
    const size_t used = std::strlen(name);
    if (used + 1 < size_t(kCombatantNameBytes))
        std::snprintf(name + used, size_t(kCombatantNameBytes) - used, "%s", suffix);
}

// The index is held against both the count and the capacity before the name is read, and an entry
// with an empty name counts as not listed.
bool FolderListed(int32_t folder) {
    const NameList& folders = GetApp().robotFolders;
    return folder >= 0 && folder < folders.count && folder < kNameListCapacity && folders.name[folder][0] != '\0';
}
} // namespace

// Each step makes a fresh draw and the first hit ends the search, so a call uses between one draw
// (the first squad) and six (neither rare squad nor first squad hit). Adding or dropping a step
// shifts each later result of the shared random sequence.
const SummonSquad& PickSummonSquad() {
    for (size_t step = 0; step < sizeof kOdds / sizeof kOdds[0]; ++step) {
        const uint32_t draw = RandomNext();
        if (draw % kOdds[step] == 0)
            return kSummonSquads[step];
    }
    const uint32_t draw = RandomNext();
    // Remainders 0 to 198 give the common squad; only 199 falls through to the last row.
    if (draw % kCommonOdds < kCommonOdds - 1)
        return kSummonSquads[5];
    return kSummonSquads[6];
}

// A fixed colour ignores the team. Otherwise team 0 with offset -1 gives -1, whose C++ remainder
// is still -1; adding 10 and taking the remainder again gives 9. Team 12 with offset 0 gives 2.
int32_t SquadColourSet(const SummonSquad& squad, int32_t team) {
    const int32_t set = squad.fixedColour >= 0 ? squad.fixedColour : team + squad.colourOffset;
    // A type has ten colour sets: team 0's "team - 1" and teams above 9 wrap round into them.
    return ((set % kColourSetCount) + kColourSetCount) % kColourSetCount;
}

void SummonCircle::Launch(const Vec3& position, float size, const Vec3& v, int32_t blend, Texture* texture,
                          uint32_t colour, int32_t frames, int32_t side) {
    quad.SetSquare(size, colour);
    Place(position, texture);
    velocity = v;
    blendMode = blend;
    // The touch radius is the constant, whatever size the square is drawn at.
    SetTouch(nullptr, kCircleRadius, 0, 0, 0, 0, side);
    life = frames;
}

int32_t SummonCircle::Update() {
    const Vec3 p = Position();
    // The position is taken out before the turn and written back with the step added, so the turn
    // cannot swing the circle round the world origin.
    quad.SetTranslation(0, 0, 0);
    quad.RotateY(kTurnDegrees);
    quad.world.m[3][0] = p.x + velocity.x;
    quad.world.m[3][1] = p.y + velocity.y;
    quad.world.m[3][2] = p.z + velocity.z;
    // Gravity acts after the move, so this update still used the old velocity and the change shows
    // in the next one.
    velocity.y -= kGravity;
    if (velocity.y < kFallLimit)
        velocity.y = kFallLimit;
    // With count at 0 and a life of 60, the first 60 updates return 0 and the 61st returns 1,
    // which reports the end.
    return ++count > life ? 1 : 0;
}

void SummonCircle::OnTouch(const Vec3&, Combatant* robot) {
    // Makes the next Update return 1, as its increment then passes life. It stands before the
    // checks so that a touch without a robot or a battle ends the circle too.
    count = life;
    BattleScene* scene = CurrentBattleScene();
    if (!robot || !scene)
        return;
    const plat::math::Matrix* at = robot->TargetMatrix();
    if (!at)
        at = robot->WorldMatrix();
    if (!at)
        return;
    const Vec3 centre{at->m[3][0], at->m[3][1], at->m[3][2]};
    const int32_t side = robot->team;
    const SummonSquad& squad = PickSummonSquad();
    int32_t size = squad.size;
    if (size == 0) {
        // This draw happens only for a squad of size 0: an even draw gives one robot, an odd one
        // two.
        const uint32_t draw = RandomNext();
        size = 1 + int32_t(draw % 2);
    }
    for (int32_t i = 0; i < size; ++i) {
        int32_t folder = squad.folder;
        if (squad.otherFolder >= 0) {
            const uint32_t draw = RandomNext();
            folder = draw % 2 ? squad.otherFolder : squad.folder;
        }
        // A fraction of 0 gives -2 and 0.5 gives 0, so the offset is centred on the caller. Both
        // offsets are drawn before the folder check, so a skipped robot uses up as many draws as a
        // created one.
        const float dx = RandomFraction() * kSpread - kSpread / 2;
        const float dz = RandomFraction() * kSpread - kSpread / 2;
        // A skipped robot is not replaced; the squad just arrives smaller.
        if (!FolderListed(folder))
            continue;
        Robot* r = scene->CreateRobot(folder, centre.x + dx, centre.y + kDropHeight, centre.z + dz, squad.hpMultiplier,
                                      side, kControlComputer, SquadColourSet(squad, side), 0);
        if (!r)
            continue;
        r->active = 1;
        r->level = squad.level;
        // The replacement has to come before the suffix, or it would overwrite it. AppendName
        // limits itself by kCombatantNameBytes, so displayName must not be smaller than that.
        if (squad.name)
            std::snprintf(r->displayName, sizeof r->displayName, "%s", squad.name);
        if (squad.suffix)
            AppendName(r->displayName, squad.suffix);
    }
}

int32_t SummonCircle::Bounce(const Vec3& push) {
    ReflectVelocity(push);
    return 0;
}

uint64_t SummonCircle::Digest(uint64_t h) const {
    return HashValue(FieldObject::Digest(h), life);
}
