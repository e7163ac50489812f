// Three sample pilots: Aoi with the fixed file names (face, numbered and event voices, texts), Kaede with a
// pilot script (pictures, voices, two cut-in tables) and Ren with nothing but a face. Faces are drawn per pixel,
// voices are synthesised buzzes with a pitch contour of their own for every pilot and line.
#include "platform/audio/ogg_vorbis.h"
#include "platform/os/text.h"
#include "tools/datagen/data_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kFaceWidth = 200;
constexpr int kFaceHeight = 150;
constexpr int kVoiceRate = 22050;
constexpr float kVoiceQuality = 0.0f;

// ---- faces ----

enum class Expression { kCalm, kSmile, kAngry, kSurprised };

struct FaceLook {
    // Also colours the clothes, darkened to 0.45.
    uint32_t background; // top of the backdrop gradient, 0xRRGGBB
    uint32_t hair;
    uint32_t eyes;
    bool longHair;
};

struct Rgba {
    uint8_t r, g, b, a;
};

Rgba FromRgb(uint32_t rgb) {
    return {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 255};
}

// Scales the colour and leaves alpha alone. Factors above 1 brighten, so the clamp has to come
// before the narrowing: 200 * 1.5 = 300 becomes 255 instead of wrapping to 44.
Rgba Shade(Rgba c, double f) {
    auto s = [f](uint8_t v) { return uint8_t(std::clamp(v * f, 0.0, 255.0)); };
    return {s(c.r), s(c.g), s(c.b), c.a};
}

// Inside of an ellipse as a value below 1.
double Ellipse(double x, double y, double cx, double cy, double rx, double ry) {
    const double dx = (x - cx) / rx, dy = (y - cy) / ry;
    return dx * dx + dy * dy;
}

// All shapes are in picture pixels with y growing downwards. The smile is the part of an ellipse
// below y = 111, reaching down to 117; the angry mouth is a thin line at y = 114 in the middle
// that drops to about 116.5 at its corners.
bool MouthPixel(double x, double y, Expression e) {
    const double cx = 100, cy = 112;
    switch (e) {
    case Expression::kSmile:
        return Ellipse(x, y, cx, cy - 3, 12, 8) < 1 && y > cy - 1;
    case Expression::kAngry:
        return std::fabs(y - (cy + 2 + std::fabs(x - cx) * 0.25)) < 1.3 && std::fabs(x - cx) < 10;
    case Expression::kSurprised:
        return Ellipse(x, y, cx, cy, 5, 7) < 1;
    default:
        return std::fabs(y - cy) < 1.2 && std::fabs(x - cx) < 8;
    }
}

bool BrowPixel(double x, double y, Expression e) {
    for (int side : {-1, 1}) {
        const double bx = 100 + side * 19;
        const double tilt = e == Expression::kAngry ? 0.35 * side : (e == Expression::kSurprised ? -0.15 * side : 0);
        const double by = (e == Expression::kSurprised ? 68 : 72) + (x - bx) * tilt;
        if (std::fabs(x - bx) < 9 && std::fabs(y - by) < 1.5)
            return true;
    }
    return false;
}

// The returned colour counts only when *hit is true; outside both eyes the result is a transparent
// black that FacePixel ignores. The tests run from the front layer to the back: highlight, iris,
// then the white.
Rgba EyePixel(double x, double y, const FaceLook& look, Expression e, bool* hit) {
    *hit = false;
    for (int side : {-1, 1}) {
        const double ex = 100 + side * 19, ey = 86;
        // The vertical radius of the eye. The iris below is at most 6 high, so a smiling eye (4)
        // squeezes it while the wider ones show white above and below it.
        const double open = e == Expression::kSmile ? 4.0 : (e == Expression::kSurprised ? 10.0 : 8.0);
        const double d = Ellipse(x, y, ex, ey, 8, open);
        if (d >= 1)
            continue;
        *hit = true;
        if (Ellipse(x, y, ex + 2, ey - 2, 2, 2) < 1)
            return {255, 255, 255, 255};
        if (Ellipse(x, y, ex, ey, 5, std::min(open, 6.0)) < 1)
            return FromRgb(look.eyes);
        return {250, 250, 250, 255};
    }
    return {};
}

