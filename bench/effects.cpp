// A busy battle frame of the world: 300 live effects and 200 attack objects (homing shots, half of them hittable,
// two teams) flying through the generated city among ten units, updated and collided as the battle's world and
// collision tasks do each frame. The units are stand-ins that test each shot's segments as a robot prefilters
// them (sphere, then a box ray).
#include "client/engine/app/app.h"
#include "client/engine/app/random.h"
#include "client/engine/assets/mesh.h"
#include "client/engine/files/scramble.h"
#include "client/robots/combatant.h"
#include "client/world/attack_object.h"
#include "client/world/battle_scene.h"
#include "client/world/effects/effects_explosions.h"
#include "client/world/effects/effects_puffs.h"
#include "client/world/effects/effects_sparks.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using plat::math::Vec3;

constexpr int kUnits = 10;
constexpr int kAttackObjects = 200;
constexpr int kLiveEffects = 300;
constexpr float kUnitHitRadius = 2.0f;
const Vec3 kArena{1650, 0, 1620};

// A robot's side of a shot's contact, as far as its cost goes: skips, segment walk, sphere prefilter, a ray
// against its body box, the hit list and the shot's call-back.
class UnitStandIn : public Combatant {
public:
    int32_t Kind() override { return kKindRobot; }
    const plat::math::Matrix* TargetMatrix() override { return &pose; }
    int32_t HitByAttack(WorldObject* other) override {
        if (other->Kind() != kKindAttack || lifeState != kLifeAlive)
            return 0;
        AttackObject* shot = static_cast<AttackObject*>(other);
        if (shot->HasHit(this) || (shot->owner == this && !(shot->modeFlags & kModeHitsOwner)) || shot->trail.count < 2)
            return 0;
        const Vec3 position = plat::math::RowVec3(pose, 3);
        TrailPoint* p = shot->trail.points.First();
        for (int32_t n = 0; n < shot->segmentCount && !shot->trail.points.IsEnd(p->next); ++n, p = p->next) {
            const Vec3 d = p->position - p->next->position;
            const float length = plat::math::Length(d);
            if (!(length > 0))
                continue;
            const Vec3 u = d / length;
            if (plat::math::Length(position - (p->next->position + d * 0.5f)) > length * 0.5f + kUnitHitRadius)
                continue;
            float t = 0;
            if (IntersectRayBox(position + Vec3{-0.6f, 0, -0.6f}, position + Vec3{0.6f, 3, 0.6f}, p->next->position, u,
                                &t) &&
                t < length) {
                shot->AddHit(this, shot->reHitFrames);
                shot->OnHitRobot(p->position - u * (length - t + kImpactStandOff), p, this);
            }
        }
        return 0;
    }
    plat::math::Matrix pose;
};

// A homing shot that never ends: the rule steps of every class, a spark burst now and then on a hit.
class CirclingShot : public AttackObject {
public:
    int32_t Update() override {
        DropDeadLinks();
        MoveForward();
        HomeOnTarget(false);
        ReportThreat();
        AddTrailPoint();
        return 0;
    }
    void OnHitRobot(const Vec3& point, TrailPoint*, Combatant*) override {
        if (++hitCount % 8 == 0)
            Explode(point);
    }
    int32_t hitCount = 0;
};

BattleScene* Battle() {
    static std::unique_ptr<BattleScene> scene = [] {
        App& app = GetApp();
        const char* game = std::getenv("GAME_DIR");
        std::snprintf(app.startDirectory, kStartDirectorySize, "%s", game ? game : ".");
        app.textureLevel = -1;
        auto s = std::make_unique<BattleScene>();
        s->stage.Reset();
        s->stage.LoadMapScript((std::string(app.startDirectory) + "/map/City/Script.spt").c_str(), kDataFileKey);
        BuildMapGrid(*s);
        return s;
    }();
    return scene.get();
}

Vec3 Around(float radius) {
    const float a = RandomFraction() * 6.2831853f;
    const float r = RandomFraction() * radius;
    const float y = 2 + RandomFraction() * 8;
    return kArena + Vec3{r * std::cos(a), y, r * std::sin(a)};
}

