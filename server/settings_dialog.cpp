// The settings prompt: every answer may be a number or a name; an empty answer takes the default.
#include "server/settings_dialog.h"

#include "platform/os/text.h"
#include "platform/os/text_mode_file.h"
#include "protocol/room_names.h"

#include <cstdio>

namespace {

std::string Trim(const std::string& s) {
    // Only blanks and tabs are removed. For " 3 " both searches give 1, so one character, "3", is
    // kept; an all-blank string returns early, because substr would throw on npos.
    const size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return "";
    const size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// The message as one line of the console (its newline is kept in the message itself).
std::string ShowText(const std::string& cp932) {
    std::string s = plat::os::Cp932ToUtf8(cp932);
    // Only line ends at the tail are removed: "abc\r\n" shows as "abc".
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    return s;
}

} // namespace

std::string RoomMessagePath(int room) {
    char name[32];
    // Room 3 gives "Room03_msg.txt".
    std::snprintf(name, sizeof name, "Room%02d_msg.txt", room);
    return name;
}

std::string ReadRoomMessage(int room) {
    std::string line;
    // The result is ignored: a missing file simply leaves the line empty. The limit passed is 198,
    // inside the 199 bytes a room message may have.
    plat::os::ReadFirstLineTextMode(RoomMessagePath(room), kRoomMessageFileLine, &line);
    return line;
}

std::string CutCp932(const std::string& text, size_t maxBytes) {
    // With maxBytes 3, two two-byte characters are cut to 2 bytes, not 3; shorter text comes back
    // whole.
    return text.substr(0, plat::os::Cp932PrefixLength(text, maxBytes));
}

SettingsDialog::SettingsDialog(ReadLineFn readLine, PrintFn print)
    : readLine_(std::move(readLine)), print_(std::move(print)) {}

// The room is asked first because it selects the file whose message is offered as the default. A
// cancel at any step leaves that file untouched but may leave some members already set, so callers
// should use them only after a 0.
int SettingsDialog::Show() {
    print_("== 設定 ==\n");
    const int room = AskChoice("サーバ部屋番号", kRoomNames, kOfferedRooms);
    if (room < 0)
        return 1;
    roomNumber = room;
    LoadMessage(room);
    const int rule = AskChoice("ゲームモード", kRuleNames, kRuleCount);
    if (rule < 0)
        return 1;
    gameMode = rule;
    // If the message question ends in a cancel, the confirmation is not asked.
    if (!AskMessage() || !Confirm())
        return 1;
    // As the dialog did: the file is replaced whether or not the text changed; a failed write goes unreported.
    plat::os::WriteTextMode(RoomMessagePath(roomNumber), roomMessage);
    return 0;
}

// Repeats the question until the answer fits. Names are stored in CP932 but answers come in UTF-8,
// so each name is converted before it is shown or compared.
int SettingsDialog::AskChoice(const char* label, const char* const* names, int count) {
    std::string choices;
    for (int i = 0; i < count; ++i)
        choices += "  " + std::to_string(i) + " " + plat::os::Cp932ToUtf8(names[i]) + "\n";
    for (;;) {
        print_(std::string(label) + "\n" + choices + std::string(label) + " [0]: ");
        std::string answer;
        // End of input and a stop request both cancel; asking again after the end of input would
        // loop forever.
        if (readLine_(&answer) != 1)
            return -1;
        answer = Trim(answer);
        if (answer.empty())
            return 0;
        for (int i = 0; i < count; ++i) {
            // The match is exact: "3" picks index 3, while "03" is refused and asked again.
            if (answer == std::to_string(i) || answer == plat::os::Cp932ToUtf8(names[i]))
                return i;
        }
        print_("? " + answer + "\n");
    }
}

void SettingsDialog::LoadMessage(int room) {
    roomMessage = ReadRoomMessage(room);
    print_("表示メッセージ (" + RoomMessagePath(room) + "): " + ShowText(roomMessage) + "\n");
}

bool SettingsDialog::AskMessage() {
    print_("表示メッセージ [" + ShowText(roomMessage) + "]: ");
    std::string answer;
    if (readLine_(&answer) != 1)
        return false;
    // The answer is not trimmed, unlike the others, so blanks become part of the message. An empty
    // answer keeps the text loaded from the file, its newline included; a typed one is converted
    // and cut to 199 bytes.
    if (!answer.empty())
        roomMessage = CutCp932(plat::os::Utf8ToCp932(answer), kRoomMessageSize - 1);
    return true;
}

bool SettingsDialog::Confirm() {
    print_(std::string("部屋「") + plat::os::Cp932ToUtf8(RoomName(roomNumber)) + "」 " +
           plat::os::Cp932ToUtf8(RuleName(gameMode)) + " 「" + ShowText(roomMessage) + "」\nOK / キャンセル [Y/n]: ");
    std::string answer;
    if (readLine_(&answer) != 1)
        return false;
    answer = Trim(answer);
    // Only these four answers, compared exactly, refuse; everything else, including an empty line,
    // accepts.
    return !(answer == "n" || answer == "N" || answer == "no" || answer == "キャンセル");
}