// Returns the colour of the frontmost layer that covers the pixel, so the order of the tests is
// the drawing order: shoulders, face with its features, hair, backdrop. Moving a test changes what
// hides what.
Rgba FacePixel(int px, int py, const FaceLook& look, Expression e) {
    // Sampling at pixel centres keeps the face symmetric about x = 100: columns 99 and 100 sample
    // 99.5 and 100.5.
    const double x = px + 0.5, y = py + 0.5;
    const Rgba skin{252, 224, 200, 255};
    const Rgba hair = FromRgb(look.hair);
    const Rgba outline{60, 40, 40, 255};
    // Shoulders and collar.
    if (y > 128 && Ellipse(x, y, 100, 165, 70, 40) < 1)
        return std::fabs(x - 100) < 8 ? Rgba{240, 240, 240, 255} : Shade(FromRgb(look.background), 0.45);
    const double head = Ellipse(x, y, 100, 90, 38, 44);
    // Long hair reaches y = 92 + 58 = 150, the bottom edge of the picture; short hair ends at 78 +
    // 44 = 122, above the shoulders.
    const bool hairBack = Ellipse(x, y, 100, look.longHair ? 92 : 78, 48, look.longHair ? 58 : 44) < 1;
    // The sine gives the fringe a wavy lower edge between y = 65 and 75. It hides the face, and
    // with it the brows, wherever they overlap.
    const bool fringe = Ellipse(x, y, 100, 58, 44, 24) < 1 && y < 70 + 5 * std::sin(x * 0.35);
    if (head < 1 && !fringe) {
        // Ellipse values are squared distances, so 0.93 to 1 is a thin rim: 1 - sqrt(0.93) is
        // about 0.036, or some 1.4 pixels at the sides of the head.
        if (head > 0.93)
            return outline;
        bool eye = false;
        const Rgba eyeColour = EyePixel(x, y, look, e, &eye);
        if (eye)
            return eyeColour;
        if (BrowPixel(x, y, e) || MouthPixel(x, y, e))
            return outline;
        if (Ellipse(x, y, 78, 102, 7, 4) < 1 || Ellipse(x, y, 122, 102, 7, 4) < 1)
            return Rgba{250, 190, 180, 255};
        return skin;
    }
    if (fringe || hairBack)
        return Shade(hair, 0.85 + 0.3 * (1 - y / kFaceHeight));
    const Rgba top = FromRgb(look.background);
    return Shade(top, 1.0 - 0.5 * y / kFaceHeight);
}

// Rows go from top to bottom, four bytes a pixel and without padding. FacePng's stride and
// FaceBmp's step of 4 both depend on this layout.
std::vector<uint8_t> FacePixels(const FaceLook& look, Expression e) {
    std::vector<uint8_t> rgba;
    rgba.reserve(size_t(kFaceWidth) * kFaceHeight * 4);
    for (int y = 0; y < kFaceHeight; ++y) {
        for (int x = 0; x < kFaceWidth; ++x) {
            const Rgba c = FacePixel(x, y, look, e);
            rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
        }
    }
    return rgba;
}

// Callback for stb_image_write, with the target vector as context. It has to append, since the
// library may deliver one file in several pieces.
void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

std::vector<uint8_t> FacePng(const FaceLook& look, Expression e) {
    const std::vector<uint8_t> rgba = FacePixels(look, e);
    std::vector<uint8_t> png;
    stbi_write_png_to_func(AppendBytes, &png, kFaceWidth, kFaceHeight, 4, rgba.data(), kFaceWidth * 4);
    return png;
}

// Alpha is dropped before encoding, which loses nothing because the colours FacePixel returns are
// all opaque, and three components give a plain 24-bit BMP.
std::vector<uint8_t> FaceBmp(const FaceLook& look, Expression e) {
    const std::vector<uint8_t> rgba = FacePixels(look, e);
    std::vector<uint8_t> rgb;
    for (size_t i = 0; i < rgba.size(); i += 4)
        rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
    std::vector<uint8_t> bmp;
    stbi_write_bmp_to_func(AppendBytes, &bmp, kFaceWidth, kFaceHeight, 3, rgb.data());
    return bmp;
}

// ---- voices ----

// A pitch contour: base pitch, a glide over the line and a lilt (a slow wobble) with its own rate and phase.
struct Contour {
    double base;
    double glide; // relative change from start to end
    double lilt;  // relative depth of the wobble
    double liltRate;
    double phase;
};

