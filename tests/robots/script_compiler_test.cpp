// The robot script compiler: every event and settings keyword with its arguments and ranges, the order in
// which keywords that begin others are recognised, variables, the two statement forms and the messages.
#include "client/engine/files/scramble.h"
#include "robot_fixtures.h"
#include "tools/datagen/x_writer.h"

#include <cstring>
#include <functional>

using robottest::Box;
using robottest::CompiledType;

namespace {

// Reported for a word that is no keyword; compiling then stops and the rest of the text is not
// read.
const Box kUnknown{"不明なスクリプト。読み込み中段", ""};
// Reported for an event keyword in a text that has no record to write to, such as the settings.
const Box kBadIndex{"不正なIndex", "スクリプトエラー"};

// The box for a slot number out of range. Compiling goes on after it, with the statement's
// arguments read past.
Box BadNumber(const std::string& keyword) {
    return {"番号が不正", "スクリプトエラー " + keyword};
}

// `expect` is given a default ScriptEvent and makes the changes the text should have made, so an
// empty one says that the text writes nothing. `boxes` lists the messages in order; left out, it
// means there must be none.
struct EventCase {
    const char* text;
    std::function<void(ScriptEvent&)> expect; // applied to a default record
    std::vector<Box> boxes = {};
};

// Every field of the compiled record against the expected one: what a statement must not touch stays default.
void ExpectRecord(const ScriptEvent& got, const ScriptEvent& want) {
    // Covers the record to the last byte, including fields without a check of their own below; the
    // element checks tell which entry differs when it fails.
    EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(got.move[i], want.move[i]) << "move " << i;
        EXPECT_EQ(got.force[i], want.force[i]) << "force " << i;
    }
    for (int i = 0; i < kEventProcSlots; ++i) {
        EXPECT_EQ(got.procUp[i], want.procUp[i]) << "procUp " << i;
        EXPECT_EQ(got.procDown[i], want.procDown[i]) << "procDown " << i;
        for (int k = 0; k < 10; ++k)
            EXPECT_EQ(got.procArgs[i].words[k], want.procArgs[i].words[k]) << "procArgs " << i << " " << k;
    }
    for (int i = 0; i < kEventBurners; ++i)
        EXPECT_EQ(got.burner[i], want.burner[i]) << "burner " << i;
    EXPECT_EQ(got.voiceKind, want.voiceKind);
    EXPECT_EQ(got.voiceLayer, want.voiceLayer);
}

// Each text gets a type of its own, so neither a record nor a variable carries over to the next
// case. The messages are compared as a whole list, which also catches one too many.
void RunEventCases(const std::vector<EventCase>& cases) {
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.text);
        CompiledType t;
        EXPECT_EQ(t.Compile(c.text), c.boxes);
        ScriptEvent want;
        c.expect(want);
        ExpectRecord(t.Record(), want);
    }
}

// Sets both channels of the slot, -1 being a channel without a procedure, and as many argument
// words as are given; the others keep their defaults.
void SetProc(ScriptEvent& e, int slot, int32_t up, int32_t down, std::vector<int32_t> args) {
    e.procUp[slot] = up;
    e.procDown[slot] = down;
    for (size_t k = 0; k < args.size(); ++k)
        e.procArgs[slot].words[k] = args[k];
}

} // namespace

