// The client's fixed texts of start-up, as CP932 bytes.
#pragma once

namespace texts {
// Supplies the message box texts, font face and window titles that start-up hands to the platform
// layer. A hex escape takes in every hex digit that follows it, so a second byte that happens to
// be such a digit is escaped too: x62 is written out because a plain b would be read as part of
// the escape before it.
inline constexpr const char kError[] = "\x83G\x83\x89\x81["; // エラー
inline constexpr const char kInputInitFailed[] = "DirectInput"
                                                 "\x8F\x89\x8A\xFA\x89\xBB\x8E\xB8\x94s"; // 初期化失敗
inline constexpr const char kGraphicsInitFailed[] = "DirectGraphics"
                                                    "\x8F\x89\x8A\xFA\x89\xBB\x83~\x83X"; // 初期化ミス
inline constexpr const char kSoundInitFailed[] = "DirectSound"
                                                 "\x8F\x89\x8A\xFA\x89\xBB\x8E\xB8\x94s"; // 初期化失敗
// ＭＳ　Ｐゴシック
inline constexpr const char kFontFace[] = "\x82l\x82r\x81@\x82o\x83S\x83V\x83\x62\x83N";
// 左側ウィンドウ(右目で見る)
inline constexpr const char kLeftWindowTitle[] = "\x8D\xB6\x91\xA4\x83\x45\x83\x42\x83\x93\x83h\x83\x45"
                                                 "(\x89\x45\x96\xDA\x82\xC5\x8C\xA9\x82\xE9)";
// 右側ウィンドウ(左目で見る)用
inline constexpr const char kRightWindowTitle[] = "\x89\x45\x91\xA4\x83\x45\x83\x42\x83\x93\x83h\x83\x45"
                                                  "(\x8D\xB6\x96\xDA\x82\xC5\x8C\xA9\x82\xE9)\x97p";
// Expects a double, which InitWindows provides by dividing by 1000.0.
inline constexpr const char kMainWindowTitleFormat[] = "Korranth rv-3 Ver %.3f";
// The 255 is kStartDirectorySize less the terminator, so the two have to change together.
inline constexpr const char kStartDirectoryTooLong[] = "The start folder's path is longer than 255 bytes.";
} // namespace texts
