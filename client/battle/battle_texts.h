// The fixed texts of the battle's overlays, pause menu and result lists, as CP932 bytes.
#pragma once

namespace battletexts {
// 機:%s
inline constexpr const char kTypeFormat[] = "\x8B@:%s";
// 待ち(%d)
inline constexpr const char kFpsPingWaitFormat[] = "Fps=%d Ping=%d \x91\xD2\x82\xBF(%d)";
// Takes two ints, the frame rate first and the ping second; 60 and 35 give "Fps=60 Ping=35". The
// Japanese texts in this header are split into several literals because a hex escape swallows each
// hex digit after it: \x8E followed directly by c would be read as one value too big for a char. A
// letter right after an escape, such as the s in \x8Ds, is the second byte of a two-byte character
// and must not be changed as if it were plain text.
inline constexpr const char kFpsPingFormat[] = "Fps=%d Ping=%d";
// HP:                残機数:%d
inline constexpr const char kHpLivesFormat[] = "HP:                \x8E"
                                               "c\x8B@\x90\x94:%d";
// Team%dスコア : %d
inline constexpr const char kTeamScoreFormat[] = "Team%d\x83X\x83R\x83"
                                                 "A : %d";

// 戦闘続行
inline constexpr const char kMenuGoOn[] = "\x90\xED\x93\xAC\x91\xB1\x8Ds";
// 戦闘を続行します。
inline constexpr const char kMenuGoOnText[] = "\x90\xED\x93\xAC\x82\xF0\x91\xB1\x8Ds\x82\xB5\x82\xDC\x82\xB7\x81"
                                              "B";
// カメラ撮影
inline constexpr const char kMenuCamera[] = "\x83J\x83\x81\x83\x89\x8E"
                                            "B\x89"
                                            "e";
// カメラ撮影モードにします。PrintScreenキーで撮影されScreenShotフォルダに保存されます。
inline constexpr const char kMenuCameraText[] =
    "\x83J\x83\x81\x83\x89\x8E"
    "B\x89"
    "e\x83\x82\x81[\x83h\x82\xC9\x82\xB5\x82\xDC\x82\xB7\x81"
    "BPrintScreen\x83L\x81[\x82\xC5\x8E"
    "B\x89"
    "e\x82\xB3\x82\xEAScreenShot\x83t\x83H\x83\x8B\x83_\x82\xC9\x95\xDB\x91\xB6\x82\xB3\x82\xEA\x82\xDC\x82\xB7\x81"
    "B";
// タイトルへ
inline constexpr const char kMenuTitle[] = "\x83^\x83"
                                           "C\x83g\x83\x8B\x82\xD6";
// 戦闘を中止しタイトルへ戻ります。
inline constexpr const char kMenuTitleText[] = "\x90\xED\x93\xAC\x82\xF0\x92\x86\x8E~\x82\xB5\x83^\x83"
                                               "C\x83g\x83\x8B\x82\xD6\x96\xDF\x82\xE8\x82\xDC\x82\xB7\x81"
                                               "B";
// 待機部屋へ
inline constexpr const char kMenuRoom[] = "\x91\xD2\x8B@\x95\x94\x89\xAE\x82\xD6";
// 戦闘を中止し待機部屋へ戻ります。
inline constexpr const char kMenuRoomText[] =
    "\x90\xED\x93\xAC\x82\xF0\x92\x86\x8E~\x82\xB5\x91\xD2\x8B@\x95\x94\x89\xAE\x82\xD6\x96\xDF\x82\xE8\x82\xDC\x82\xB7"
    "\x81"
    "B";
// ここには説明文が出てきます。
inline constexpr const char kMenuPlaceholderText[] =
    "\x82\xB1\x82\xB1\x82\xC9\x82\xCD\x90\xE0\x96\xBE\x95\xB6\x82\xAA\x8Fo\x82\xC4\x82\xAB\x82\xDC\x82\xB7\x81"
    "B";

// - 個　人　成　績 -
inline constexpr const char kIndividualResultsTitle[] = "- \x8C\xC2\x81@\x90l\x81@\x90\xAC\x81@\x90\xD1 -";
// 撃破数=%d
inline constexpr const char kKillsFormat[] = "\x8C\x82\x94j\x90\x94=%d";
// Takes one int and sets no width, so 1500 gives "Score=1500" and columns of scores do not line up
// by themselves, unlike the nine digits of kNetResultFormat. Plain ASCII has the same bytes in
// CP932, so no escapes are needed.
inline constexpr const char kScoreFormat[] = "Score=%d";
// Takes an int and then a terminated string: 3 and "Abc" give "03:Abc". Two digits are the least
// width, not a limit, and the name is not shortened, so the target buffer has to allow for its
// full length.
inline constexpr const char kSlotNameFormat[] = "%02d:%s";
// %02d位 :「%20s」 [スコア]%09d
inline constexpr const char kNetResultFormat[] = "%02d\x88\xCA :\x81u%20s\x81v [\x83X\x83R\x83"
                                                 "A]%09d";
} // namespace battletexts