// Many cases sit at the edges of the ranges. Procedure and burner slots run from 0 to 19 and a
// number outside gives a message, while AttackDelay takes 0 to 4 and drops 5 and -1 without one.
// Unknown words pass silently too: ChangeWeapon(AXE) and Snd(12,LEFT) write nothing, and
// BURNER2(5,SIDE) writes 1, as plain BURNER does, where UP gives 3 and DOWN 2.
TEST(ScriptCompiler, EventKeywordsWriteTheirFieldsAndNothingElse) {
    RunEventCases({
        {"AnimeLoop=3", [](ScriptEvent& e) { e.animeLoop = 3; }},
        {"Move=(1.5,-2,1000000000)",
         [](ScriptEvent& e) {
             e.move[0] = 1.5f;
             e.move[1] = -2;
             // A billion is exact as a float (1953125 times 512), so the byte comparison can hold
             // for it.
             e.move[2] = 1.0e9f;
         }},
        {"Force=(0,0.5,-1)",
         [](ScriptEvent& e) {
             e.force[1] = 0.5f;
             e.force[2] = -1;
         }},
        {"AttackPow=45", [](ScriptEvent& e) { e.attackPow = 45; }},
        {"AttackForce=0.75", [](ScriptEvent& e) { e.attackForce = 0.75f; }},
        {"AttackDownF=60", [](ScriptEvent& e) { e.attackDownF = 60; }},
        {"AttackDelay(2,15)", [](ScriptEvent& e) { e.attackDelay[2] = 15; }},
        {"AttackDelay(4,9)", [](ScriptEvent& e) { e.attackDelay[4] = 9; }},
        {"AttackDelay(5,9)", [](ScriptEvent&) {}},
        {"AttackDelay(-1,9)", [](ScriptEvent&) {}},
        {"AttackFlag=6", [](ScriptEvent& e) { e.attackFlag = 6; }},
        {"LockArmTarget2=3", [](ScriptEvent& e) { e.lockArm2 = 3; }},
        {"LockArm1Target(30,45.5)",
         [](ScriptEvent& e) {
             // The form with two limits also switches the lock on with 1; LockArmTarget2=3 stores
             // its own number in lockArm2 and leaves the limits alone.
             e.lockArm1 = 1;
             e.arm1Limits[0] = 30;
             e.arm1Limits[1] = 45.5f;
         }},
        {"LockArm2Target(10,20)",
         [](ScriptEvent& e) {
             e.lockArm2 = 1;
             e.arm2Limits[0] = 10;
             e.arm2Limits[1] = 20;
         }},
        {"LockBodyDownTarget(5,6)",
         [](ScriptEvent& e) {
             e.lockBodyDown = 1;
             e.bodyDownLimits[0] = 5;
             e.bodyDownLimits[1] = 6;
         }},
        {"LockBodyUpTarget(999,8)",
         [](ScriptEvent& e) {
             e.lockBodyUp = 1;
             e.bodyUpLimits[0] = 999;
             e.bodyUpLimits[1] = 8;
         }},
        {"SwordEnable=1", [](ScriptEvent& e) { e.swordEnable = 1; }},
        {"LaserReflect=40", [](ScriptEvent& e) { e.laserReflect = 40; }},
        {"SwordCancel=-3", [](ScriptEvent& e) { e.swordCancel = -3; }},
        {"ShildGuard=1", [](ScriptEvent& e) { e.shieldGuard = 1; }},
        {"ShotTurnAng=12.5", [](ScriptEvent& e) { e.shotTurnAng = 12.5f; }},
        {"Sub_LRKey=0.25", [](ScriptEvent& e) { e.subLRKey = 0.25f; }},
        {"AddExGauge=-2", [](ScriptEvent& e) { e.addExGauge = -2; }},
        {"AddEnergy=5", [](ScriptEvent& e) { e.addEnergy = 5; }},
        {"GoScriptIndex=2", [](ScriptEvent& e) { e.goScriptIndex = 2; }},
        {"vF_Multi=0.5", [](ScriptEvent& e) { e.vfMulti = 0.5f; }},
        {"GvEnable=0", [](ScriptEvent& e) { e.gvEnable = 0; }},
        {"BoostDashMode=2", [](ScriptEvent& e) { e.boostDashMode = 2; }},
        {"CamEffect=1", [](ScriptEvent& e) { e.camEffect = 1; }},
        {"Snd(12,UP)", [](ScriptEvent& e) { e.sndUp = 12; }},
        {"Snd(12,DOWN)", [](ScriptEvent& e) { e.sndDown = 12; }},
        {"Snd(7,BOTH)", [](ScriptEvent& e) { e.sndUp = e.sndDown = 7; }},
        {"Snd(12,LEFT)", [](ScriptEvent&) {}},
        {"Voice(Damage,DOWN)", [](ScriptEvent& e) { e.voiceKind = 2; }},
        {"Voice(S_Attack,UP)",
         [](ScriptEvent& e) {
             // The name gives the kind (Attack 0, S_Attack 1, Damage 2, Wake 6) and the side gives
             // the layer (UP 1, BOTH 2, DOWN the default). The two are independent: an unknown
             // name such as Shout still sets the layer, and an unknown side still lets the kind be
             // set.
             e.voiceKind = 1;
             e.voiceLayer = 1;
         }},
        {"Voice(Wake,BOTH)",
         [](ScriptEvent& e) {
             e.voiceKind = 6;
             e.voiceLayer = 2;
         }},
        {"Voice(Shout,UP)", [](ScriptEvent& e) { e.voiceLayer = 1; }},
        {"Voice(Attack,SIDE)", [](ScriptEvent& e) { e.voiceKind = 0; }},
        {"ATTACK2(10,20,0.5,0.25)",
         [](ScriptEvent& e) {
             // The down value is the second argument, ahead of the force. ATTACK takes the same
             // first three and leaves attackForce2 untouched.
             e.attackPow = 10;
             e.attackDownF = 20;
             e.attackForce = 0.5f;
             e.attackForce2 = 0.25f;
         }},
        {"ATTACK(30,100,0.5)",
         [](ScriptEvent& e) {
             e.attackPow = 30;
             e.attackDownF = 100;
             e.attackForce = 0.5f;
         }},
        {"RunProc2(19,7,1,2,3,4,5,6,7,8,9,10,DOWN)",
         [](ScriptEvent& e) {
             SetProc(e, 19, -1, 7, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
         }},
        {"RunProc2(4,7,1,2,3,4,5,6,7,8,9,10,NONE)",
         [](ScriptEvent& e) {
             // NONE puts the procedure on neither channel, but the ten arguments are stored all
             // the same.
             SetProc(e, 4, -1, -1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
         }},
        {"RunProc2(20,7,1,2,3,4,5,6,7,8,9,10,UP)", [](ScriptEvent&) {}, {BadNumber("RunProc2")}},
        {"RunProc(0,5,42,UP)", [](ScriptEvent& e) { SetProc(e, 0, 5, -1, {42}); }},
        {"RunProc(-1,5,42,UP)", [](ScriptEvent&) {}, {BadNumber("RunProc")}},
        {"WeaponAttack2(1,3,9,8,7,6,5,4,3,2,1,0,BOTH)",
         [](ScriptEvent& e) {
             SetProc(e, 1, 3, 3, {9, 8, 7, 6, 5, 4, 3, 2, 1, 0});
         }},
        {"WeaponAttack2(20,3,9,8,7,6,5,4,3,2,1,0,BOTH)", [](ScriptEvent&) {}, {BadNumber("WeaponAttack2")}},
        {"WeaponAttack(3,1,5,200,BOTH)",
         [](ScriptEvent& e) {
             SetProc(e, 3, 1, 1, {5, 200});
         }},
        // The other eight arguments of the slot keep what an earlier statement gave them.
        {"RunProc2(3,9,1,2,3,4,5,6,7,8,9,10,UP) WeaponAttack(3,1,5,200,DOWN)",
         [](ScriptEvent& e) {
             // The channels are written separately: UP gave procUp the 9, and DOWN then sets
             // procDown to 1 without clearing it.
             SetProc(e, 3, 9, 1, {5, 200, 3, 4, 5, 6, 7, 8, 9, 10});
         }},
        {"WeaponAttack(20,1,5,200,BOTH)", [](ScriptEvent&) {}, {BadNumber("WeaponAttack")}},
        {"ChangeWeapon(GUN)", [](ScriptEvent& e) { e.procUp[0] = 51; }},
        {"RunProc(0,9,1,UP) ChangeWeapon(SWORD)", [](ScriptEvent& e) { SetProc(e, 0, 52, -1, {1}); }},
        {"ChangeWeapon(AXE)", [](ScriptEvent&) {}},
        {"BURNER2(0,UP)", [](ScriptEvent& e) { e.burner[0] = 3; }},
        {"BURNER2(19,DOWN)", [](ScriptEvent& e) { e.burner[19] = 2; }},
        {"BURNER2(5,SIDE)", [](ScriptEvent& e) { e.burner[5] = 1; }},
        {"BURNER2(20,UP)", [](ScriptEvent&) {}, {BadNumber("BURNER2")}},
        {"BURNER(7)", [](ScriptEvent& e) { e.burner[7] = 1; }},
        {"BURNER(-1)", [](ScriptEvent&) {}, {BadNumber("BURNER")}},
    });
}

TEST(ScriptCompiler, StatementsFollowEachOtherOnLinesBlanksAndSemicolons) {
    RunEventCases({
        // Form B statements end with their closing character; form A ones at ";" or the line's end.
        {"' a comment line\r\nAttackPow=5;AttackFlag=2\r\n\tATTACK(1,2,3) BURNER(1);Snd(4,UP)\r\nGvEnable=0",
         [](ScriptEvent& e) {
             // ATTACK comes after AttackPow=5 in the text and overwrites it, so the last statement
             // wins. Its other two arguments give attackDownF 2 and attackForce 3.
             e.attackPow = 1;
             e.attackFlag = 2;
             e.attackDownF = 2;
             e.attackForce = 3;
             e.burner[1] = 1;
             e.sndUp = 4;
             e.gvEnable = 0;
         }},
        {"  Move=( 1 , 2 , 3 )", [](ScriptEvent& e) { e.move[0] = 1, e.move[1] = 2, e.move[2] = 3; }},
        // A form A value followed by ")" leaves the ")" to be taken for a keyword: the text ends there.
        {"AttackPow(7)\r\nAttackFlag=2", [](ScriptEvent& e) { e.attackPow = 7; }, {kUnknown}},
        {"AttackPow=7\r\nJump(1)\r\nAttackFlag=2", [](ScriptEvent& e) { e.attackPow = 7; }, {kUnknown}},
        // Lowercase is another word.
        {"attack(1,2,3)", [](ScriptEvent&) {}, {kUnknown}},
    });
}

// A keyword is recognised by how the text begins, so BURNERSET has to be tried before BURNER,
// ATTACKARMSET before ATTACK, and RunProc2, WeaponAttack2 and BURNER2 before their forms without
// the 2. In the wrong order a statement would be read as the shorter keyword. An event text may
// hold settings keywords too, so one text covers both sorts.
TEST(ScriptCompiler, KeywordsThatBeginOthersComeAfterThem) {
    CompiledType t;
    EXPECT_TRUE(t.Compile("BURNERSET(3,Foot.x,0.2,DOWN)\r\nATTACKARMSET(1,Arm.x)\r\nRunProc2(2,8,1,2,3,4,5,6,7,8,9,"
                          "10,UP)\r\nWeaponAttack2(4,6,1,1,1,1,1,1,1,1,1,1,DOWN)\r\nBURNER2(6,UP)")
                    .empty());
    EXPECT_STREQ(t.type.burnerPart[3], "Foot.x");
    EXPECT_EQ(t.type.burnerMode[3], 1);
    EXPECT_FLOAT_EQ(t.type.burnerSize[3], 0.2f);
    EXPECT_STREQ(t.type.attackArmPart[1], "Arm.x");
    const ScriptEvent& e = t.Record();
    EXPECT_EQ(e.burner[3], 0);
    EXPECT_EQ(e.attackPow, 0);
    EXPECT_EQ(e.procUp[2], 8);
    // The tenth argument: the shorter RunProc takes just one and would not have filled it.
    EXPECT_EQ(e.procArgs[2].words[9], 10);
    EXPECT_EQ(e.procDown[4], 6);
    EXPECT_EQ(e.procArgs[4].words[9], 1);
    EXPECT_EQ(e.burner[6], 3);
}

TEST(ScriptCompiler, VariablesHoldAcrossTextsAndIntegerArgumentsTruncate) {
    CompiledType t;
    // The -1 compiles the text as settings. An integer field drops the fraction towards zero, so
    // 2.5 gives 2 and -7.75 gives -7, not -8, while aiValue takes the same variable whole.
    EXPECT_TRUE(t.Compile("@5=2.5\r\n@99 = -7.75\r\n@0=3\r\nLockDist=@5\r\nAISetting(@99,@99)", -1).empty());
    EXPECT_EQ(t.type.lockDist, 2);
    EXPECT_EQ(t.type.aiKind, -7);
    EXPECT_FLOAT_EQ(t.type.aiValue, -7.75f);
    EXPECT_FLOAT_EQ(t.type.reader.variables[0], 3);
    // Values set by the settings reach the event texts compiled later through the same type.
    EXPECT_TRUE(t.Compile("WeaponAttack(1,2,@5,@0,UP) ShotTurnAng=@5").empty());
    EXPECT_EQ(t.Record().procArgs[1].words[0], 2);
    EXPECT_EQ(t.Record().procArgs[1].words[1], 3);
    EXPECT_FLOAT_EQ(t.Record().shotTurnAng, 2.5f);
    // A number outside 0-99 stores nothing; its value is still read past.
    const Box bad{"変数番号が不正", "スクリプトエラー"};
    // The two boxes belong to the two assignments. Reading @100 adds none and leaves score at 0.
    EXPECT_EQ(t.Compile("@100=4\r\n@-1=4\r\nScore=@100", -1), (std::vector<Box>{bad, bad}));
    EXPECT_EQ(t.type.score, 0);
    for (float v : t.type.reader.variables)
        EXPECT_NE(v, 4.0f);
}

TEST(ScriptCompiler, EventKeywordsInSettingsAreReportedAndWriteNothing) {
    CompiledType t;
    // The four boxes are for ATTACK, Move, BURNER and RunProc. Slot 25 is not reported as a bad
    // number, so the lack of a record is noticed before the slot is checked.
    const std::vector<Box> boxes = t.Compile("AnimeLoop=1\r\nATTACK(30,100,0.5)\r\nMove=(1,2,3)\r\nBURNER(2)\r\n"
                                             "RunProc(25,1,1,UP)\r\nHP=700",
                                             -1);
    // AnimeLoop passes without a word; an out-of-range slot in settings is only an event in the wrong place.
    EXPECT_EQ(boxes, (std::vector<Box>{kBadIndex, kBadIndex, kBadIndex, kBadIndex}));
    // The errors do not stop the text: the HP statement after them is still compiled.
    EXPECT_EQ(t.type.hp, 700);
    ExpectRecord(t.Record(), ScriptEvent());
}

TEST(ScriptCompiler, RecordIndicesAreCheckedBeforeTheTextIsCompiled) {
    CompiledType t(3);
    const Box badAnimation{"アニメ番号が不正", "スクリプトエラー"};
    const Box badIndex{"インデックス番号が不正", "スクリプトエラー"};
    testsupport::MessageBoxRecorder recorder;
    const char* text = "AttackPow=9;HP=5";
    // Animation numbers end at 199, so 200 is refused for itself; an animation in range that has
    // no such record gets the other message.
    EXPECT_EQ(t.type.CompileScript(text, 200, 0), 1);
    EXPECT_EQ(t.type.CompileScript(text, 0, 3), 1);
    EXPECT_EQ(t.type.CompileScript(text, 1, 0), 1); // an animation without records
    EXPECT_EQ(t.type.CompileScript(text, 0, -1), 1);
    EXPECT_EQ(t.type.CompileScript(text, -1, 0), 1);
    EXPECT_EQ(robottest::Utf8Boxes(recorder),
              (std::vector<Box>{badAnimation, badIndex, badIndex, badIndex, badAnimation}));
    // HP=5 is in the refused text too; hp still at 0 shows that nothing of it was compiled.
    EXPECT_EQ(t.type.hp, 0);
    // Index 2 is the last of the three records. The return value is 1 here as for the refused
    // calls, so the boxes and not the result tell them apart.
    EXPECT_EQ(t.type.CompileScript(text, 0, 2), 1);
    EXPECT_EQ(t.Record(2).attackPow, 9);
    EXPECT_EQ(t.type.hp, 5); // settings keywords write the type from event texts too
    EXPECT_EQ(t.type.CompileScript(text, 199, 0), 1);
    EXPECT_EQ(recorder.boxes().size(), 6u);
}

// `check` gets the compiled type and names the fields to look at, neighbouring slots included
// where they matter. With an empty `check` the message list is what the case tests.
struct SettingsCase {
    const char* text;
    std::function<void(const RobotType&)> check;
    std::vector<Box> boxes = {};
};

// The slot limits show in pairs of cases: 20 gun parts, 2 attack arms, 30 weapon points, 10 colour
// sets of 20 entries, 5 AI weapons. A refused number gives a box, except for SubLockDist, which
// ignores 20 silently.
TEST(ScriptCompiler, SettingsKeywordsWriteTheTypeWithinTheirRanges) {
    const std::string longName(300, 'n');
    const std::string longPart(150, 'p');
    const SettingsCase cases[] = {
        {"GUNFILENAME(19,Gun.x)", [](const RobotType& t) { EXPECT_STREQ(t.gunPart[19], "Gun.x"); }},
        {"GUNFILENAME(20,Gun.x)", [](const RobotType&) {}, {BadNumber("GUNFILENAME")}},
        {"SWORDFILENAME(0,Saber Blade.x)", [](const RobotType& t) { EXPECT_STREQ(t.swordPart[0], "Saber Blade.x"); }},
        {"SWORDFILENAME(-1,Saber.x)", [](const RobotType&) {}, {BadNumber("SWORDFILENAME")}},
        {"ATTACKARMSET(1,Arm_R.x)", [](const RobotType& t) { EXPECT_STREQ(t.attackArmPart[1], "Arm_R.x"); }},
        {"ATTACKARMSET(2,Arm_R.x)", [](const RobotType&) {}, {BadNumber("ATTACKARMSET")}},
        {"WEAPONPOINT(29,Muzzle.x,UP)",
         [](const RobotType& t) {
             EXPECT_STREQ(t.weaponPointPart[29], "Muzzle.x");
             EXPECT_EQ(t.weaponPointMode[29], 2);
         }},
        {"WEAPONPOINT(0,Hip.x,DOWN)", [](const RobotType& t) { EXPECT_EQ(t.weaponPointMode[0], 1); }},
        {"WEAPONPOINT(1,Hip.x,BOTH)",
         [](const RobotType& t) {
             // UP is stored as mode 2 and DOWN as 1. BOTH is no side this keyword knows: the mode
             // is 0, the part is still stored and there is no message.
             EXPECT_STREQ(t.weaponPointPart[1], "Hip.x");
             EXPECT_EQ(t.weaponPointMode[1], 0);
         }},
        {"WEAPONPOINT(30,Muzzle.x,UP)", [](const RobotType&) {}, {BadNumber("WEAPONPOINT")}},
        {"ETCPOINT(19,Foot.x,DOWN)",
         [](const RobotType& t) {
             EXPECT_STREQ(t.etcPointPart[19], "Foot.x");
             EXPECT_EQ(t.etcPointMode[19], 1);
         }},
        {"ETCPOINT(20,Foot.x,DOWN)", [](const RobotType&) {}, {BadNumber("ETCPOINT")}},
        {"BATTERY_SETTING(19,3,Turret.x,1.5,2.5,Barrel.x,3.5,4.5,5.5)",
         [](const RobotType& t) {
             // The arguments mix parts and numbers: slot, value, turret part, two numbers, gun
             // part, three numbers. The five numbers land in turretParams in that order, indexed
             // by parameter first and slot second.
             EXPECT_EQ(t.turretUsed[19], 1);
             EXPECT_EQ(t.turretValue[19], 3);
             EXPECT_STREQ(t.turretPart[19], "Turret.x");
             EXPECT_STREQ(t.turretGunPart[19], "Barrel.x");
             const float want[5] = {1.5f, 2.5f, 3.5f, 4.5f, 5.5f};
             for (int k = 0; k < 5; ++k)
                 EXPECT_FLOAT_EQ(t.turretParams[k][19], want[k]);
         }},
        {"BATTERY_SETTING(20,3,Turret.x,1,2,Barrel.x,3,4,5)",
         [](const RobotType& t) { EXPECT_EQ(t.turretUsed[0] + t.turretUsed[19], 0); },
         {BadNumber("BATTERY_SETTING")}},
        {"HP=1200", [](const RobotType& t) { EXPECT_EQ(t.hp, 1200); }},
        {"Name=Guard Frame GX-2", [](const RobotType& t) { EXPECT_STREQ(t.name, "Guard Frame GX-2"); }},
        {"Generator=1500", [](const RobotType& t) { EXPECT_EQ(t.generator, 1500); }},
        {"Energy=800", [](const RobotType& t) { EXPECT_EQ(t.energy, 800); }},
        {"Score=250", [](const RobotType& t) { EXPECT_EQ(t.score, 250); }},
        {"RestBody=3", [](const RobotType& t) { EXPECT_EQ(t.restBody, 3); }},
        {"LockDist=120", [](const RobotType& t) { EXPECT_EQ(t.lockDist, 120); }},
        {"SubLockDist(19,77)", [](const RobotType& t) { EXPECT_EQ(t.subLockDist[19], 77); }},
        {"SubLockDist(20,77)", [](const RobotType& t) { EXPECT_EQ(t.subLockDist[19], 0); }},
        {"COLORSET(2,5,1,0.5,0.25,0)",
         [](const RobotType& t) {
             // Of the four numbers the first goes to colour[3] and the others to colour[0] to
             // colour[2], so 1, 0.5, 0.25, 0 is stored as 0.5, 0.25, 0, 1.
             const ColourSet& s = t.colourSets[2];
             EXPECT_EQ(s.used[5], 1);
             EXPECT_FLOAT_EQ(s.colour[5][0], 0.5f);
             EXPECT_FLOAT_EQ(s.colour[5][1], 0.25f);
             EXPECT_FLOAT_EQ(s.colour[5][2], 0);
             EXPECT_FLOAT_EQ(s.colour[5][3], 1);
             EXPECT_EQ(s.used[4] + t.colourSets[1].used[5], 0);
         }},
        {"COLORSET(9,19,0.5,1,1,1)",
         [](const RobotType& t) {
             // Set 9 and entry 19 are the last ones accepted. The two numbers are checked
             // separately: set 0 with entry 20 gives one box, set -1 with entry 20 gives two.
             EXPECT_EQ(t.colourSets[9].used[19], 1);
             EXPECT_FLOAT_EQ(t.colourSets[9].colour[19][3], 0.5f);
         }},
        {"COLORSET(10,0,1,0,0,0)", [](const RobotType&) {}, {BadNumber("COLORSET")}},
        {"COLORSET(0,20,1,0,0,0)",
         [](const RobotType& t) { EXPECT_EQ(t.colourSets[0].used[19], 0); },
         {BadNumber("COLORSET")}},
        {"COLORSET(-1,20,1,0,0,0)", [](const RobotType&) {}, {BadNumber("COLORSET"), BadNumber("COLORSET")}},
        {"BURNERSET(0,Backpack.x,0.3,UP)",
         [](const RobotType& t) {
             EXPECT_STREQ(t.burnerPart[0], "Backpack.x");
             EXPECT_FLOAT_EQ(t.burnerSize[0], 0.3f);
             EXPECT_EQ(t.burnerMode[0], 2);
         }},
        {"BURNERSET(19,Foot.x,0.1,DOWN)", [](const RobotType& t) { EXPECT_EQ(t.burnerMode[19], 1); }},
        {"BURNERSET(4,Leg.x,0.2,LEFT)",
         [](const RobotType& t) {
             EXPECT_EQ(t.burnerMode[4], 0);
             EXPECT_STREQ(t.burnerPart[4], "Leg.x");
         }},
        {"BURNERSET(20,Foot.x,0.1,DOWN)",
         [](const RobotType& t) { EXPECT_FLOAT_EQ(t.burnerSize[19], 0.1f); },
         {BadNumber("BURNERSET")}},
        {"Shader(9,2,0.1,0.2,0.3,0.4,0.5,0.6,0.7,0.8,0.9,1)",
         [](const RobotType& t) {
             // The set, the technique, then ten parameters from 0.1 to 1 in steps of 0.1. The
             // comparison allows for rounding, since 0.1f times 7 need not equal the parsed 0.7
             // exactly.
             EXPECT_EQ(t.colourSets[9].technique, 2);
             for (int k = 0; k < 10; ++k)
                 EXPECT_FLOAT_EQ(t.colourSets[9].shaderParams[k], 0.1f * float(k + 1));
         }},
        {"Shader(10,2,0,0,0,0,0,0,0,0,0,0)", [](const RobotType&) {}, {BadNumber("COLORSET")}},
        {"AISetting(3,55.5)",
         [](const RobotType& t) {
             EXPECT_EQ(t.aiKind, 3);
             EXPECT_FLOAT_EQ(t.aiValue, 55.5f);
         }},
        {"AIWeaponSetting(4,5,60,40,100)",
         [](const RobotType& t) {
             EXPECT_FLOAT_EQ(t.aiWeaponMin[4], 5);
             EXPECT_FLOAT_EQ(t.aiWeaponMax[4], 60);
             EXPECT_EQ(t.aiWeaponPercent[4], 40);
             EXPECT_EQ(t.aiWeaponEnergy[4], 100);
         }},
        {"AIWeaponSetting(5,5,60,40,100)", [](const RobotType&) {}, {BadNumber("AIWeaponSetting")}},
        {"LoadXFile(20,spear.x,1)", [](const RobotType&) {}, {BadNumber("LoadXFile")}},
    };
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(c.text);
        CompiledType t;
        // Each statement is followed by another, which must still be read.
        EXPECT_EQ(t.Compile(std::string(c.text) + "\r\n@98=42", -1), c.boxes);
        EXPECT_FLOAT_EQ(t.type.reader.variables[98], 42);
        c.check(t.type);
    }
    CompiledType t;
    // Text that is too long is cut without a message: 300 characters give 255 and 150 give 99. The
    // conversions to std::string below rely on the terminator being kept.
    EXPECT_TRUE(t.Compile("Name=" + longName + "\r\nGUNFILENAME(0," + longPart + ")", -1).empty());
    EXPECT_EQ(std::string(t.type.name), longName.substr(0, 255));
    EXPECT_EQ(std::string(t.type.gunPart[0]), longPart.substr(0, 99));
    EXPECT_TRUE(
        t.Compile("Name=" + longName.substr(0, 255) + "\r\nGUNFILENAME(0," + longPart.substr(0, 99) + ")", -1).empty());
    EXPECT_EQ(std::string(t.type.name), longName.substr(0, 255));
    EXPECT_EQ(std::string(t.type.gunPart[0]), longPart.substr(0, 99));
}

TEST(ScriptCompiler, LoadXFileLoadsAMeshFromTheTypesFolder) {
    testsupport::TempDir dir;
    datagen::XMesh spear;
    // Position, normal and texture coordinates of each corner: one triangle in the plane z = 0,
    // reaching to x = 1 and y = 1.
    spear.vertices = {{0, 0, 0, 0, 0, -1, 0, 0}, {1, 0, 0, 0, 0, -1, 1, 0}, {0, 1, 0, 0, 0, -1, 0, 1}};
    spear.triangles = {0, 1, 2};
    spear.faceMaterials = {0};
    spear.materials = {{1, 1, 1, 1, 8, {0, 0, 0}, {0, 0, 0}, ""}};
    std::vector<uint8_t> bytes = datagen::XBinary(spear);
    // Scrambled in place with the key for data files; LoadXFile reads the mesh from this form and
    // not from plain .x data.
    ScrambleBytes(bytes.data(), bytes.size(), kDataFileKey);
    testsupport::WriteFile(dir / "spear.x", std::string(bytes.begin(), bytes.end()));
    CompiledType t;
    // File names in the script are looked up in this folder, so it must be set before the text is
    // compiled.
    t.type.folderPath = dir.path();
    // A file that is not there gives no message: slot 0 takes the value 3 and its mesh stays
    // empty.
    EXPECT_TRUE(t.Compile("LoadXFile(19,spear.x,7)\r\nLoadXFile(0,missing.x,3)", -1).empty());
    const Mesh& mesh = t.type.extraMeshes[19];
    EXPECT_EQ(mesh.faceCount, 1u);
    ASSERT_NE(mesh.collisionTriangles, nullptr);
    EXPECT_FLOAT_EQ(mesh.boxMax.x, 1);
    EXPECT_EQ(t.type.extraMeshValue[19], 7);
    EXPECT_EQ(t.type.extraMeshes[0].faceCount, 0u);
    EXPECT_EQ(t.type.extraMeshValue[0], 3);
    // Loading the slot again replaces the mesh.
    EXPECT_TRUE(t.Compile("LoadXFile(19,spear.x,8)", -1).empty());
    EXPECT_EQ(t.type.extraMeshes[19].faceCount, 1u);
    EXPECT_EQ(t.type.extraMeshValue[19], 8);
}
