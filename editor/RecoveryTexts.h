#pragma once
// Texts of the recovery copy that the editor shows.
#include <string_view>

namespace editor {

// The question at start and after an open when a copy of an editor that ended is found; the
// story's name and the copy's time follow it (kRecoveryDetail), and the answers are the buttons.
inline constexpr std::u16string_view kRecoveryQuestion =
    u"前回保存されずに終了したお話があります。復元しますか?";
// "%1" is the story's file name (or kUntitledName), "%2" the time the copy was written.
inline constexpr std::u16string_view kRecoveryDetail = u"お話: %1\n復元用コピーの時刻: %2";
inline constexpr std::u16string_view kRestoreButton = u"復元";
inline constexpr std::u16string_view kDiscardButton = u"破棄";
inline constexpr std::u16string_view kLaterButton = u"後で";
inline constexpr std::u16string_view kUntitledName = u"無題";
// Message box over copies that cannot be read; for each, the story's name (kRecoveryStoryName,
// when its record tells it), the copy's place and the reason follow.
inline constexpr std::u16string_view kRecoveryUnreadableText =
    u"復元用のコピーを読めませんでした。消さずに次の場所に残してあります。";
inline constexpr std::u16string_view kRecoveryStoryName = u"お話: %1";
// Status bar, once, when the recovery folder cannot be written; the reason follows.
inline constexpr std::u16string_view kRecoveryWriteFailedText =
    u"復元用のコピーを保存できません（編集はそのまま続けられます）: ";

}  // namespace editor
