// The robot script compiler: settings texts write the robot type, event texts one compiled event record. Every
// statement is a keyword found by prefix in a fixed order, followed by its arguments in one of two forms.
#include "client/engine/files/data_path.h"
#include "client/engine/files/scramble.h"
#include "client/engine/render/graphics_manager.h"
#include "client/robots/script/robot_script_texts.h"
#include "client/robots/robot_type.h"
#include "client/robots/script/script_event.h"
#include "platform/os/message_box.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <span>
#include <string>
#include <string_view>

namespace {

// Compiles script text by running it: ScriptCompiler::Run walks the type's reader over the text,
// finds a keyword in kKeywords and calls its handler, which reads arguments from the same cursor
// and writes them at once. Settings handlers write the RobotType; event handlers write the
// ScriptEvent that CompileScript picked, or show a message when there is none. Because the cursor
// is shared, a handler has to read its whole argument list before it may return. Script variables
// live in the reader and so carry over from one text to the next.
constexpr int kAttackArmParts = 2;
constexpr int kNameSize = kRobotNameSize;

// Form A: the statement ends with its last argument. Form B: a closing character follows it.
enum class Form { kA, kB };

void Message(const char* text, const char* caption) {
    plat::os::ShowMessageBox(text, caption);
}

// "番号が不正" under the caption "スクリプトエラー <keyword>".
void BadNumber(const char* keyword) {
    const std::string caption = std::string(robottexts::kScriptError) + " " + keyword;
    Message(robottexts::kBadNumber, caption.c_str());
}

// Valid indices run from 0 to count - 1, so a negative number from a script fails as well.
bool InRange(int32_t i, int32_t count) {
    return i >= 0 && i < count;
}

// A name cut to what its field holds.
void CopyName(char* out, size_t size, const char* name) {
    // Room is kept for the terminator: a name of 120 bytes in a field of 100 keeps its first 99.
    // The size has to be at least 1.
    const size_t n = std::min(std::strlen(name), size - 1);
    std::memcpy(out, name, n);
    out[n] = '\0';
}

// Body half of a point: 2 "UP", 1 "DOWN", 0 for any other word.
uint8_t PointMode(const char* word) {
    // The words have to match exactly, capitals included.
    return std::strcmp(word, "UP") == 0 ? 2 : std::strcmp(word, "DOWN") == 0 ? 1 : 0;
}

class ScriptCompiler {
public:
    // A null record means settings are being compiled. The reader is held by reference, so cursor
    // and variables are the type's own.
    ScriptCompiler(RobotType& type, ScriptEvent* record) : type_(type), r_(type.reader), record_(record) {}

    void Run();

private:
    struct Keyword {
        std::string_view text;
        // Tells Run whether one closing character is to be skipped after the handler.
        Form form;
        int opening; // characters skipped after the keyword and its blanks
        void (ScriptCompiler::*handle)();
    };
    static const Keyword kKeywords[];

    // A null cursor counts as the end, so Run does nothing with a null text.
    bool AtEnd() const { return !r_.cursor || *r_.cursor == '\0'; }
    void Skip(int n) {
        // Stops at the terminator, so a statement cut off by the end of the text cannot carry the
        // cursor past it.
        for (int i = 0; i < n && !AtEnd(); ++i)
            ++r_.cursor;
    }
    const Keyword* Match() const;
    void Assign();

    int32_t Int() { return r_.ReadInt(); }
    float Float() { return r_.ReadFloat(); }
    // Names and value words read as one token, blanks inside kept.
    const char* Word() { return r_.ReadString(std::span<char, kScriptStringBytes>(word_, kScriptStringBytes)); }
    // The record this statement writes, or null (with a message) while settings are compiled.
    ScriptEvent* Event() {
        if (!record_)
            Message(robottexts::kBadIndex, robottexts::kScriptError);
        return record_;
    }
    void Procedure(const char* keyword, int argCount);

