// The room's texts, written here in UTF-8 and converted to CP932 once at first use.
#include "server/room_texts.h"

#include "platform/os/text.h"

#include <array>
#include <string>

namespace {

// Holds the texts in the order of RoomTextId, which is the only link between an id and its text. A
// new text must go to the same place in both lists, and its format specifiers must match the
// arguments its callers pass.
const char* const kUtf8Texts[kRoomTextCount] = {
    "バージョンが違いがログイン",
    "■■■ コネクトしたが、満員なのでキャンセルしました ■■■",
    "******%sがログイン*******",
    "同期データ受信",
    "%s同期終了",
    "=========== 戦闘開始！ ========",
    "_/_/_/_/データ送信！_/_/_/_/",
    "===========戦闘終了 ========",
    "===========戦闘終了========",
    "チャット：[%s]「%s」",
    "チームチャット：[%s]「%s」",
    "//////%sが切断[メンバー]///////",
    "\\\\\\ クライアントが切断[非メンバー] ID=%d \\\\\\ ",
    "***** 不正なキャラIDですよ *****",
    "不正なキャラID ",
    "ルームメッセージを変更しました",
    "全員キックしました",
    "%d番をキックしました",
    "不正なコマンドです",
    "*管理者*「%s」",
    "チャット：*管理者*「%s」",
    "☆現在のメンバ☆(Player%d人 CPU%d人)",
    "%d:%s",
    "%d:--- 空席 ---",
    "Helloを無視しました(キャラID=%d 接続ID=%d)",
    "二重ログインを無視しました ID=%d",
    "LOGIN情報",
};

} // namespace

const char* RoomText(RoomTextId id) {
    // Converted once, on the first call; being static, the strings keep the returned pointers
    // valid afterwards.
    static const std::array<std::string, kRoomTextCount> texts = [] {
        std::array<std::string, kRoomTextCount> t;
        for (int i = 0; i < kRoomTextCount; ++i)
            t[i] = plat::os::Utf8ToCp932(kUtf8Texts[i]);
        return t;
    }();
    // An id outside the table gives an empty text.
    return id >= 0 && id < kRoomTextCount ? texts[id].c_str() : "";
}