// Every pilot and line gets its own contour, derived from the two numbers alone.
Contour LineContour(double pilotPitch, int pilot, int line) {
    // The unsigned multiplication wraps by definition and spreads neighbouring lines over the
    // whole range. With no random source involved, a repeated run derives the same contours again.
    const uint32_t h = uint32_t(pilot * 7919 + line * 104729 + 17) * 2654435761u;
    // Turns the eight bits from shift upwards into 0 to 1. The base thus lies between 0.9 and 1.15
    // times the pilot's pitch, 207 to 264.5 Hz for 230, and the glide between -0.4 and 0.4. The
    // phase's bits, from 4 up, overlap those of base and glide.
    auto unit = [h](int shift) { return double((h >> shift) & 0xFF) / 255.0; };
    Contour c;
    c.base = pilotPitch * (0.9 + 0.25 * unit(0));
    c.glide = (unit(8) - 0.5) * 0.8;
    c.lilt = 0.04 + 0.12 * unit(16);
    c.liltRate = 2.0 + 5.0 * unit(24);
    c.phase = 2 * kPi * unit(4);
    return c;
}

// A voiced buzz shaped by two formant-like resonators, cut into syllables by its envelope.
std::vector<int16_t> VoiceSamples(const Contour& c, double seconds, int syllables) {
    const size_t n = size_t(seconds * kVoiceRate);
    std::vector<int16_t> out(n);
    double phase = 0, y1 = 0, y2 = 0, z1 = 0, z2 = 0;
    const double f1 = 700, f2 = 1500, r = 0.97;
    // Feedback factors of two two-pole resonators tuned to f1 and f2. The pole radius r must stay
    // below 1, or the filters would ring louder and louder instead of dying away.
    const double a1 = 2 * r * std::cos(2 * kPi * f1 / kVoiceRate), a2 = 2 * r * std::cos(2 * kPi * f2 / kVoiceRate);
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / kVoiceRate, u = t / seconds;
        const double pitch = c.base * (1 + c.glide * u) * (1 + c.lilt * std::sin(2 * kPi * c.liltRate * t + c.phase));
        // The pitch changes with every sample, so the phase is accumulated step by step; working
        // it out as pitch * t would make the wave jump. Wrapping it to 0..1 gives the sawtooth
        // below its -1 to 1 range.
        phase += pitch / kVoiceRate;
        phase -= std::floor(phase);
        const double buzz = 2 * phase - 1;
        const double v1 = buzz + a1 * y1 - r * r * y2;
        // The older value has to be saved before y1 is overwritten; the second filter does the
        // same with z2 and z1.
        y2 = y1;
        y1 = v1;
        const double v2 = buzz + a2 * z1 - r * r * z2;
        z2 = z1;
        z1 = v2;
        // u stays below 1 and fmod restarts the half sine for every syllable, so the sine is not
        // negative and the fractional power is defined. The level falls to zero between syllables.
        const double syllable = std::pow(std::sin(kPi * std::fmod(u * syllables, 1.0)), 0.6);
        // Fades in over 20 ms and out over 50 ms, so that the voice does not start or end with a
        // click.
        const double fade = std::min({1.0, t / 0.02, (seconds - t) / 0.05});
        const double v = (0.05 * v1 + 0.04 * v2 + 0.1 * buzz) * syllable * fade;
        // Clamping comes before the conversion, which would be undefined for values that do not
        // fit; the peak of 20000 stays well inside 16 bits.
        out[i] = int16_t(std::clamp(v, -1.0, 1.0) * 20000);
    }
    return out;
}

bool WriteVoice(const std::string& path, double pilotPitch, int pilot, int line, int serial) {
    const Contour c = LineContour(pilotPitch, pilot, line);
    const double seconds = 0.45 + 0.05 * (line % 6);
    const std::vector<int16_t> pcm = VoiceSamples(c, seconds, 2 + line % 4);
    std::vector<uint8_t> ogg;
    if (!plat::audio::EncodeOggVorbis(pcm.data(), pcm.size(), 1, kVoiceRate, kVoiceQuality, serial, &ogg)) {
        std::fprintf(stderr, "datagen: cannot encode %s\n", path.c_str());
        return false;
    }
    return datagen::WriteFileIfChanged(path, ogg.data(), ogg.size());
}