    // Event statements.
    void AnimeLoop();
    void Move();
    void Force();
    void AttackPow();
    void AttackForce();
    void AttackDownF();
    void AttackDelay();
    void AttackFlag();
    void LockArmTarget2();
    void LockArm1Target();
    void LockArm2Target();
    void LockBodyDownTarget();
    void LockBodyUpTarget();
    void SwordEnable();
    void LaserReflect();
    void SwordCancel();
    void ShildGuard();
    void ShotTurnAng();
    void SubLRKey();
    void AddExGauge();
    void AddEnergy();
    void GoScriptIndex();
    void VfMulti();
    void GvEnable();
    void BoostDashMode();
    void CamEffect();
    void Snd();
    void Voice();
    void Attack2();
    void Attack();
    // The count may not be above 10, the size of the argument array in Procedure.
    void RunProc2() { Procedure("RunProc2", 10); }
    void RunProc() { Procedure("RunProc", 1); }
    void WeaponAttack2() { Procedure("WeaponAttack2", 10); }
    void WeaponAttack() { Procedure("WeaponAttack", 2); }
    void ChangeWeapon();
    void Burner2();
    void Burner();
    // Settings statements.
    void GunFileName();
    void SwordFileName();
    void AttackArmSet();
    void WeaponPoint();
    void EtcPoint();
    void BatterySetting();
    void Hp();
    void Name();
    void Generator();
    void Energy();
    void Score();
    void RestBody();
    void LockDist();
    void SubLockDist();
    void ColourSet();
    void BurnerSet();
    void Shader();
    void AiSetting();
    void AiWeaponSetting();
    void LoadXFile();