void Populate(BattleScene& s) {
    RandomSeed(777);
    UnitStandIn* units[kUnits];
    for (int i = 0; i < kUnits; ++i) {
        units[i] = s.combatants.Create<UnitStandIn>(uint32_t(i % 2 + 2));
        const Vec3 p = Around(40);
        units[i]->pose = plat::math::MatrixTranslation(p.x, 0, p.z);
        units[i]->team = i % 2 + 1;
        units[i]->lifeState = kLifeAlive;
    }
    for (int i = 0; i < kAttackObjects; ++i) {
        CirclingShot* shot = s.attackObjects.Create<CirclingShot>(1);
        plat::math::Matrix start = plat::math::MatrixRotationY(RandomFraction() * 6.2831853f);
        const Vec3 p = Around(50);
        start.m[3][0] = p.x;
        start.m[3][1] = p.y;
        start.m[3][2] = p.z;
        UnitStandIn* owner = units[i % kUnits];
        UnitStandIn* target = units[(i + 1) % kUnits];
        const int32_t segments = 1 + i % 3;
        if (i % 2)
            shot->LaunchHittable(start, 0.3f, 20, 0.6f, 2.0f, 1, nullptr, 0xFFFFFFFFu, owner, target, 10, 10, 0.3f, 0,
                                 20, segments, owner->team, 1000000);
        else
            shot->Launch(start, 0.3f, 20, 0.8f, 1.5f, 1, nullptr, 0xFFFFFFFFu, owner, target, 10, 10, 0.3f, 0, 20,
                         segments, owner->team, 1000000);
        shot->hitPoints = 30000;
    }
}

// Tops the effects up to the live count with a rotating mix of classes.
void TopUpEffects(BattleScene& s, int* next) {
    int live = 0;
    for (WorldObject* o = s.effects.First(); !s.effects.IsEnd(o); o = o->next)
        live += o->removed ? 0 : 1;
    Texture* sheet = &s.effectTextures[3];
    for (; live < kLiveEffects; ++live, ++*next) {
        const Vec3 p = Around(50);
        switch (*next % 6) {
        case 0:
            s.effects.Create<Smoke>(1)->Launch(p, 1, {0, 0.05f, 0}, 0, sheet, 0xFFFFFFFFu, -4, 0.02f);
            break;
        case 1:
            s.effects.Create<Spark>(1)->Launch(p, 0.05f, 1, {0.1f, 0.1f, 0}, 1, sheet, 0xFFFFFFFFu, 360);
            break;
        case 2:
            s.effects.Create<GrowingExplosion>(3)->Launch(p, 4, {0, 0.01f, 0}, 0, sheet, 0xFFFFFFFFu);
            break;
        case 3:
            s.effects.Create<HitFlash>(1)->Launch(p, 2, 1, sheet, 0xFFFFFFFFu);
            break;
        case 4:
            s.effects.Create<BigExplosion>(1)->Launch(p, 1, {0.2f, 0.2f, 0}, 0, nullptr, 0xFFFFFFFFu, 6);
            break;
        default:
            s.effects.Create<FallingSpark>(1)->Launch(p, 0.01f, 0.01f, 0.1f, 0, {0, 0.1f, 0.05f}, 1, sheet, 0xFFFFFFFFu,
                                                      255);
            break;
        }
    }
}

// One battle frame of the world: update pass with removals, then the collision pass.
void BM_WorldFrame(benchmark::State& state) {
    BattleScene* scene = Battle();
    if (scene->stage.hitMesh.CollisionCount() == 0) {
        state.SkipWithError("generated stage missing");
        return;
    }
    Populate(*scene);
    int next = 0;
    TopUpEffects(*scene, &next);
    for (int n = 0; n < 120; ++n) { // into a steady state: trails full, explosions at every age
        scene->UpdateWorldObjects();
        scene->CollideWorldObjects();
        TopUpEffects(*scene, &next);
    }
    for (auto _ : state) {
        scene->UpdateWorldObjects();
        scene->CollideWorldObjects();
        state.PauseTiming();
        TopUpEffects(*scene, &next);
        state.ResumeTiming();
    }
    int effects = 0, attacks = 0;
    for (WorldObject* o = scene->effects.First(); !scene->effects.IsEnd(o); o = o->next)
        ++effects;
    for (WorldObject* o = scene->attackObjects.First(); !scene->attackObjects.IsEnd(o); o = o->next)
        ++attacks;
    state.counters["effects"] = effects;
    state.counters["attackObjects"] = attacks;
    scene->effects.Reset();
    scene->attackObjects.Reset();
    scene->combatants.Reset();
}
BENCHMARK(BM_WorldFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
