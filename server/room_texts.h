// The room's log lines and operator answers, kept as CP932 (several are printf formats).
#pragma once

enum RoomTextId {
    kTextVersionRefused,
    kTextRoomFull,
    kTextLogin,
    kTextSnapshotReceived,
    kTextSyncEnd,
    kTextBattleStart,
    kTextSendingFiles,
    kTextBattleEndByGameEnd,
    kTextBattleEndByLeave,
    kTextChat,
    kTextTeamChat,
    kTextMemberLeft,
    kTextNonMemberLeft,
    kTextBadId,
    kTextBadIdRoomLog,
    kTextRoomMessageChanged,
    kTextKickedAll,
    kTextKicked,
    kTextBadCommand,
    kTextOperatorChat,
    kTextOperatorChatLog,
    kTextMembersHeader,
    kTextMemberSeat,
    kTextEmptySeat,
    kTextHelloIgnored,
    kTextSecondLoginIgnored,
    kHandlerLoginInfo,
    kRoomTextCount
};

// The text in CP932.
const char* RoomText(RoomTextId id);
