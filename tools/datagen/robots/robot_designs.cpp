// The fourteen robots, in the order of the client's robot folder list.
#include "tools/datagen/robots/robot_body.h"
#include "tools/datagen/robots/robot_design.h"

namespace robots {

namespace {

using Extra = RobotDesign::Extra;

// Fills the two words that every shooting procedure here shares, the weapon point in word 0 and
// the energy cost in word 1, and leaves words 2 to 9 at zero for With or a direct write to set.
// For example MakeShot(6, kWpMuzzle, 8, 18, 20, 0.05f, 0, 3, 5) gives words {0, 8, 0, ...}, power
// 18, down 20 and three repeats 5 frames apart.
Shot MakeShot(int proc, int point, int cost, int power, int down, float force, int flags, int count = 1,
              int interval = 4) {
    // Starts from the struct's defaults, so sound and costVariable stay -1: no extra sound, and
    // the cost comes from word 1 rather than a script variable.
    Shot s;
    s.proc = proc;
    s.words[0] = point;
    s.words[1] = cost;
    s.power = power;
    s.down = down;
    s.force = force;
    s.flags = flags;
    s.count = count;
    s.interval = interval;
    return s;
}

// Builds a shot without attack values: power, down, force and flags stay zero and it runs once.
// Word 1, which holds the cost in MakeShot, takes whatever the procedure expects there, such as
// the 40 in Effect(58, kWpWingR, 40). When the point is left out it is 0, the same number as
// kWpMuzzle.
Shot Effect(int proc, int point = 0, int word1 = 0) {
    Shot s;
    s.proc = proc;
    s.words[0] = point;
    s.words[1] = word1;
    return s;
}

// Takes the shot by value and returns the changed copy, so calls can be nested inside a braced
// list and the argument is untouched. The index is not checked and must be 0 to 9. The meaning of
// a word depends on the procedure: word 2 is 150 to 200 for procedure 26 but a small number for 10
// and 19.
Shot With(Shot s, int word, int value) {
    s.words[word] = value;
    return s;
}

// Missile pods (24, 25, 28): half-width, speed and turn in hundredths, lifetime, texture, camera shake or smoke.
Shot Pod(int proc, int point, int cost, int power, int halfWidth, int speed, int life, int texture, int turn, int w7,
         int w8) {
    // MakeShot supplies the attack values here. A pod's down 40, force 0.1 and flags 2 are the
    // same for all pods, and it has no repeats; power is the one attack value a caller chooses.
    Shot s = MakeShot(proc, point, cost, power, 40, 0.1f, 2);
    // The order is that of the script words, not of the parameters: power is left out because it
    // is no word. Point and cost appear again because the loop below overwrites all ten words,
    // including the two MakeShot has set.
    const int words[10] = {point, cost, halfWidth, speed, life, texture, turn, w7, w8, 0};
    for (int i = 0; i < 10; ++i)
        s.words[i] = words[i];
    return s;
}

// Packs one sub-weapon. The arguments are positional, so a camera effect can be given only
// together with a windup. The shots run in list order after the windup, which is why an Effect
// placed first shows before the attack that follows it.
SubWeapon Sub(std::vector<Shot> shots, FirePose pose, int delay, const char* label, int windup = 8, int camEffect = 0) {
    SubWeapon w;
    w.camEffect = camEffect;
    w.shots = std::move(shots);
    w.pose = pose;
    w.delay = delay;
    w.label = label;
    w.windup = windup;
    return w;
}

// Builds the list one block per robot. Each block starts from the header's defaults and assigns
// what differs, and its braces let the next block reuse the name d. The order of the blocks is the
// order of the result, which has to match the client's folder list, so a new or moved block shifts
// the index of those after it.
std::vector<RobotDesign> Make() {
    std::vector<RobotDesign> list;

    {
        RobotDesign d;
        d.folder = "KD-05";
        d.name = "ヴァンガード";
        d.motto = "VANGUARD";
        // No two blocks share a seed. A block copied to start a new design keeps the old number
        // until it is changed.
        d.seed = 5;
        d.head = HeadStyle::kFin;
        d.chest = ChestStyle::kVee;
        d.shoulder = ShoulderStyle::kBlock;
        d.back = BackStyle::kTwin;
        d.gun = GunStyle::kRifle;
        d.shield = ShieldStyle::kRound;
        // main, second and trim have no default in RobotDesign, unlike the other colours, so a
        // block that left one out would pass on indeterminate values. All fourteen blocks set the
        // three.
        d.main = {0.92f, 0.93f, 0.95f};
        d.second = {0.15f, 0.3f, 0.8f};
        d.trim = {0.85f, 0.12f, 0.1f};
        d.eye = {0.3f, 1.0f, 0.4f};
        d.hp = 1000;
        d.score = 1000;
        d.armShot = MakeShot(1, kWpMuzzle, 40, 60, 60, 0.3f, 2);
        d.armLabel = "ビームライフル";
        // The two missiles are separate shots in one sub: right launcher first, then left, each
        // with its own cost of 30. The second sub repeats one shot six times instead, 3 frames
        // apart, so its first and last are 5 * 3 = 15 frames apart, and it starts after 4 frames
        // rather than the default 8.
        d.subs = {Sub({MakeShot(3, kWpLaunchR, 30, 45, 80, 0.2f, 0), MakeShot(3, kWpLaunchL, 30, 45, 80, 0.2f, 0)},
                      FirePose::kPods, 90, "ホーミングミサイル"),
                  Sub({MakeShot(12, kWpChest, 6, 8, 10, 0.05f, 2, 6, 3)}, FirePose::kArmOut, 40, "頭部バルカン", 4),
                  Sub({MakeShot(7, kWpHandL, 80, 70, 150, 0.4f, 0x18)}, FirePose::kThrow, 120, "グレネード", 10)};
        // Zero-based positions in subs, so 0 and 1 are the missiles and the rapid chest-point gun,
        // and the order is that of the buttons. Reordering subs changes what these numbers select,
        // and each must stay below subs.size().
        d.dashSubs = {0, 1};
        d.melee.power = 55;
        d.melee.down = 100;
        d.meleeLabel = "ビームサーベル";
        d.flourishes = {54};
        // Position in this list is the mesh's index. Shots that draw a mesh carry that number in a
        // word, so entries can't be reordered without changing those words.
        d.extras = {Extra::kMissile};
        d.aiKind = 40;
        d.aiDistance = 35;
        // push_back stores a copy of d, so it has to be the last statement of the block: an
        // assignment after it would not reach the list.
        list.push_back(d);
    }
    {
        RobotDesign d;
        d.folder = "KD-06";
        d.name = "ナイトリッター";
        d.motto = "KNIGHT RITTER";
        d.seed = 6;
        d.head = HeadStyle::kKnight;
        d.chest = ChestStyle::kPlated;
        d.shoulder = ShoulderStyle::kRound;
        d.back = BackStyle::kWings;
        d.gun = GunStyle::kLance;
        d.shield = ShieldStyle::kKite;
        d.torsoW = 0.54f;
        d.headSize = 0.24f;
        d.heavy = 0.3f;
        d.main = {0.72f, 0.76f, 0.86f};
        d.second = {0.12f, 0.15f, 0.38f};
        d.trim = {0.9f, 0.75f, 0.3f};
        d.eye = {0.3f, 0.9f, 1.0f};
        d.hp = 1150;
        d.score = 1300;
        // swordShot is not set in this block and keeps proc -1, while the other two designs with
        // swordMode give it a real shot.
        d.swordMode = true;
        d.melee.style = SwordStyle::kGreat;
        d.melee.power = 80;
        d.melee.down = 160;
        d.melee.force = 0.5f;
        // This is the one design whose melee hit raises the victim; the others keep lift at 0.
        d.melee.lift = 0.25f;
        d.melee.reach = 1.3f;
        // The two textures are independent. Here the blade is solid but the swing still has a
        // ribbon with texture 30; the KD-04 block sets both to -1 and has neither.
        d.melee.bladeTexture = -1;
        d.melee.ribbonTexture = 30;
        d.melee.hitStop = 6;
        d.meleeLabel = "グレートソード";
        d.armShot = MakeShot(14, kWpMuzzle, 60, 70, 80, 0.3f, 2);
        d.armLabel = "ランスビーム";
        // Word 2 of the first shot is set through With because MakeShot covers just words 0 and 1.
        // In the other two subs the effects come before the attack in the list, so the windup of
        // 12 frames counts to the first effect and not to the damaging shot. The flags 0x18
        // combine the bits 0x10 and 0x8.
        d.subs = {
            Sub({With(MakeShot(26, kWpShield, 120, 50, 120, 0.4f, 8), 2, 150)}, FirePose::kChest, 90,
                "シールドウェーブ"),
            Sub({Effect(54), MakeShot(9, kWpShield, 150, 60, 200, 0.5f, 8)}, FirePose::kRaise, 150, "ホーリーリング",
                12),
            Sub({Effect(58, kWpWingR, 40), Effect(58, kWpWingL, 40), MakeShot(27, kWpWaist, 200, 90, 300, 0.6f, 0x18)},
                FirePose::kWings, 200, "ウイングバースト", 12)};
        d.dashSubs = {0};
        d.flourishes = {58};
        d.laserReflect = 30;
        d.lockDist = 90;
        d.aiKind = 20;
        d.aiDistance = 25;
        list.push_back(d);
    }
    {
        RobotDesign d;
        d.folder = "KD-04";
        d.name = "グラント";
        d.motto = "GRUNT";
        d.seed = 4;
        d.head = HeadStyle::kMonoEye;
        d.chest = ChestStyle::kBarrel;
        d.shoulder = ShoulderStyle::kSpike;
        d.legs = LegStyle::kHeavy;
        d.back = BackStyle::kTank;
        d.gun = GunStyle::kRifle;
        d.shield = ShieldStyle::kRect;
        d.heavy = 0.4f;
        d.torsoW = 0.52f;
        d.torsoD = 0.36f;
        d.legThick = 0.19f;
        d.footLen = 0.38f;
        d.main = {0.35f, 0.55f, 0.3f};
        d.second = {0.2f, 0.32f, 0.18f};
        d.trim = {0.55f, 0.55f, 0.5f};
        d.eye = {1.0f, 0.2f, 0.6f};
        d.hp = 800;
        d.score = 500;
        d.restBody = 2;
        d.walkSpeed = 0.12f;
        d.stepSpeed = 0.42f;
        d.dashSpeed = 0.62f;
        d.hasDashEnds = false;
        d.hasFreeFlight = false;
        // A burst of three, 5 frames apart, so the last shot comes 10 frames after the first. The
        // reload stays at the default 30 frames.
        d.armShot = MakeShot(6, kWpMuzzle, 8, 18, 20, 0.05f, 0, 3, 5);
        d.armLabel = "マシンガン";
        // The rocket's word 2 is written as 0 although MakeShot leaves it zero; it spells out that
        // the mesh is the first entry of extras, kRocket. The third sub is one effect and carries
        // no attack values. dashSubs is not set, so no sub fires during a boost dash.
        d.subs = {Sub({MakeShot(16, kWpHandL, 60, 80, 200, 0.5f, 8)}, FirePose::kThrow, 100, "クラッカー", 10),
                  Sub({With(MakeShot(19, kWpLaunchR, 70, 60, 120, 0.3f, 0), 2, 0)}, FirePose::kShoulder, 90,
                      "ロケットランチャー"),
                  Sub({Effect(53)}, FirePose::kChest, 200, "スモーク")};
        d.melee.style = SwordStyle::kAxe;
        d.melee.bladeTexture = -1;
        d.melee.ribbonTexture = -1;
        d.melee.power = 45;
        // Without the lunge and the side swings, what remains are the other swings, which still
        // chain because combos keeps its default of true.
        d.melee.lunge = false;
        d.melee.sideSwings = false;
        d.melee.reach = 0.7f;
        d.meleeLabel = "ヒートホーク";
        d.extras = {Extra::kRocket, Extra::kBomb};
        d.aiKind = 80;
        d.aiDistance = 45;
        list.push_back(d);
    }
    {
        RobotDesign d;
        d.folder = "KD-03";
        d.name = "ドラム";
        d.motto = "DRUM";
        d.seed = 3;
        d.head = HeadStyle::kSensor;
        d.chest = ChestStyle::kBlock;
        d.shoulder = ShoulderStyle::kLayered;
        d.legs = LegStyle::kHeavy;
        d.back = BackStyle::kBoosters;
        d.gun = GunStyle::kBazooka;
        d.shield = ShieldStyle::kTower;
        // The top of the 0 to 1 range of heavy, the highest value in the list.
        d.heavy = 1.0f;
        // Thigh and shin together give a leg of 0.76 units against 0.94 by default, so this robot
        // stands lower; the slim designs with 0.5 and 0.52 reach 1.02.
        d.thigh = 0.36f;
        d.shin = 0.4f;
        d.legThick = 0.22f;
        d.legGap = 0.2f;
        d.footLen = 0.42f;
        d.footW = 0.2f;
        d.torsoW = 0.62f;
        d.torsoD = 0.42f;
        d.torsoH = 0.4f;
        d.waistW = 0.38f;
        d.armThick = 0.15f;
        d.upperArm = 0.3f;
        d.foreArm = 0.36f;
        d.headSize = 0.21f;
        d.neck = 0.05f;
        d.main = {0.95f, 0.5f, 0.1f};
        d.second = {0.4f, 0.4f, 0.42f};
        d.trim = {0.15f, 0.15f, 0.15f};
        d.eye = {1.0f, 0.2f, 0.1f};
        d.hp = 1400;
        d.score = 600;
        d.restBody = 2;
        d.generator = 800;
        d.walkSpeed = 0.1f;
        d.stepSpeed = 0.38f;
        d.dashSpeed = 0.58f;
        d.hasFreeFlight = false;
        d.armShot = MakeShot(2, kWpMuzzle, 50, 90, 150, 0.5f, 2);
        d.armLabel = "ビームバズーカ";
        d.armDelay = 45;
        // Both launchers drop the same mesh, word 2 being 0 for kMissile. The last sub repeats
        // five times at 4 frames, 16 frames from first to last, and fires from the gun's muzzle
        // rather than a body point.
        d.subs = {Sub({With(MakeShot(10, kWpLaunchR, 45, 80, 150, 0.4f, 0), 2, 0),
                       With(MakeShot(10, kWpLaunchL, 45, 80, 150, 0.4f, 0), 2, 0)},
                      FirePose::kPods, 120, "ドロップミサイル"),
                  Sub({MakeShot(27, kWpFootR, 80, 100, 250, 0.7f, 0xC)}, FirePose::kKneel, 180, "地雷", 12),
                  Sub({MakeShot(20, kWpMuzzle, 15, 12, 20, 0.1f, 0, 5, 4)}, FirePose::kArmOut, 90, "火炎放射")};
        d.dashSubs = {0};
        d.melee.style = SwordStyle::kFist;
        d.melee.power = 70;
        d.melee.down = 200;
        d.melee.force = 0.6f;
        d.melee.reach = 0.5f;
        d.melee.bladeTexture = -1;
        d.melee.ribbonTexture = -1;
        d.melee.lunge = false;
        // With lunge, combos and sideSwings all off, the melee is reduced to swings that do not
        // chain.
        d.melee.combos = false;
        d.melee.sideSwings = false;
        d.meleeLabel = "ヘビーパンチ";
        // The other designs keep a guardKind of 1.
        d.guardKind = 2;
        d.extras = {Extra::kMissile};
        d.aiKind = 90;
        d.aiDistance = 25;
        list.push_back(d);
    }
    {
        RobotDesign d;
        d.folder = "KD-06_2";
        d.name = "シャドウ";
        d.motto = "SHADOW";
        d.seed = 62;
        d.head = HeadStyle::kNinja;
        d.chest = ChestStyle::kSlim;
        d.shoulder = ShoulderStyle::kSmall;
        d.legs = LegStyle::kSlim;
        d.back = BackStyle::kTwin;
        d.gun = GunStyle::kClaw;
        d.shield = ShieldStyle::kSmall;
        d.heavy = 0;
        d.thigh = 0.5f;
        d.shin = 0.52f;
        d.legThick = 0.14f;
        d.torsoW = 0.42f;
        d.torsoD = 0.27f;
        d.waistW = 0.24f;
        d.armThick = 0.1f;
        d.headSize = 0.21f;
        d.backSize = 0.8f;
        d.main = {0.18f, 0.15f, 0.26f};
        d.second = {0.38f, 0.2f, 0.52f};
        d.trim = {0.8f, 0.1f, 0.2f};
        d.eye = {1.0f, 0.15f, 0.15f};
        d.hp = 850;
        d.score = 1200;
        d.walkSpeed = 0.17f;
        d.stepSpeed = 0.6f;
        d.dashSpeed = 0.85f;
        d.armShot = MakeShot(11, kWpMuzzle, 6, 12, 15, 0.05f, 2, 4, 3);
        d.armLabel = "ニードルガン";
        // A named shot because two words beyond point and cost matter. Word 2 is 0, the position
        // of kShuriken in extras, and word 3 is kWpThrow (11), the point whose node is the flying
        // part, while word 0 still names the muzzle.
        Shot shuriken = MakeShot(29, kWpMuzzle, 50, 70, 80, 0.3f, 0);
        shuriken.words[2] = 0;
        shuriken.words[3] = kWpThrow;
        d.subs = {Sub({shuriken}, FirePose::kThrow, 60, "大型手裏剣", 6),
                  Sub({MakeShot(8, kWpChest, 100, 40, 60, 0.2f, 2)}, FirePose::kRaise, 120, "闇光球"),
                  Sub({Effect(53), Effect(56)}, FirePose::kSpin, 180, "煙遁")};
        d.dashSubs = {0, 1};
        d.melee.style = SwordStyle::kDagger;
        d.melee.power = 35;
        d.melee.down = 40;
        d.melee.force = 0.25f;
        d.melee.reach = 0.9f;
        d.melee.bladeTexture = 12;
        d.melee.ribbonTexture = 30;
        d.melee.hitStop = 2;
        d.meleeLabel = "ビームクナイ";
        d.laserReflect = 60;
        d.guardKind = 1;
        d.flourishes = {53, 56};
        d.extras = {Extra::kShuriken};
        d.aiKind = 10;
        d.aiDistance = 20;
        list.push_back(d);
    }
    {
        RobotDesign d;
        d.folder = "KD-07";
        d.name = "ジェノサイダー";
        d.motto = "GENOCIDER";
        d.seed = 7;
        d.head = HeadStyle::kCrown;
        d.chest = ChestStyle::kVee;
        d.shoulder = ShoulderStyle::kSpike;
        d.legs = LegStyle::kHeavy;
        d.back = BackStyle::kCannon;
        d.gun = GunStyle::kArmCannon;
        d.shield = ShieldStyle::kTower;
        d.heavy = 0.7f;
        d.torsoW = 0.6f;
        d.torsoH = 0.46f;
        d.torsoD = 0.36f;
        d.armThick = 0.14f;
        d.legThick = 0.2f;
        d.headSize = 0.23f;
        d.main = {0.45f, 0.06f, 0.08f};
        d.second = {0.12f, 0.12f, 0.14f};
        d.trim = {0.9f, 0.72f, 0.25f};
        d.eye = {1.0f, 0.9f, 0.1f};
        d.hp = 1300;
        d.score = 1500;
        d.energy = 1200;
        d.walkSpeed = 0.11f;
        // This is the one design that uses poses 113 to 115 for the arm shot in a boost dash.
        d.boostDashMode = 1;
        d.armShot = MakeShot(13, kWpMuzzle, 70, 50, 60, 0.3f, 2);
        d.armLabel = "カーブビーム";
        // The Pod call traces to words {5, 150, 25, 120, 120, 16, 250, 0, 0, 0} with power 30:
        // half-width 0.25, speed 1.2 and turn 2.5 once the hundredths are divided out, and a
        // lifetime of 120 frames taken as is.
        d.subs = {Sub({MakeShot(15, kWpLaunchR, 300, 25, 40, 0.2f, 2)}, FirePose::kKneel, 300, "メガ粒子砲", 14),
                  Sub({Pod(24, kWpLaunchL, 150, 30, 25, 120, 120, 16, 250, 0, 0)}, FirePose::kShoulder, 200,
                      "ホーミングレーザー"),
                  Sub({MakeShot(9, kWpMuzzle, 120, 80, 200, 0.5f, 8)}, FirePose::kArmOut, 150, "ショックボム")};
        // Index 0 is left out, so the kneeling cannon with its cost of 300 and reload of 300
        // frames does not fire in a dash.
        d.dashSubs = {1, 2};
        d.melee.power = 65;
        d.melee.down = 120;
        d.meleeLabel = "ビームアックス";
        d.melee.bladeTexture = 12;
        d.melee.ribbonTexture = 13;
        d.aiKind = 50;
        d.aiDistance = 40;
        list.push_back(d);
    }
    {
        RobotDesign d;
        d.folder = "KD-05_2";
        d.name = "ヴァンガード・ウイング";
        d.motto = "VANGUARD WING";
        d.seed = 52;
        d.head = HeadStyle::kFin;
        d.chest = ChestStyle::kSlim;
        d.shoulder = ShoulderStyle::kSmall;
        d.legs = LegStyle::kSlim;
        d.back = BackStyle::kWings;
        d.gun = GunStyle::kLong;
        d.shield = ShieldStyle::kSmall;
        d.backSize = 1.25f;
        d.thigh = 0.5f;
        d.shin = 0.52f;
        d.legThick = 0.15f;
        d.torsoW = 0.46f;
        d.main = {0.95f, 0.95f, 0.97f};
        d.second = {0.1f, 0.6f, 0.55f};
        d.trim = {0.9f, 0.7f, 0.2f};
        d.eye = {0.3f, 1.0f, 0.95f};
        d.hp = 900;
        d.score = 1400;
        d.stepSpeed = 0.58f;
        d.dashSpeed = 0.9f;
        d.flightLift = 0.024f;
        // startsInSword keeps its default of false, so this robot stands with the gun first and
        // has to draw the sword.
        d.swordMode = true;
        d.melee.style = SwordStyle::kBeam;
        d.melee.power = 60;
        d.melee.reach = 1.5f;
        d.meleeLabel = "ビームサーベル";
        d.armShot = MakeShot(21, kWpMuzzle, 60, 40, 50, 0.2f, 2);
        d.armLabel = "フェザービーム";
        // Used in place of armShot while the sword is drawn. It has its own procedure, cost and
        // power, so a change to armShot does not carry over.
        d.swordShot = MakeShot(1, kWpMuzzle, 50, 90, 80, 0.3f, 2);
        d.subs = {
            Sub({Effect(58, kWpWingR, 60), Effect(58, kWpWingL, 60), MakeShot(21, kWpWingR, 30, 25, 30, 0.1f, 2, 3, 4)},
                FirePose::kWings, 150, "光の翼", 10),
            Sub({MakeShot(2, kWpMuzzle, 80, 100, 120, 0.3f, 2)}, FirePose::kArmOut, 90, "ビームスナイパー"),
            Sub({Effect(56), With(MakeShot(26, kWpBlade, 90, 40, 80, 0.3f, 0), 2, 200)}, FirePose::kSpin, 150,
                "ソニックリング")};
        d.dashSubs = {0, 1};
        d.flourishes = {58, 54};
        d.aiKind = 30;
        d.aiDistance = 45;
        list.push_back(d);
    }
    {
        RobotDesign d;
        d.folder = "KD-08";
        d.name = "エクスキューター";
        d.motto = "EXECUTOR";
        d.seed = 8;
        d.head = HeadStyle::kHorn;
        d.chest = ChestStyle::kBlock;
        d.shoulder = ShoulderStyle::kBlock;
        d.back = BackStyle::kPods;
        d.gun = GunStyle::kRifle;
        d.shield = ShieldStyle::kKite;
        d.torsoH = 0.44f;
        d.thigh = 0.48f;
        d.shin = 0.5f;
        d.main = {0.82f, 0.1f, 0.12f};
        d.second = {0.45f, 0.05f, 0.08f};
        d.trim = {0.12f, 0.12f, 0.12f};
        d.eye = {1.0f, 0.3f, 0.8f};
        // Colour set 0 reflects here. The two designs with shader 1 each set reflection as well
        // instead of keeping 0.4.
        d.shader = 1;
        d.reflection = 0.25f;
        d.hp = 1200;
        d.score = 2000;
        d.energy = 1300;
        d.walkSpeed = 0.16f;
        d.dashSpeed = 0.85f;
        d.armShot = MakeShot(14, kWpMuzzle, 50, 75, 70, 0.3f, 2);
        d.armLabel = "メガビームライフル";
        // The first shot has a cost of 200 but zero power, down, force and flags, so this entry
        // holds no attack values for what it releases. The trailing 20 and 1 of the Pod call land
        // in words 7 and 8.
        d.subs = {Sub({MakeShot(22, kWpLaunchR, 200, 0, 0, 0, 0)}, FirePose::kBothArms, 300, "ファンネル", 12),
                  Sub({Pod(25, kWpLaunchL, 150, 30, 20, 130, 100, 24, 300, 20, 1)}, FirePose::kShoulder, 200,
                      "ホーミングレーザー"),
                  Sub({MakeShot(12, kWpChest, 20, 30, 40, 0.2f, 2, 5, 2)}, FirePose::kChest, 90, "拡散メガ粒子砲")};
        d.dashSubs = {2};
        d.melee.power = 65;
        d.meleeLabel = "ビームナギナタ";
        d.extras = {Extra::kDroneBeam, Extra::kDroneJitter, Extra::kDroneMissile, Extra::kDroneSupport,
                    Extra::kDroneCarrier};
        d.aiKind = 30;
        d.aiDistance = 35;
        list.push_back(d);
    }
    {
        RobotDesign d;
        d.folder = "KD-07_2";
        d.name = "ジェノサイダーII";
        d.motto = "GENOCIDER II";
        d.seed = 72;
        d.head = HeadStyle::kGoggle;
        d.chest = ChestStyle::kBarrel;
        d.shoulder = ShoulderStyle::kCannonMount;
        d.legs = LegStyle::kSkirted;
        d.back = BackStyle::kPods;
        d.gun = GunStyle::kGatling;
        d.shield = ShieldStyle::kRect;
        d.heavy = 0.8f;
        d.torsoW = 0.6f;
        d.torsoD = 0.4f;
        d.legThick = 0.2f;
        d.armThick = 0.14f;
        d.footLen = 0.4f;
        d.main = {0.3f, 0.33f, 0.4f};
        d.second = {0.45f, 0.45f, 0.25f};
        d.trim = {0.95f, 0.5f, 0.1f};
        d.eye = {1.0f, 0.1f, 0.1f};
        d.hp = 1350;
        d.score = 900;
        d.walkSpeed = 0.1f;
        d.stepSpeed = 0.4f;
        d.dashSpeed = 0.6f;
        d.hasFreeFlight = false;
        d.armShot = MakeShot(6, kWpMuzzle, 5, 10, 10, 0.04f, 0, 6, 3);
        d.armLabel = "ガトリング";
        // Each pod shot has its own cost of 120, so the pair carries 240 in total.
        d.subs = {Sub({Pod(28, kWpLaunchR, 120, 25, 15, 100, 80, 19, 200, 10, 0),
                       Pod(28, kWpLaunchL, 120, 25, 15, 100, 80, 19, 200, 10, 0)},
                      FirePose::kPods, 180, "マイクロミサイル"),
                  Sub({MakeShot(7, kWpMuzzle, 40, 50, 120, 0.3f, 0x10, 3, 6)}, FirePose::kArmOut, 120,
                      "グレネードランチャー"),
                  Sub({[] {
                          // A lambda called on the spot, so the braced list receives a finished
                          // Shot; it stands in for three nested With calls. Word 2 is 0, the
                          // position of kShell in extras.
                          Shot s = MakeShot(18, kWpLaunchL, 100, 70, 150, 0.5f, 8);
                          s.words[2] = 0;
                          s.words[3] = 1;
                          s.words[4] = 3;
                          return s;
                      }()},
                      FirePose::kShoulder, 150, "ショルダーキャノン")};
        d.dashSubs = {0, 2};
        d.melee.power = 50;
        d.melee.lunge = false;
        d.meleeLabel = "ヒートナイフ";
        // The strike uses motion 18, the same number that draws the sword, so it must not be
        // combined with swordMode. Both designs that set it leave swordMode false.
        d.hasStrike = true;
        d.extras = {Extra::kShell};
        d.aiKind = 70;
        d.aiDistance = 50;
        list.push_back(d);
    }
    {
        RobotDesign d;
        d.folder = "KD-06_0";
        d.name = "プロトナイト";
        d.motto = "PROTO KNIGHT";
        d.seed = 60;
        d.head = HeadStyle::kKnight;
        d.chest = ChestStyle::kBlock;
        d.shoulder = ShoulderStyle::kLayered;
        d.back = BackStyle::kTwin;
        d.gun = GunStyle::kPistol;
        d.shield = ShieldStyle::kRound;
        d.main = {0.72f, 0.46f, 0.2f};
        d.second = {0.28f, 0.17f, 0.1f};
        d.trim = {0.92f, 0.86f, 0.7f};
        d.eye = {1.0f, 0.7f, 0.2f};
        d.hp = 1050;
        d.score = 1100;
        d.swordMode = true;
        // Has meaning only together with swordMode, set just above; no other design starts with
        // the sword drawn.
        d.startsInSword = true;
        d.melee.style = SwordStyle::kKatana;
        d.melee.power = 70;
        d.melee.down = 90;
        d.melee.force = 0.4f;
        d.melee.reach = 1.2f;
        d.melee.bladeTexture = -1;
        d.melee.ribbonTexture = 30;
        d.meleeLabel = "カタナ";
        d.armShot = MakeShot(1, kWpMuzzle, 30, 30, 30, 0.2f, 2);
        d.armLabel = "ハンドガン";
        {
            // Built like the shuriken of KD-06_2 but launched from the sword's point. Word 2 is 0
            // for kSword, the single entry of extras, and word 3 is kWpThrow.
            Shot thrown = MakeShot(29, kWpSword, 60, 80, 100, 0.4f, 0);
            thrown.words[2] = 0;
            thrown.words[3] = kWpThrow;
            d.swordShot = thrown;
        }
        // Effect gives no attack values, so this attack gets them by hand below; skipping them
        // would leave it with zero power. The words end up as {15, 250, 0, 8, 30, 0, 0, 0, 0, 10},
        // where 250 is word 1 and not the down value, which happens to be the same number.
        Shot iai = Effect(57, kWpSword, 250);
        iai.words[3] = 8;
        iai.words[4] = 30;
        iai.words[9] = 10;
        iai.power = 90;
        iai.down = 250;
        iai.force = 0.6f;
        iai.flags = 8;
        d.subs = {Sub({With(MakeShot(26, kWpSword, 80, 45, 80, 0.3f, 0), 2, 180)}, FirePose::kSpin, 80, "真空波"),
                  Sub({iai}, FirePose::kArmOut, 150, "居合斬り", 10),
                  Sub({Effect(56), Effect(54)}, FirePose::kRaise, 300, "闘気", 6)};
        d.dashSubs = {0};
        d.flourishes = {56};
        d.extras = {Extra::kSword};
        d.aiKind = 15;
        d.aiDistance = 20;
        list.push_back(d);
    }
    {
        RobotDesign d;
        d.folder = "KD-08_2";
        d.name = "サイコアーム";
        d.motto = "PSYCHO ARM";
        d.seed = 82;
        d.head = HeadStyle::kCrown;
        d.chest = ChestStyle::kPlated;
        d.shoulder = ShoulderStyle::kRound;
        d.legs = LegStyle::kSkirted;
        d.back = BackStyle::kFins;
        d.gun = GunStyle::kPistol;
        d.shield = ShieldStyle::kRound;
        d.backSize = 1.3f;
        d.torsoW = 0.5f;
        d.headSize = 0.23f;
        d.main = {0.25f, 0.28f, 0.3f};
        d.second = {0.5f, 0.9f, 0.3f};
        d.trim = {0.1f, 0.1f, 0.12f};
        d.eye = {0.4f, 1.0f, 0.3f};
        d.hp = 1100;
        d.score = 1600;
        d.energy = 1200;
        d.armShot = MakeShot(2, kWpMuzzle, 45, 55, 70, 0.3f, 2);
        d.armLabel = "ビームピストル";
        // The two arms fly from their own points, 11 and 12, and word 2 tells them apart: 0 and 1
        // are the positions of kArm and kArm2 in extras. Neither has attack values.
        Shot armA = MakeShot(5, kWpThrow, 120, 0, 0, 0, 0);
        armA.words[2] = 0;
        Shot armB = MakeShot(5, kWpThrow2, 120, 0, 0, 0, 0);
        armB.words[2] = 1;
        // The drop missile's word 2 is 2 because kMissile stands third in extras, after the two
        // arms. The same procedure uses 0 in the KD-03 block, where the missile is the first
        // entry.
        d.subs = {Sub({armA, armB}, FirePose::kRaise, 300, "サイコアーム", 12),
                  Sub({Pod(28, kWpLaunchR, 140, 28, 20, 110, 90, 27, 280, 15, 0)}, FirePose::kShoulder, 200,
                      "ホーミングレーザー"),
                  Sub({With(MakeShot(10, kWpLaunchL, 90, 70, 120, 0.3f, 0), 2, 2)}, FirePose::kPods, 120,
                      "ドロップミサイル")};
        d.dashSubs = {1, 2};
        d.melee.power = 55;
        d.meleeLabel = "ビームサーベル";
        d.extras = {Extra::kArm, Extra::kArm2, Extra::kMissile};
        d.aiKind = 60;
        d.aiDistance = 50;
        list.push_back(d);
    }
    {
        RobotDesign d;
        d.folder = "KD-08_3";
        d.name = "アーティラリー";
        d.motto = "ARTILLERY";
        d.seed = 83;
        d.head = HeadStyle::kSensor;
        d.chest = ChestStyle::kBlock;
        d.shoulder = ShoulderStyle::kCannonMount;
        d.legs = LegStyle::kHeavy;
        d.back = BackStyle::kCannon;
        d.gun = GunStyle::kLong;
        d.shield = ShieldStyle::kRect;
        d.heavy = 0.9f;
        d.backSize = 1.2f;
        d.torsoW = 0.56f;
        d.legThick = 0.2f;
        d.footLen = 0.42f;
        d.main = {0.6f, 0.56f, 0.36f};
        d.second = {0.3f, 0.3f, 0.18f};
        d.trim = {0.8f, 0.15f, 0.1f};
        d.eye = {0.4f, 1.0f, 0.3f};
        d.hp = 1200;
        d.score = 1000;
        d.lockDist = 120;
        d.walkSpeed = 0.1f;
        d.stepSpeed = 0.4f;
        d.dashSpeed = 0.6f;
        d.hasFreeFlight = false;
        // Built by a lambda called at once, since words 2 and 4 both need values. Word 2 is 2, the
        // position of kShell after the two missile meshes; word 3 stays 0, unlike the shoulder
        // cannon of KD-07_2.
        d.armShot = [] {
            Shot s = MakeShot(18, kWpMuzzle, 60, 70, 120, 0.4f, 0);
            s.words[2] = 2;
            s.words[4] = 2;
            return s;
        }();
        d.armLabel = "キャノンライフル";
        d.armDelay = 50;
        // The first sub passes camera effect 1, the right-side view, and must therefore spell out
        // its windup of 14. In the second, each launcher has a count of 2 and the list order
        // holds, so the right one finishes its repeats before the left begins.
        d.subs = {
            Sub({MakeShot(4, kWpLaunchR, 200, 15, 100, 0.3f, 0)}, FirePose::kKneel, 300, "スプリットミサイル", 14, 1),
            Sub({MakeShot(3, kWpLaunchR, 25, 40, 60, 0.2f, 0, 2, 5),
                 MakeShot(3, kWpLaunchL, 25, 40, 60, 0.2f, 0, 2, 5)},
                FirePose::kShoulder, 120, "ミサイル"),
            Sub({MakeShot(2, kWpLaunchL, 90, 110, 200, 0.6f, 0xA)}, FirePose::kShoulder, 150, "キャノン")};
        d.dashSubs = {1};
        d.melee.power = 40;
        d.melee.lunge = false;
        d.melee.sideSwings = false;
        d.meleeLabel = "ビームナイフ";
        d.extras = {Extra::kMissile, Extra::kBigMissile, Extra::kShell};
        d.aiKind = 100;
        d.aiDistance = 70;
        list.push_back(d);
    }
    {
        // Nothing carries over from the KD-04 block. This design starts from the header's defaults
        // too, so it has the dash-end motions and the free flight that KD-04 turns off.
        RobotDesign d;
        d.folder = "KD-04_2";
        d.name = "グラント・コマンダー";
        d.motto = "GRUNT COMMANDER";
        d.seed = 41;
        d.head = HeadStyle::kMonoEye;
        d.chest = ChestStyle::kBarrel;
        d.shoulder = ShoulderStyle::kBlock;
        d.legs = LegStyle::kSkirted;
        d.back = BackStyle::kPods;
        d.gun = GunStyle::kBazooka;
        d.shield = ShieldStyle::kRound;
        d.heavy = 0.5f;
        d.torsoW = 0.54f;
        d.torsoD = 0.36f;
        d.legThick = 0.19f;
        d.main = {0.25f, 0.36f, 0.66f};
        d.second = {0.12f, 0.18f, 0.36f};
        d.trim = {0.95f, 0.85f, 0.2f};
        d.eye = {1.0f, 0.2f, 0.6f};
        d.hp = 950;
        d.score = 800;
        d.walkSpeed = 0.13f;
        d.armShot = With(MakeShot(19, kWpMuzzle, 50, 80, 150, 0.4f, 0), 2, 0);
        d.armLabel = "バズーカ";
        d.armDelay = 45;
        // The middle sub repeats eight times at 3 frames, 21 frames from first to last, at a cost
        // of 5 and power 10 a shot.
        d.subs = {
            Sub({MakeShot(7, kWpHandL, 60, 60, 120, 0.3f, 0x10, 2, 8)}, FirePose::kThrow, 90, "グレネード"),
            Sub({MakeShot(6, kWpMuzzle, 5, 10, 10, 0.03f, 0, 8, 3)}, FirePose::kArmOut, 60, "マシンガン掃射", 4),
            Sub({Pod(24, kWpLaunchR, 120, 25, 20, 140, 80, 24, 200, 1, 0)}, FirePose::kPods, 180, "ミサイルポッド")};
        d.dashSubs = {0, 1};
        d.hasStrike = true;
        d.melee.power = 50;
        d.melee.lunge = false;
        d.melee.combos = false;
        d.melee.sideSwings = false;
        d.meleeLabel = "ヒートソード";
        // 12 and 13 are already the defaults, so these two lines change nothing and state the beam
        // look openly.
        d.melee.bladeTexture = 12;
        d.melee.ribbonTexture = 13;
        d.extras = {Extra::kRocket};
        d.aiKind = 60;
        d.aiDistance = 40;
        list.push_back(d);
    }
    {
        RobotDesign d;
        d.folder = "KD-05_3";
        d.name = "ソーサラー";
        d.motto = "SORCERER";
        d.seed = 53;
        d.head = HeadStyle::kDome;
        d.chest = ChestStyle::kSlim;
        d.shoulder = ShoulderStyle::kRound;
        d.legs = LegStyle::kSkirted;
        d.back = BackStyle::kHalo;
        d.gun = GunStyle::kStaff;
        d.shield = ShieldStyle::kSmall;
        d.torsoW = 0.44f;
        d.headSize = 0.25f;
        d.main = {0.46f, 0.26f, 0.72f};
        d.second = {0.9f, 0.9f, 0.95f};
        d.trim = {0.92f, 0.78f, 0.3f};
        d.eye = {0.4f, 1.0f, 0.9f};
        d.shader = 1;
        d.reflection = 0.45f;
        d.hp = 900;
        d.score = 1300;
        d.energy = 1400;
        d.flightLift = 0.026f;
        d.armShot = MakeShot(8, kWpMuzzle, 80, 40, 60, 0.2f, 2);
        d.armLabel = "マナオーブ";
        d.armDelay = 40;
        // Camera effect 3 orbits the robot during the first sub, which also has the longest reload
        // in the list, 360 frames. In the last sub the effect runs first and the burst from the
        // waist follows it.
        d.subs = {
            Sub({MakeShot(23, kWpWaist, 250, 40, 80, 0.2f, 2)}, FirePose::kRaise, 360, "魔法陣", 14, 3),
            Sub({MakeShot(21, kWpMuzzle, 25, 30, 40, 0.1f, 2, 2, 5)}, FirePose::kArmOut, 90, "フェザー"),
            Sub({Effect(56), MakeShot(27, kWpWaist, 150, 80, 200, 0.5f, 0x10)}, FirePose::kRaise, 240, "ノヴァ", 10)};
        d.dashSubs = {1};
        d.melee.power = 45;
        d.melee.reach = 1.1f;
        d.meleeLabel = "マナブレード";
        d.laserReflect = 40;
        d.flourishes = {54, 56};
        d.aiKind = 50;
        d.aiDistance = 45;
        list.push_back(d);
    }
    return list;
}

} // namespace

// Make runs on the first call and its result is kept for the rest of the program, so later calls
// are cheap and return the same vector. References into it stay valid until exit. It is const, so
// a caller that wants to alter a design has to copy it.
const std::vector<RobotDesign>& RobotDesigns() {
    // A function-local static is built when first reached rather than at program start, and the
    // language guarantees a single initialisation even if several threads arrive together.
    static const std::vector<RobotDesign> designs = Make();
    return designs;
}

} // namespace robots
