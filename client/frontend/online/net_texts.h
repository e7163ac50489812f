// The fixed texts of the online front end (message handler, login and room scenes), as CP932 bytes.
#pragma once

namespace nettexts {
// === %sが参加。===
inline constexpr const char kJoinLine[] = "=== %s\x82\xAA\x8EQ\x89\xC1\x81"
                                          "B===";
// --- %sが接続を解除。---
inline constexpr const char kLeaveLine[] = "--- %s\x82\xAA\x90\xDA\x91\xB1\x82\xF0\x89\xF0\x8F\x9C\x81"
                                           "B---";
// ランダム
inline constexpr const char kRandom[] = "\x83\x89\x83\x93\x83_\x83\x80";
// 接続中・・・
inline constexpr const char kConnecting[] = "\x90\xDA\x91\xB1\x92\x86\x81"
                                            "E\x81"
                                            "E\x81"
                                            "E";
// 接続が失敗しました。
inline constexpr const char kConnectFailed[] =
    "\x90\xDA\x91\xB1\x82\xAA\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81"
    "B";
// 入室中・・・
inline constexpr const char kEntering[] = "\x93\xFC\x8E\xBA\x92\x86\x81"
                                          "E\x81"
                                          "E\x81"
                                          "E";
// すでに満員です
inline constexpr const char kRoomFull[] = "\x82\xB7\x82\xC5\x82\xC9\x96\x9E\x88\xF5\x82\xC5\x82\xB7";
// すでにゲームが開始されています
inline constexpr const char kBattleRunning[] =
    "\x82\xB7\x82\xC5\x82\xC9\x83Q\x81[\x83\x80\x82\xAA\x8AJ\x8En\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7";
// クライアントのバージョンが違います
inline constexpr const char kVersionDiffers[] =
    "\x83N\x83\x89\x83"
    "C\x83"
    "A\x83\x93\x83g\x82\xCC\x83o\x81[\x83W\x83\x87\x83\x93\x82\xAA\x88\xE1\x82\xA2\x82\xDC\x82\xB7";
// - 部　屋　選　択 -
inline constexpr const char kRoomSelectTitle[] = "- \x95\x94\x81@\x89\xAE\x81@\x91I\x81@\x91\xF0 -";
// 部屋%d:  「%s」
inline constexpr const char kRoomRow[] = "\x95\x94\x89\xAE%d:  \x81u%s\x81v";
// (人数=%d/10)
inline constexpr const char kRoomHumans[] = "(\x90l\x90\x94=%d/10)";
// (接続不可)
inline constexpr const char kRoomUnreachable[] = "(\x90\xDA\x91\xB1\x95s\x89\xC2)";
// プレイヤー情報
inline constexpr const char kPlayerInfo[] = "\x83v\x83\x8C\x83"
                                            "C\x83\x84\x81[\x8F\xEE\x95\xF1";
// サーバから切断されました
inline constexpr const char kServerLost[] = "\x83T\x81[\x83o\x82\xA9\x82\xE7\x90\xD8\x92"
                                            "f\x82\xB3\x82\xEA\x82\xDC\x82\xB5\x82\xBD";
// データ送信中
inline constexpr const char kSendingData[] = "\x83"
                                             "f\x81[\x83^\x91\x97\x90M\x92\x86";
// 準備完了
inline constexpr const char kReady[] = "\x8F\x80\x94\xF5\x8A\xAE\x97\xB9";
// 観戦
inline constexpr const char kSpectator[] = "\x8A\xCF\x90\xED";
// チーム%d
inline constexpr const char kTeam[] = "\x83`\x81[\x83\x80%d";
// 無効
inline constexpr const char kEmptySlot[] = "\x96\xB3\x8C\xF8";
// [BGM選択]
inline constexpr const char kBgmTitle[] = "[BGM\x91I\x91\xF0]";
// ランダムBGM
inline constexpr const char kBgmRandom[] = "\x83\x89\x83\x93\x83_\x83\x80"
                                           "BGM";
// ステージのBGM
inline constexpr const char kBgmStage[] = "\x83X\x83"
                                          "e\x81[\x83W\x82\xCC"
                                          "BGM";
// %sモード
inline constexpr const char kRuleMode[] = "%s\x83\x82\x81[\x83h";
// SyncLevel：%d
inline constexpr const char kSyncLevel[] = "SyncLevel\x81"
                                           "F%d";
// 遅延時間：%d
inline constexpr const char kInputDelay[] = "\x92x\x89\x84\x8E\x9E\x8A\xD4\x81"
                                            "F%d";
// チャット有効：
inline constexpr const char kChatEnabled[] = "\x83`\x83\x83\x83"
                                             "b\x83g\x97L\x8C\xF8\x81"
                                             "F";
// ステージ番号：
inline constexpr const char kStageNumber[] = "\x83X\x83"
                                             "e\x81[\x83W\x94\xD4\x8D\x86\x81"
                                             "F";
// HP倍率：%.1f
inline constexpr const char kHpRate[] = "HP\x94{\x97\xA6\x81"
                                        "F%.1f";
// ｼﾞｪﾈﾚｰﾀ倍率：無限
inline constexpr const char kGeneratorUnlimited[] = "\xBC\xDE\xAA\xC8\xDA\xB0\xC0\x94{\x97\xA6\x81"
                                                    "F\x96\xB3\x8C\xC0";
// ｼﾞｪﾈﾚｰﾀ倍率：%.1f
inline constexpr const char kGeneratorRate[] = "\xBC\xDE\xAA\xC8\xDA\xB0\xC0\x94{\x97\xA6\x81"
                                               "F%.1f";
// 時間：%d
inline constexpr const char kTimeLimit[] = "\x8E\x9E\x8A\xD4\x81"
                                           "F%d";
// ボイス有効：
inline constexpr const char kVoiceMode[] = "\x83{\x83"
                                           "C\x83X\x97L\x8C\xF8\x81"
                                           "F";
// 送信しない
inline constexpr const char kVoiceNone[] = "\x91\x97\x90M\x82\xB5\x82\xC8\x82\xA2";
// 0～9.oggのみ
inline constexpr const char kVoiceNumbered[] = "0\x81`9.ogg\x82\xCC\x82\xDD";
// すべて送信
inline constexpr const char kVoiceAll[] = "\x82\xB7\x82\xD7\x82\xC4\x91\x97\x90M";
// パイロット画像の総容量が多きすぎます。合計で100Kバイト以内にしてください
inline constexpr const char kPictureTooLarge[] =
    "\x83p\x83"
    "C\x83\x8D\x83"
    "b\x83g\x89\xE6\x91\x9C\x82\xCC\x91\x8D\x97"
    "e\x97\xCA\x82\xAA\x91\xBD\x82\xAB\x82\xB7\x82\xAC\x82\xDC\x82\xB7\x81"
    "B\x8D\x87\x8Cv\x82\xC5"
    "100K\x83o\x83"
    "C\x83g\x88\xC8\x93\xE0\x82\xC9\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2";
// 画像送信エラー
inline constexpr const char kPictureSendError[] = "\x89\xE6\x91\x9C\x91\x97\x90M\x83G\x83\x89\x81[";
} // namespace nettexts
