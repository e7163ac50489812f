// The robot script compiler's messages, as CP932 bytes.
#pragma once

namespace robottexts {
// Keeps the messages as null-terminated byte strings, spelled with escapes so that the bytes stay
// the same whatever encoding the source file is saved in.
inline constexpr const char kScriptError[] = "\x83X\x83N\x83\x8A\x83v\x83g\x83G\x83\x89\x81["; // スクリプトエラー
inline constexpr const char kBadVariable[] = "\x95\xCF\x90\x94\x94\xD4\x8D\x86\x82\xAA\x95s\x90\xB3"; // 変数番号が不正
// 不明なスクリプト。読み込み中段
inline constexpr const char kUnknownScript[] = "\x95s\x96\xBE\x82\xC8\x83X\x83N\x83\x8A\x83v\x83g\x81\x42\x93\xC7"
                                               "\x82\xDD\x8D\x9E\x82\xDD\x92\x86\x92i";
inline constexpr const char kBadIndex[] = "\x95s\x90\xB3\x82\xC8Index";             // 不正なIndex
inline constexpr const char kBadNumber[] = "\x94\xD4\x8D\x86\x82\xAA\x95s\x90\xB3"; // 番号が不正
// A trail byte that is also a hex digit, here \x41, must be escaped too: a plain A after \x83
// would be read as part of that escape.
inline constexpr const char kBadAnimation[] =
    "\x83\x41\x83j\x83\x81\x94\xD4\x8D\x86\x82\xAA\x95s\x90\xB3"; // アニメ番号が不正
// インデックス番号が不正
inline constexpr const char kBadEventIndex[] =
    "\x83\x43\x83\x93\x83\x66\x83\x62\x83N\x83X\x94\xD4\x8D\x86\x82\xAA\x95s\x90\xB3";
} // namespace robottexts