// ---- texts ----

std::string Cp932Lines(std::initializer_list<const char*> linesUtf8) {
    // Every line ends in CR LF, the last one too.
    std::string text;
    for (const char* line : linesUtf8)
        text += plat::os::Utf8ToCp932(line) + "\r\n";
    return text;
}

// Taking the array by reference to exactly ten elements ties the table's size to the loop below,
// as a table of another size does not compile.
bool WriteTexts(const std::string& dir, const char* const (&lines)[10], const char* secondLineUtf8) {
    for (int i = 0; i < 10; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "/%d.txt", i);
        // Only the first line counts; the first file carries a second one to show it.
        const std::string text = i == 0 ? Cp932Lines({lines[i], secondLineUtf8}) : Cp932Lines({lines[i]});
        if (!datagen::WriteFileIfChanged(dir + name, text))
            return false;
    }
    return true;
}

// ---- the three pilots ----

const char* const kEventVoicePrefixes[] = {"atk", "s_atk", "dmg", "die", "destroy", "rebirth", "wake"};

// All ten entries must be filled in: a shorter list would still compile and leave null pointers
// for WriteTexts to convert.
const char* const kAoiTexts[10] = {
    "蒼井葵、出撃します！",     "ターゲット確認、攻撃開始。",    "援護をお願いします！",
    "まだまだ、これからです！", "被弾しました…機体は無事です。", "敵機撃破！次に行きます。",
    "このまま押し切ります！",   "後ろです、気をつけて！",        "補給はまだですか？",
    "任務完了。帰還します。",
};

const char* const kKaedeTexts[10] = {
    "楓、いきます！",     "この一撃で決める！",       "見えた、そこっ！",   "ちょっと、痛いじゃない！",
    "負けるもんですか！", "みんな、散開して！",       "ふふっ、いい腕ね。", "ここは私に任せて。",
    "まだ終わってない！", "ありがとう、助かったわ。",
};

// These numbers go into the contour hash, so changing one changes every voice of that pilot.
constexpr int kAoi = 1, kKaede = 2;
constexpr double kAoiPitch = 230, kKaedePitch = 280;

// Stops at the first file that fails; those written before it stay in the folder.
bool WriteAoi(const std::string& dir) {
    const FaceLook look{0x4070C0, 0x20305A, 0x3060D0, false};
    const std::vector<uint8_t> face = FacePng(look, Expression::kCalm);
    if (!datagen::WriteFileIfChanged(dir + "/face.png", face.data(), face.size()))
        return false;
    if (!datagen::WriteFileIfChanged(dir + "/pilot.txt", Cp932Lines({"蒼井 葵"})))
        return false;
    if (!WriteTexts(dir, kAoiTexts, "（二行目は読まれません）"))
        return false;
    int serial = 1000;
    for (int i = 0; i < 10; ++i) {
        if (!WriteVoice(dir + "/" + std::to_string(i) + ".ogg", kAoiPitch, kAoi, i, serial++))
            return false;
    }
    int line = 10;
    for (const char* prefix : kEventVoicePrefixes) {
        for (int v = 1; v <= 5; ++v) {
            const std::string path = dir + "/" + prefix + std::to_string(v) + ".ogg";
            if (!WriteVoice(path, kAoiPitch, kAoi, line++, serial++))
                return false;
        }
    }
    return true;
}

// Every statement of the script language: comments, ';' separators, both loads, two tables, entries, picture
// and voice changes; one picture in a subfolder named with a Windows separator.
const char* const kKaedeScript[] = {
    "' 楓のパイロットスクリプト",
    "' 表情",
    "LoadPic(0, face.png)",
    "LoadPic(1, smile.png)",
    "LoadPic(2, angry.bmp)",
    "LoadPic(3, img\\surprise.png)",
    "",
    "' 台詞",
    "LoadOgg(0, line0.ogg);",
    "LoadOgg(1, line1.ogg)",
    "LoadOgg(2, line2.ogg)",
    "LoadOgg(3, line3.ogg)",
    "LoadOgg(4, line4.ogg)",
    "LoadOgg(10, atk1.ogg)",
    "LoadOgg(11, atk2.ogg)",
    "LoadOgg(15, s_atk1.ogg)",
    "LoadOgg(20, dmg1.ogg)",
    "LoadOgg(25, die1.ogg)",
    "LoadOgg(30, destroy1.ogg)",
    "LoadOgg(35, rebirth1.ogg)",
    "LoadOgg(40, wake1.ogg)",
    "LoadOgg(45, cutin0.ogg)",
    "LoadOgg(46, cutin1.ogg)",
    "LoadOgg(47, cutin2.ogg)",
    "",
    "' カットイン0：にっこり、そして本気",
    "Animation(0)",
    "#(20)",
    "ChangePic(1)",
    "PlayOgg(45)",
    "#(40)",
    "\tChangePic(2)",
    "#(30)",
    "",
    "' カットイン1：驚いてから笑う",
    "Animation (1)",
    "#(30)",
    "ChangePic(3)",
    "PlayOgg(46)",
    "#(25)",
    "ChangePic(1)",
    "PlayOgg(47)",
    "#(45)",
};