    RobotType& type_;
    ScriptReader& r_;
    ScriptEvent* record_;
    // One buffer for all words of a statement: a second Word call overwrites the first, so
    // handlers that need two words copy the earlier one.
    char word_[kScriptStringBytes] = {};
};

// Compared in this order, each over its own length: a keyword that begins another comes after it.
const ScriptCompiler::Keyword ScriptCompiler::kKeywords[] = {
    {"AnimeLoop", Form::kA, 1, &ScriptCompiler::AnimeLoop},
    {"Move", Form::kB, 2, &ScriptCompiler::Move},
    {"Force", Form::kB, 2, &ScriptCompiler::Force},
    {"AttackPow", Form::kA, 1, &ScriptCompiler::AttackPow},
    {"AttackForce", Form::kA, 1, &ScriptCompiler::AttackForce},
    {"AttackDownF", Form::kA, 1, &ScriptCompiler::AttackDownF},
    {"AttackDelay", Form::kB, 1, &ScriptCompiler::AttackDelay},
    {"AttackFlag", Form::kA, 1, &ScriptCompiler::AttackFlag},
    {"LockArmTarget2", Form::kA, 1, &ScriptCompiler::LockArmTarget2},
    {"LockArm1Target", Form::kB, 1, &ScriptCompiler::LockArm1Target},
    {"LockArm2Target", Form::kB, 1, &ScriptCompiler::LockArm2Target},
    {"LockBodyDownTarget", Form::kB, 1, &ScriptCompiler::LockBodyDownTarget},
    {"LockBodyUpTarget", Form::kB, 1, &ScriptCompiler::LockBodyUpTarget},
    {"SwordEnable", Form::kA, 1, &ScriptCompiler::SwordEnable},
    {"LaserReflect", Form::kA, 1, &ScriptCompiler::LaserReflect},
    {"SwordCancel", Form::kA, 1, &ScriptCompiler::SwordCancel},
    {"ShildGuard", Form::kA, 1, &ScriptCompiler::ShildGuard},
    {"ShotTurnAng", Form::kA, 1, &ScriptCompiler::ShotTurnAng},
    {"Sub_LRKey", Form::kA, 1, &ScriptCompiler::SubLRKey},
    {"AddExGauge", Form::kA, 1, &ScriptCompiler::AddExGauge},
    {"AddEnergy", Form::kA, 1, &ScriptCompiler::AddEnergy},
    {"GoScriptIndex", Form::kA, 1, &ScriptCompiler::GoScriptIndex},
    {"vF_Multi", Form::kA, 1, &ScriptCompiler::VfMulti},
    {"GvEnable", Form::kA, 1, &ScriptCompiler::GvEnable},
    {"BoostDashMode", Form::kA, 1, &ScriptCompiler::BoostDashMode},
    {"CamEffect", Form::kA, 1, &ScriptCompiler::CamEffect},
    {"Snd", Form::kB, 1, &ScriptCompiler::Snd},
    {"Voice", Form::kB, 1, &ScriptCompiler::Voice},
    {"GUNFILENAME", Form::kB, 1, &ScriptCompiler::GunFileName},
    {"SWORDFILENAME", Form::kB, 1, &ScriptCompiler::SwordFileName},
    {"ATTACKARMSET", Form::kB, 1, &ScriptCompiler::AttackArmSet},
    {"ATTACK2", Form::kB, 1, &ScriptCompiler::Attack2},
    {"ATTACK", Form::kB, 1, &ScriptCompiler::Attack},
    {"WEAPONPOINT", Form::kB, 1, &ScriptCompiler::WeaponPoint},
    {"ETCPOINT", Form::kB, 1, &ScriptCompiler::EtcPoint},
    {"BATTERY_SETTING", Form::kB, 1, &ScriptCompiler::BatterySetting},
    {"RunProc2", Form::kB, 1, &ScriptCompiler::RunProc2},
    {"RunProc", Form::kB, 1, &ScriptCompiler::RunProc},
    {"WeaponAttack2", Form::kB, 1, &ScriptCompiler::WeaponAttack2},
    {"WeaponAttack", Form::kB, 1, &ScriptCompiler::WeaponAttack},
    {"ChangeWeapon", Form::kB, 1, &ScriptCompiler::ChangeWeapon},
    {"HP", Form::kA, 1, &ScriptCompiler::Hp},
    {"Name", Form::kA, 1, &ScriptCompiler::Name},
    {"Generator", Form::kA, 1, &ScriptCompiler::Generator},
    {"Energy", Form::kA, 1, &ScriptCompiler::Energy},
    {"Score", Form::kA, 1, &ScriptCompiler::Score},
    {"RestBody", Form::kA, 1, &ScriptCompiler::RestBody},
    {"LockDist", Form::kA, 1, &ScriptCompiler::LockDist},
    {"SubLockDist", Form::kB, 1, &ScriptCompiler::SubLockDist},
    {"COLORSET", Form::kB, 1, &ScriptCompiler::ColourSet},
    {"BURNERSET", Form::kB, 1, &ScriptCompiler::BurnerSet},
    {"BURNER2", Form::kB, 1, &ScriptCompiler::Burner2},
    {"BURNER", Form::kB, 1, &ScriptCompiler::Burner},
    {"Shader", Form::kB, 1, &ScriptCompiler::Shader},
    {"AISetting", Form::kB, 1, &ScriptCompiler::AiSetting},
    {"AIWeaponSetting", Form::kB, 1, &ScriptCompiler::AiWeaponSetting},
    {"LoadXFile", Form::kB, 1, &ScriptCompiler::LoadXFile},
};
const ScriptCompiler::Keyword* ScriptCompiler::Match() const {
    // Adding or removing a keyword means changing this count too.
    static_assert(std::size(kKeywords) == 57);
    for (const Keyword& k : kKeywords) {
        // Only the keyword's own length is compared, so the first entry that fits wins: "ATTACK2"
        // has to be listed before "ATTACK", which would otherwise take it and leave the 2 for the
        // arguments. The cursor is not null here, since Run has tested it.
        if (*r_.cursor == k.text[0] && std::strncmp(r_.cursor, k.text.data(), k.text.size()) == 0)
            return &k;
    }
    return nullptr;
}

// "@n = value": the variable stays set for every later text of the type.
void ScriptCompiler::Assign() {
    // For "@3 = 1.5" this passes the @, reads 3, passes blanks and the equals sign, reads 1.5 and
    // sets variables[3].
    Skip(1);
    const int32_t n = Int();
    r_.SkipBlanks();
    Skip(1);
    const float value = Float();
    // Checked after the value is read, so a bad number costs a message and compiling goes on
    // behind the statement.
    if (!InRange(n, kScriptVariableCount)) {
        Message(robottexts::kBadVariable, robottexts::kScriptError);
        return;
    }
    r_.variables[n] = value;
}

void ScriptCompiler::Run() {
    while (!AtEnd()) {
        const char c = *r_.cursor;
        // Semicolons are passed over like blanks; a statement's end is found by its handler, not
        // by them.
        if (c == ' ' || c == '\t' || c == ';') {
            Skip(1);
        } else if (c == '\r' && r_.cursor[1] == '\n') {
            Skip(2);
        } else if (c == '\'') {
            // An apostrophe at the start of a statement makes the rest of the line a comment.
            r_.NextLine();
        } else if (c == '@') {
            Assign();
        } else if (const Keyword* k = Match()) {
            // For HP the cursor passes 2 characters, any blanks and 1 more, and the handler reads
            // the number there. Move passes 4, the blanks and 2, and after its three numbers one
            // closing character.
            Skip(int(k->text.size()));
            r_.SkipBlanks();
            Skip(k->opening);
            (this->*k->handle)();
            // Done even when the handler rejected its arguments, which is why handlers read them
            // before testing them.
            if (k->form == Form::kB) {
                r_.SkipBlanks();
                Skip(1);
            }
        } else {
            // An unknown word ends the text, as its length and arguments cannot be told;
            // statements before it keep their effect.
            Message(robottexts::kUnknownScript, "");
            return;
        }
    }
}

// --- event statements ---

void ScriptCompiler::AnimeLoop() {
    // Met in settings it is passed over without a word.
    const int32_t n = Int();
    if (record_)
        record_->animeLoop = n;
}

void ScriptCompiler::Move() {
    // Initialisers in one declaration run left to right, so x, y and z take the numbers in script
    // order. As arguments of one function call their order would not be fixed.
    const float x = Float(), y = Float(), z = Float();
    if (ScriptEvent* e = Event()) {
        e->move[0] = x;
        e->move[1] = y;
        e->move[2] = z;
    }
}

void ScriptCompiler::Force() {
    const float x = Float(), y = Float(), z = Float();
    if (ScriptEvent* e = Event()) {
        e->force[0] = x;
        e->force[1] = y;
        e->force[2] = z;
    }
}

void ScriptCompiler::AttackPow() {
    // Read before Event is asked, so the cursor moves past the number even when there is no record
    // to write.
    const int32_t n = Int();
    if (ScriptEvent* e = Event())
        e->attackPow = n;
}

void ScriptCompiler::AttackForce() {
    const float f = Float();
    if (ScriptEvent* e = Event())
        e->attackForce = f;
}

void ScriptCompiler::AttackDownF() {
    const int32_t n = Int();
    if (ScriptEvent* e = Event())
        e->attackDownF = n;
}

void ScriptCompiler::AttackDelay() {
    // Slot first, then the value for it.
    const int32_t i = Int(), n = Int();
    ScriptEvent* e = Event();
    // A slot out of range is dropped without a message, unlike the slots of Procedure.
    if (e && InRange(i, kAttackDelaySlots))
        e->attackDelay[i] = n;
}

void ScriptCompiler::AttackFlag() {
    const int32_t n = Int();
    if (ScriptEvent* e = Event())
        e->attackFlag = n;
}

// Writes the same flag as LockArm2Target but leaves the limits alone, so the later of the two
// statements decides the flag.
void ScriptCompiler::LockArmTarget2() {
    const int32_t n = Int();
    if (ScriptEvent* e = Event())
        e->lockArm2 = uint8_t(n);
}

void ScriptCompiler::LockArm1Target() {
    // Naming the statement switches the lock on; the two numbers become its limits in the order
    // written. The other three lock statements with limits work alike.
    const float a = Float(), b = Float();
    if (ScriptEvent* e = Event()) {
        e->lockArm1 = 1;
        e->arm1Limits[0] = a;
        e->arm1Limits[1] = b;
    }
}

void ScriptCompiler::LockArm2Target() {
    const float a = Float(), b = Float();
    if (ScriptEvent* e = Event()) {
        e->lockArm2 = 1;
        e->arm2Limits[0] = a;
        e->arm2Limits[1] = b;
    }
}

// Switches on the lower body's lock; the upper body has its own flag and limits.
void ScriptCompiler::LockBodyDownTarget() {
    const float a = Float(), b = Float();
    if (ScriptEvent* e = Event()) {
        e->lockBodyDown = 1;
        e->bodyDownLimits[0] = a;
        e->bodyDownLimits[1] = b;
    }
}

void ScriptCompiler::LockBodyUpTarget() {
    const float a = Float(), b = Float();
    if (ScriptEvent* e = Event()) {
        e->lockBodyUp = 1;
        e->bodyUpLimits[0] = a;
        e->bodyUpLimits[1] = b;
    }
}

void ScriptCompiler::SwordEnable() {
    const int32_t n = Int();
    // Keeps the low 8 bits, so 256 would be stored as 0.
    if (ScriptEvent* e = Event())
        e->swordEnable = uint8_t(n);
}

void ScriptCompiler::LaserReflect() {
    const int32_t n = Int();
    if (ScriptEvent* e = Event())
        e->laserReflect = uint8_t(n);
}

void ScriptCompiler::SwordCancel() {
    const int32_t n = Int();
    // Held in 16 bits: values outside -32768 to 32767 wrap, 40000 becoming -25536.
    if (ScriptEvent* e = Event())
        e->swordCancel = int16_t(n);
}

void ScriptCompiler::ShildGuard() {
    const int32_t n = Int();
    // The keyword's spelling is what scripts have to use; the field is spelled differently.
    if (ScriptEvent* e = Event())
        e->shieldGuard = uint8_t(n);
}

void ScriptCompiler::ShotTurnAng() {
    const float f = Float();
    if (ScriptEvent* e = Event())
        e->shotTurnAng = f;
}

void ScriptCompiler::SubLRKey() {
    const float f = Float();
    if (ScriptEvent* e = Event())
        e->subLRKey = f;
}

// Robot::UpdateAlive adds this at every update while the record is the state of channel 1, so a
// negative number drains the gauge.
void ScriptCompiler::AddExGauge() {
    const int32_t n = Int();
    if (ScriptEvent* e = Event())
        e->addExGauge = int16_t(n);
}

// Applied like the gauge value, once per update from channel 1, and so a rate rather than a single
// gift.
void ScriptCompiler::AddEnergy() {
    const int32_t n = Int();
    if (ScriptEvent* e = Event())
        e->addEnergy = int16_t(n);
}

void ScriptCompiler::GoScriptIndex() {
    const int32_t n = Int();
    // Stored without a range check; the number of records is not consulted here.
    if (ScriptEvent* e = Event())
        e->goScriptIndex = int16_t(n);
}

void ScriptCompiler::VfMulti() {
    const float f = Float();
    if (ScriptEvent* e = Event())
        e->vfMulti = f;
}

void ScriptCompiler::GvEnable() {
    const int32_t n = Int();
    if (ScriptEvent* e = Event())
        e->gvEnable = uint8_t(n);
}

void ScriptCompiler::BoostDashMode() {
    const int32_t n = Int();
    if (ScriptEvent* e = Event())
        e->boostDashMode = uint8_t(n);
}

void ScriptCompiler::CamEffect() {
    const int32_t n = Int();
    if (ScriptEvent* e = Event())
        e->camEffect = uint8_t(n);
}

void ScriptCompiler::Snd() {
    const int32_t n = Int();
    // The last word read, so it can stay in the shared buffer without a copy.
    const char* layer = Word();
    ScriptEvent* e = Event();
    if (!e)
        return;
    // BOTH writes the two fields, UP or DOWN one of them; another word writes neither and shows no
    // message.
    const bool both = std::strcmp(layer, "BOTH") == 0;
    if (both || std::strcmp(layer, "UP") == 0)
        e->sndUp = n;
    if (both || std::strcmp(layer, "DOWN") == 0)
        e->sndDown = n;
}

void ScriptCompiler::Voice() {
    // The position in this list is the number stored, Attack 0 to Wake 6, so the order is part of
    // the record's meaning.
    static const char* const kKinds[] = {"Attack", "S_Attack", "Damage", "Die", "Destroy", "Rebirth", "Wake"};
    // Copied, because reading the layer word reuses the same buffer.
    const std::string kind = Word();
    const char* layer = Word();
    ScriptEvent* e = Event();
    if (!e)
        return;
    // A word not in the list leaves voiceKind as it was.
    for (size_t k = 0; k < std::size(kKinds); ++k) {
        if (kind == kKinds[k])
            e->voiceKind = uint8_t(k);
    }
    // These numbers (UP 1, DOWN 0, BOTH 2) differ from those of PointMode, so the two cannot be
    // exchanged.
    if (std::strcmp(layer, "UP") == 0)
        e->voiceLayer = 1;
    else if (std::strcmp(layer, "DOWN") == 0)
        e->voiceLayer = 0;
    else if (std::strcmp(layer, "BOTH") == 0)
        e->voiceLayer = 2;
}

// Writes the fields of AttackPow, AttackDownF and AttackForce in one statement, plus a second
// force; whichever statement comes later wins.
void ScriptCompiler::Attack2() {
    const int32_t pow = Int(), down = Int();
    const float f = Float(), f2 = Float();
    if (ScriptEvent* e = Event()) {
        e->attackPow = pow;
        e->attackDownF = down;
        e->attackForce = f;
        e->attackForce2 = f2;
    }
}

// The form without a second force: attackForce2 keeps what the record already had.
void ScriptCompiler::Attack() {
    const int32_t pow = Int(), down = Int();
    const float f = Float();
    if (ScriptEvent* e = Event()) {
        e->attackPow = pow;
        e->attackDownF = down;
        e->attackForce = f;
    }
}

// RunProc2, RunProc, WeaponAttack2 and WeaponAttack: slot, procedure, argCount arguments, layer word.
void ScriptCompiler::Procedure(const char* keyword, int argCount) {
    const int32_t slot = Int(), proc = Int();
    // Zeroed and sized for the longest form; RunProc fills 1 of them and WeaponAttack 2.
    int32_t args[10] = {};
    for (int i = 0; i < argCount; ++i)
        args[i] = Int();
    const char* layer = Word();
    ScriptEvent* e = Event();
    if (!e)
        return;
    // Tested after the layer word is read, so a bad slot does not disturb the next statement.
    if (!InRange(slot, kEventProcSlots)) {
        BadNumber(keyword);
        return;
    }
    // With slot 2, procedure 7 and UP, procUp[2] becomes 7 and procDown[2] stays as it was.
    const bool both = std::strcmp(layer, "BOTH") == 0;
    if (both || std::strcmp(layer, "UP") == 0)
        e->procUp[slot] = proc;
    if (both || std::strcmp(layer, "DOWN") == 0)
        e->procDown[slot] = proc;
    // A slot has one set of arguments for both layers, so a second statement on the same slot
    // overwrites the arguments of the first. Words past argCount keep their values.
    for (int i = 0; i < argCount; ++i)
        e->procArgs[slot].words[i] = args[i];
}

// A short way to put procedure 52 or 51 in upper slot 0. A procedure statement for that slot and
// layer writes the same field, so the later one stands; the slot's arguments are not touched.
void ScriptCompiler::ChangeWeapon() {
    constexpr int32_t kToSword = 52, kToGun = 51;
    const char* mode = Word();
    ScriptEvent* e = Event();
    if (!e)
        return;
    if (std::strcmp(mode, "SWORD") == 0)
        e->procUp[0] = kToSword;
    else if (std::strcmp(mode, "GUN") == 0)
        e->procUp[0] = kToGun;
}

void ScriptCompiler::Burner2() {
    const int32_t i = Int();
    const char* layer = Word();
    ScriptEvent* e = Event();
    if (!e)
        return;
    if (!InRange(i, kEventBurners)) {
        BadNumber("BURNER2");
        return;
    }
    // UP gives 3, DOWN 2 and other words 1, the value the plain BURNER statement stores.
    e->burner[i] = std::strcmp(layer, "UP") == 0 ? 3 : std::strcmp(layer, "DOWN") == 0 ? 2 : 1;
}

void ScriptCompiler::Burner() {
    const int32_t i = Int();
    ScriptEvent* e = Event();
    if (!e)
        return;
    if (!InRange(i, kEventBurners)) {
        BadNumber("BURNER");
        return;
    }
    // No layer word is read here, so the closing character has to follow the number.
    e->burner[i] = 1;
}

// --- settings statements ---

void ScriptCompiler::GunFileName() {
    // From here on handlers write the type directly and do not ask for a record, so they act the
    // same whichever kind of text they stand in.
    const int32_t i = Int();
    const char* name = Word();
    if (!InRange(i, kPartNames))
        return BadNumber("GUNFILENAME");
    CopyName(type_.gunPart[i], kPartNameSize, name);
}

void ScriptCompiler::SwordFileName() {
    const int32_t i = Int();
    const char* name = Word();
    // On a bad index the name already read is simply dropped and the old entry stays.
    if (!InRange(i, kPartNames))
        return BadNumber("SWORDFILENAME");
    CopyName(type_.swordPart[i], kPartNameSize, name);
}

void ScriptCompiler::AttackArmSet() {
    const int32_t i = Int();
    const char* name = Word();
    // Two entries, so the index is 0 or 1.
    if (!InRange(i, kAttackArmParts))
        return BadNumber("ATTACKARMSET");
    CopyName(type_.attackArmPart[i], kPartNameSize, name);
}

void ScriptCompiler::WeaponPoint() {
    const int32_t i = Int();
    // The name is copied before the layer word takes over the buffer.
    const std::string name = Word();
    const char* layer = Word();
    if (!InRange(i, kWeaponPoints))
        return BadNumber("WEAPONPOINT");
    CopyName(type_.weaponPointPart[i], kPartNameSize, name.c_str());
    type_.weaponPointMode[i] = PointMode(layer);
}

void ScriptCompiler::EtcPoint() {
    const int32_t i = Int();
    const std::string name = Word();
    const char* layer = Word();
    if (!InRange(i, kEtcPoints))
        return BadNumber("ETCPOINT");
    CopyName(type_.etcPointPart[i], kPartNameSize, name.c_str());
    // A word other than UP or DOWN stores 0, the same value Reset and Release leave in an entry.
    type_.etcPointMode[i] = PointMode(layer);
}

void ScriptCompiler::BatterySetting() {
    // The order in the script is index, value, turret part, two numbers, gun part, three numbers;
    // both part names are copied because the buffer is reused between them.
    const int32_t i = Int(), v = Int();
    const std::string turret = Word();
    const float p0 = Float(), p1 = Float();
    const std::string gun = Word();
    const float p2 = Float(), p3 = Float(), p4 = Float();
    if (!InRange(i, kTurrets))
        return BadNumber("BATTERY_SETTING");
    // Marks the entry as filled; Reset and Release clear this mark but leave the names and
    // parameters behind it.
    type_.turretUsed[i] = 1;
    type_.turretValue[i] = uint8_t(v);
    CopyName(type_.turretPart[i], kPartNameSize, turret.c_str());
    CopyName(type_.turretGunPart[i], kPartNameSize, gun.c_str());
    const float params[kTurretParams] = {p0, p1, p2, p3, p4};
    // The parameter is the first index and the turret the second: the third number of turret 4
    // goes to turretParams[2][4].
    for (int k = 0; k < kTurretParams; ++k)
        type_.turretParams[k][i] = params[k];
}

void ScriptCompiler::Hp() {
    type_.hp = Int();
}

void ScriptCompiler::Name() {
    // Keeps at most 255 bytes and the terminator.
    CopyName(type_.name, kNameSize, Word());
}

void ScriptCompiler::Generator() {
    // Replaces the 1000 that Reset set; a script without this statement keeps that default.
    type_.generator = Int();
}

void ScriptCompiler::Energy() {
    type_.energy = Int();
}

void ScriptCompiler::Score() {
    type_.score = Int();
}

void ScriptCompiler::RestBody() {
    type_.restBody = Int();
}

void ScriptCompiler::LockDist() {
    // Replaces the default of 80.
    type_.lockDist = Int();
}

void ScriptCompiler::SubLockDist() {
    const int32_t i = Int(), n = Int();
    // An index outside 0 to 19 is dropped without a message.
    if (InRange(i, kSubLockDists))
        type_.subLockDist[i] = n;
}

// The script gives alpha first, while the table stores it last: 1, 0.2, 0.4, 0.6 is kept as 0.2,
// 0.4, 0.6, 1. The method's name hides the struct of the same name, hence the leading colons where
// the set is fetched.
void ScriptCompiler::ColourSet() {
    const int32_t s = Int(), entry = Int();
    const float a = Float(), red = Float(), green = Float(), blue = Float();
    // Both numbers are tested before returning, so two bad ones show two messages.
    const bool setOk = InRange(s, kColourSets), entryOk = InRange(entry, kColourSetEntries);
    if (!setOk)
        BadNumber("COLORSET");
    if (!entryOk)
        BadNumber("COLORSET");
    if (!setOk || !entryOk)
        return;
    ::ColourSet& set = type_.colourSets[s];
    set.colour[entry][0] = red;
    set.colour[entry][1] = green;
    set.colour[entry][2] = blue;
    set.colour[entry][3] = a;
    // Tells an entry given by the script from the white default.
    set.used[entry] = 1;
}

void ScriptCompiler::BurnerSet() {
    const int32_t i = Int();
    // Copied, since the layer word is read after the size and reuses the buffer.
    const std::string name = Word();
    const float size = Float();
    const char* layer = Word();
    if (!InRange(i, kBurnerPoints))
        return BadNumber("BURNERSET");
    CopyName(type_.burnerPart[i], kPartNameSize, name.c_str());
    type_.burnerSize[i] = size;
    type_.burnerMode[i] = PointMode(layer);
}

void ScriptCompiler::Shader() {
    const int32_t s = Int(), technique = Int();
    float params[kShaderParams];
    // Ten numbers are read whatever the technique, so a statement has to list them all; they go to
    // a local first so that a bad set number changes nothing.
    for (float& p : params)
        p = Float();
    if (!InRange(s, kColourSets))
        return BadNumber("COLORSET");
    ::ColourSet& set = type_.colourSets[s];
    set.technique = uint8_t(technique);
    std::memcpy(set.shaderParams, params, sizeof params);
}

void ScriptCompiler::AiSetting() {
    const int32_t kind = Int();
    const float value = Float();
    // The kind is cut to 16 bits; the value replaces the default of 40.
    type_.aiKind = int16_t(kind);
    type_.aiValue = value;
}

void ScriptCompiler::AiWeaponSetting() {
    const int32_t i = Int();
    const float min = Float(), max = Float();
    const int32_t percent = Int(), energy = Int();
    if (!InRange(i, kAiWeaponSlots))
        return BadNumber("AIWeaponSetting");
    type_.aiWeaponMin[i] = min;
    type_.aiWeaponMax[i] = max;
    // The percentage keeps 8 bits and the energy 16, so larger script numbers wrap.
    type_.aiWeaponPercent[i] = uint8_t(percent);
    type_.aiWeaponEnergy[i] = int16_t(energy);
}

void ScriptCompiler::LoadXFile() {
    const int32_t i = Int();
    // Copied out of the shared buffer, as the path is built only after the last argument is read.
    const std::string name = Word();
    const int32_t v = Int();
    if (!InRange(i, kExtraMeshes))
        return BadNumber("LoadXFile");
    Mesh& mesh = type_.extraMeshes[i];
    // A second load into the slot replaces the mesh instead of leaking it.
    mesh.Release();
    // The folder that LoadFiles stored before the first script ran; it serves both for the mesh
    // path and for the mesh's loader.
    const char* folder = type_.folderPath.c_str();
    const std::string path = JoinDataPath(folder, name);
    // When the mesh cannot be loaded the slot stays released, but its value is still stored below.
    if (mesh.LoadScrambledX(path.c_str(), kDataFileKey, &GetGraphicsManager().textureManager, folder)) {
        mesh.ComputeBounds();
        mesh.BuildCollisionTriangles();
    }
    type_.extraMeshValue[i] = uint8_t(v);
}

} // namespace

int32_t RobotType::CompileScript(const char* text, int32_t animation, int32_t eventIndex) {
    ScriptEvent* record = nullptr;
    // Settings need both numbers negative. With one of them valid both must be: (3, -1) fails on
    // the event index and (-1, 2) on the animation.
    if (animation >= 0 || eventIndex >= 0) {
        // Has to pass before the next test, which uses the animation as an index.
        if (!InRange(animation, kRobotAnimations)) {
            Message(robottexts::kBadAnimation, robottexts::kScriptError);
            return 1;
        }
        // The count includes the end record. The loader sets list and count before compiling, so
        // its indices pass here.
        if (!InRange(eventIndex, eventCount[animation]) || !events[animation]) {
            Message(robottexts::kBadEventIndex, robottexts::kScriptError);
            return 1;
        }
        record = &events[animation][eventIndex];
    }
    // The reader only reads through its cursor.
    reader.cursor = const_cast<char*>(text);
    ScriptCompiler(*this, record).Run();
    // The text belongs to the caller and may be freed after the return, so no pointer into it is
    // kept.
    reader.cursor = nullptr;
    return 1;
}
