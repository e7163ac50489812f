// The start folder's skeleton: Config.ini with a playable windowed default, the data folders the client lists
// at start-up and the window icon (the pilot folders themselves come from the pilot writer).
#include "platform/os/text.h"
#include "tools/datagen/data_writer.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

// Config.ini as the settings and key dialogs write it: the "high quality" preset at 1024 x 768 in a window,
// default keys and pad buttons, CR LF line ends.
const char* const kConfigLines[] = {
    "[Window]",
    "FullScreen=0",
    "w=1024",
    "h=768",
    "[D3DSetting]",
    "TextureLevel=0",
    "[GameSetting]",
    "Far=5",
    "DisableShader=0",
    "HDR=1",
    "MaxFrameSkip=5",
    "Shadow=2",
    "PMQuality=100",
    "VolumeBGM=80",
    "VolumeSE=80",
    "VolumeVOICE=80",
    "JOY_ジャンプ=3",
    "JOY_ショット=1",
    "JOY_サーベル=2",
    "JOY_ガード=6",
    "JOY_タゲ変更=4",
    "JOY_サブ１=5",
    "JOY_サブ２=7",
    "JOY_サブ３=8",
    "JOY_START=10",
    "JOY_CANCEL=9",
    "KEY_左=37",
    "KEY_上=38",
    "KEY_右=39",
    "KEY_下=40",
    "KEY_ジャンプ=90",
    "KEY_ショット=88",
    "KEY_サーベル=67",
    "KEY_ガード=86",
    "KEY_タゲ変更=83",
    "KEY_サブ１=65",
    "KEY_サブ２=68",
    "KEY_サブ３=70",
    "DefaultIP=127.0.0.1",
    "DefaultName=Player",
};

const char* const kFolders[] = {"robo", "map", "pilot", "data"};

bool WriteConfig(const std::string& dir) {
    std::string text;
    for (const char* line : kConfigLines)
        text += plat::os::Utf8ToCp932(line) + "\r\n";
    return datagen::WriteFileIfChanged(dir + "/Config.ini", text);
}

bool MakeFolders(const std::string& dir) {
    std::error_code ec;
    for (const char* f : kFolders)
        std::filesystem::create_directories(dir + "/" + f, ec);
    if (ec)
        std::fprintf(stderr, "datagen: cannot create the start folders: %s\n", ec.message().c_str());
    return !ec;
}

constexpr int kIconSize = 32;

void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// A steel-blue disc with a white visor slit and a red eye: the robot's head, drawn per pixel.
uint32_t IconPixel(int x, int y) {
    const float cx = x + 0.5f - kIconSize / 2.0f, cy = y + 0.5f - kIconSize / 2.0f;
    const float r = std::sqrt(cx * cx + cy * cy);
    if (r > 15.0f)
        return 0x00000000u;
    if (r > 13.5f)
        return 0xFF1C2A3Au;
    if (cy > -4.0f && cy < 1.0f && cx > -10.0f && cx < 10.0f)
        return (cx > 1.0f && cx < 6.0f) ? 0xFFE8202Au : 0xFFE8F0F8u;
    const uint32_t shade = static_cast<uint32_t>(0x60 + (cy + 16.0f) * 3.0f);
    return 0xFF000000u | (0x30u << 16) | (shade << 8) | 0xC0u;
}

// 32-bit BMP with a V4 header so the alpha channel is read as alpha.
std::vector<uint8_t> IconBmp() {
    constexpr uint32_t kFileHeader = 14, kInfoHeader = 108;
    const uint32_t pixelBytes = kIconSize * kIconSize * 4;
    std::vector<uint8_t> b;
    b.push_back('B');
    b.push_back('M');
    Put32(b, kFileHeader + kInfoHeader + pixelBytes);
    Put32(b, 0);
    Put32(b, kFileHeader + kInfoHeader);
    Put32(b, kInfoHeader);
    Put32(b, kIconSize);
    Put32(b, kIconSize); // bottom-up rows
    Put16(b, 1);
    Put16(b, 32);
    Put32(b, 3); // bit fields
    Put32(b, pixelBytes);
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0x00FF0000u);
    Put32(b, 0x0000FF00u);
    Put32(b, 0x000000FFu);
    Put32(b, 0xFF000000u);
    Put32(b, 0x73524742u); // sRGB
    for (int i = 0; i < 12; ++i)
        Put32(b, 0); // end points and gamma
    for (int y = kIconSize - 1; y >= 0; --y) {
        for (int x = 0; x < kIconSize; ++x)
            Put32(b, IconPixel(x, y));
    }
    return b;
}

bool WriteStartFolder(const std::string& dir) {
    if (!MakeFolders(dir) || !WriteConfig(dir))
        return false;
    const std::vector<uint8_t> icon = IconBmp();
    return datagen::WriteFileIfChanged(dir + "/data/icon.bmp", icon.data(), icon.size());
}

const datagen::DataWriter reg("startup", WriteStartFolder);

} // namespace