const char* const kKaedeVoices[][2] = {
    {"line0.ogg", "0"},  {"line1.ogg", "1"},   {"line2.ogg", "2"},     {"line3.ogg", "3"},
    {"line4.ogg", "4"},  {"atk1.ogg", "10"},   {"atk2.ogg", "11"},     {"s_atk1.ogg", "15"},
    {"dmg1.ogg", "20"},  {"die1.ogg", "25"},   {"destroy1.ogg", "30"}, {"rebirth1.ogg", "35"},
    {"wake1.ogg", "40"}, {"cutin0.ogg", "45"}, {"cutin1.ogg", "46"},   {"cutin2.ogg", "47"},
};

bool WriteKaede(const std::string& dir) {
    const FaceLook look{0xC05070, 0x803020, 0x6A3010, true};
    struct Picture {
        const char* name;
        Expression e;
        bool bmp;
    };
    // The names must agree with the script's LoadPic statements, apart from the separator: the
    // script has a backslash in img\surprise.png, while the path here uses a slash.
    // WriteFileIfChanged creates the img folder.
    const Picture pictures[] = {{"face.png", Expression::kCalm, false},
                                {"smile.png", Expression::kSmile, false},
                                {"angry.bmp", Expression::kAngry, true},
                                {"img/surprise.png", Expression::kSurprised, false}};
    for (const Picture& p : pictures) {
        const std::vector<uint8_t> bytes = p.bmp ? FaceBmp(look, p.e) : FacePng(look, p.e);
        if (!datagen::WriteFileIfChanged(dir + "/" + p.name, bytes.data(), bytes.size()))
            return false;
    }
    // Joined by hand in the same form as Cp932Lines, which takes an initializer list and so cannot
    // be given this array.
    std::string script;
    for (const char* line : kKaedeScript)
        script += plat::os::Utf8ToCp932(line) + "\r\n";
    if (!datagen::WriteFileIfChanged(dir + "/pilot.spt", script))
        return false;
    if (!datagen::WriteFileIfChanged(dir + "/pilot.txt", Cp932Lines({"楓・カエデ"})))
        return false;
    if (!WriteTexts(dir, kKaedeTexts, "（この行は使われません）"))
        return false;
    int serial = 2000;
    for (const auto& v : kKaedeVoices) {
        // std::stoi throws on text that is not a number, so the second column has to hold plain
        // digits.
        if (!WriteVoice(dir + "/" + v[0], kKaedePitch, kKaede, std::stoi(v[1]), serial++))
            return false;
    }
    return true;
}

bool WriteRen(const std::string& dir) {
    const FaceLook look{0x40A060, 0x101010, 0x202020, false};
    const std::vector<uint8_t> face = FacePng(look, Expression::kAngry);
    return datagen::WriteFileIfChanged(dir + "/face.png", face.data(), face.size());
}

bool WritePilots(const std::string& gameDir) {
    const std::string pilots = gameDir + "/pilot";
    // The && chain stops at the first pilot that fails, so the later ones are not written in that
    // run.
    return WriteAoi(pilots + "/Aoi") && WriteKaede(pilots + "/Kaede") && WriteRen(pilots + "/Ren");
}

// Constructing this object enters WritePilots in the writer map before main walks it. Nothing
// refers to it by name, so a linker may leave this file out if it sits in a static library.
const datagen::DataWriter reg("pilots", WritePilots);

} // namespace
