/*
 * Holds the editor's commands as constexpr tables in static storage. Each command has one entry
 * with its menu text, keys and prompt. Each menu popup is a list of command ids with separators,
 * and the toolbar is a list of ids with short labels. The accessors hand out spans and string
 * views into these tables, which stay valid for the whole run. Menus and toolbar name commands
 * only by id, so FindCommand turns a popup or toolbar entry into its text and keys.
 */
#include "editor/shell/CommandTable.h"

#include <algorithm>
#include <array>

namespace editor::shell {

namespace {

// Entries run in menu order. The menu text carries the mnemonic and, after a tab, the key shown;
// key and secondKey are what gets bound, as with Undo's Ctrl+Z plus Alt+Backspace. An entry whose
// prompt has no line break, such as RecentFiles, has status text only, and an empty prompt gives
// neither.
constexpr CommandInfo kCommands[] = {
    {Command::New, "新規作成(&N)\tCtrl+N", "Ctrl+N", "", "新規にファイルを作成\n新規ファイル"},
    {Command::Open, "開く(&O)...\tCtrl+O", "Ctrl+O", "", "既存のファイルを開く\n開く"},
    {Command::Save, "上書き保存(&S)\tCtrl+S", "Ctrl+S", "", "作業中のファイルを上書きして保存\n保存"},
    {Command::SaveAs, "名前を付けて保存(&A)...", "", "", "作業中のファイルを新しい名前で保存\n名前をつけて保存"},
    {Command::Update, "更新(&U)", "", "", "ファイルを保存して最新の状態を読み込む\n更新"},
    {Command::Import, "読み込み(&I)\tCtrl+I", "Ctrl+I", "", "読み込み\n読込"},
    {Command::WindowsExport, "Linux書き出し(&E)", "", "", "書き出し\n書出"},
    {Command::BrowserExportNivolux, "Nivolux3D書き出し(&B)", "", "", "ブラウザ向けに書き出し\nブラウザ書出"},
    {Command::BrowserExportKestrum, "Kestrum3D書き出し(&T)", "", "", ""},
    {Command::JavaExport, "Java書き出し(&J)", "", "", "Java書き出し\nJava書出"},
    {Command::VideoExport, "動画書き出し(&M)...", "", "", "物語を動画ファイルに書き出し\n動画書出"},
    {Command::RecentFiles, "最近使ったファイル", "", "", "指定のファイルを開く"},
    {Command::Exit, "アプリケーションの終了(&X)", "", "", "アプリケーションを終了し、ファイルの保存を指示\n終了"},
    {Command::Undo, "元に戻す(&U)\tCtrl+Z", "Ctrl+Z", "Alt+Backspace", "直前に行った動作を元に戻す\n元に戻す"},
    {Command::Redo, "やり直し(&R)\tCtrl+Y", "Ctrl+Y", "", "取り消した操作をやり直す\nやり直す"},
    {Command::Cut, "切り取り(&T)\tCtrl+X", "Ctrl+X", "Shift+Del", "選択範囲を切り取ってクリップボードに保存\n切り取り"},
    {Command::Copy, "コピー(&C)\tCtrl+C", "Ctrl+C", "Ctrl+Ins", "選択範囲をコピーしてクリップボードに保存\nコピー"},
    {Command::Paste, "貼り付け(&P)\tCtrl+V", "Ctrl+V", "Shift+Ins", "クリップボードの内容を貼り付け\n貼り付け"},
    {Command::Delete, "削除(&D)\tCtrl+D", "Ctrl+D", "", "削除\n削除"},
    {Command::CutColumn, "1列切り取り(&K)\tCtrl+B", "Ctrl+B", "", "1列全部切り取り\n1列切取"},
    {Command::DuplicateColumn, "1列複製(&Y)\tCtrl+J", "Ctrl+J", "", "1列全部複製\n1列複製"},
    {Command::RemoveModel, "モデル削除(&E)\tCtrl+E", "Ctrl+E", "", "モデルを削除\nモデル削除"},
    {Command::TranslateMode, "平行移動(&T)\tCtrl+T", "Ctrl+T", "", "平行移動\n平行移動"},
    {Command::RotateMode, "回転(&R)\tCtrl+R", "Ctrl+R", "", "回転\n回転"},
    {Command::ScaleMode, "拡大縮小(&L)\tCtrl+L", "Ctrl+L", "", "拡大縮小\n拡大縮小"},
    {Command::CameraGaze, "カメラ注視(&G)\tCtrl+G", "Ctrl+G", "", "カメラを選択中のモデルに向ける\nカメラ注視"},
    {Command::First, "最初(&F)\tCtrl+F", "Ctrl+F", "", "最初のフレーム\n最初"},
    {Command::Previous, "前へ(&P)\tCtrl+P", "Ctrl+P", "", "前のフレームへ\n前へ"},
    {Command::Next, "次へ(&N)\tCtrl+A", "Ctrl+A", "", "次のフレーム\n次へ"},
    {Command::Run, "実行(&E)\tCtrl+U", "Ctrl+U", "", "実行\n実行"},
    {Command::BackColor, "背景色(&B)", "", "", "背景色\n背景色"},
    {Command::CameraReset, "カメラ初期化(&C)", "", "", "カメラ初期化\nカメラ初期化"},
    {Command::Settings, "ドキュメント設定(&G)", "", "", "設定\n設定"},
    {Command::FontColor, "フォント色(&F)", "", "", "フォントカラー\nフォント色"},
    {Command::Player1, "Player1(&1)", "", "",
     "Playerで、吹き出しクリックで次へ進んでカメラ自動移動\nPlayer1"},
    {Command::Player2, "Player2(&2)", "", "",
     "Playerで、右ドラッグでカメラ回転、カーソルキーでカメラ移動、吹き出しクリックで次へ進む\nPlayer2"},
    {Command::Player3, "Player3(&3)", "", "",
     "Playerで、マウスホイール回転で、時間が進みカメラ自動移動\nPlayer3"},
    {Command::Player4, "Player4(&4)", "", "",
     "Playerで、右ドラッグでカメラ回転、カーソルキーでカメラ移動、吹き出しにカメラ焦点を当てたらセリフ表示・再生し、吹き出しクリックで次へ進む\nPlayer4"},
    {Command::Player5, "Player5(&5)", "", "",
     "Playerで、吹き出しの中心の周りをカメラが回り、ドラッグで回し、吹き出しクリックで次へ進む\n"
     "Player5"},
    {Command::Player6, "Player6(&6)", "", "",
     "音楽ゲーム用プレイヤー。Playerで、音が鳴っていない間に吹き出しクリックで次へ進んでカメラ"
     "自動移動、前には戻らない\nPlayer6"},
    {Command::ToolBar, "ツール バー(&T)", "", "", "ツール バーの 表示/非表示\nツール バーの表示切り替え"},
    {Command::StatusBar, "ステータス バー(&S)", "", "",
     "ステータス バーの表示/非表示\nステータス バーの表示切り替え"},
    {Command::Help, "目次(&H)\tCtrl+H", "Ctrl+H", "", "ヘルプファイル\nヘルプ"},
    {Command::About, "バージョン情報 Vurur Varirer(&A)...", "", "",
     "プログラム情報、バージョン、著作権を表示します。\nバージョン情報"},
};

// Each line one group of the menu, ending with its separator.
constexpr Command kFileMenu[] = {
    Command::New, Command::Open, Command::Save, Command::SaveAs, Command::Separator,
    Command::Update, Command::Import, Command::Separator,
    Command::WindowsExport, Command::BrowserExportNivolux, Command::BrowserExportKestrum,
    Command::JavaExport, Command::VideoExport, Command::Separator,
    Command::RecentFiles, Command::Separator,
    Command::Exit};
// Four groups, with no separator after the last.
constexpr Command kEditMenu[] = {
    Command::Undo, Command::Redo, Command::Separator,
    Command::Cut, Command::Copy, Command::Paste, Command::Delete, Command::Separator,
    Command::CutColumn, Command::DuplicateColumn, Command::Separator,
    Command::RemoveModel};
// Separators stand only between groups, so this popup ends with CameraGaze alone.
constexpr Command kOperateMenu[] = {Command::TranslateMode, Command::RotateMode,
                                    Command::ScaleMode, Command::Separator, Command::CameraGaze};
constexpr Command kControlMenu[] = {Command::First, Command::Previous, Command::Next,
                                    Command::Separator, Command::Run};
// The setting, player and view popups are each a single group, with no separator.
constexpr Command kSettingMenu[] = {Command::BackColor, Command::CameraReset, Command::Settings,
                                    Command::FontColor};
constexpr Command kPlayerMenu[] = {Command::Player1, Command::Player2, Command::Player3,
                                   Command::Player4, Command::Player5, Command::Player6};
constexpr Command kViewMenu[] = {Command::ToolBar, Command::StatusBar};
constexpr Command kHelpMenu[] = {Command::Help, Command::Separator, Command::About};

// Eight popups in menu-bar order; each span views one of the arrays above.
constexpr MenuPopup kPopups[] = {
    {"ファイル(&F)", kFileMenu}, {"編集(&E)", kEditMenu},       {"操作(&O)", kOperateMenu},
    {"制御(&C)", kControlMenu},  {"設定(&S)", kSettingMenu},    {"プレイヤー(&P)", kPlayerMenu},
    {"表示(&V)", kViewMenu},     {"ヘルプ(&H)", kHelpMenu},
};

// Command::Separator with an empty label marks a gap, and the last button runs About, not Help.
constexpr ToolbarButton kToolbar[] = {
    {Command::New, "新規"},
    {Command::Open, "開く"},
    {Command::Save, "保存"},
    {Command::Separator, ""},
    {Command::Update, "更新"},
    {Command::Separator, ""},
    {Command::Import, "読込"},
    {Command::Separator, ""},
    {Command::Undo, "Undo"},
    {Command::Redo, "Redo"},
    {Command::Separator, ""},
    {Command::Cut, "切取"},
    {Command::Copy, "ｺﾋﾟｰ"},
    {Command::Paste, "貼付"},
    {Command::Delete, "削除"},
    {Command::Separator, ""},
    {Command::TranslateMode, "移動"},
    {Command::RotateMode, "回転"},
    {Command::ScaleMode, "拡縮"},
    {Command::Separator, ""},
    {Command::CameraGaze, "注視"},
    {Command::Separator, ""},
    {Command::First, "最初"},
    {Command::Previous, "前へ"},
    {Command::Next, "次へ"},
    {Command::Separator, ""},
    {Command::Run, "実行"},
    {Command::Separator, ""},
    {Command::About, "ﾍﾙﾌﾟ"},
};
// Fixes the count the header states; adding or removing a button means changing this number and
// that comment together.
static_assert(std::size(kToolbar) == 29);

}  // namespace

std::span<const CommandInfo> Commands() { return kCommands; }

// A linear search over the 44 entries. Separator has no entry, so it gives null, as does any id
// missing from the table.
const CommandInfo* FindCommand(Command id) {
  const auto it = std::find_if(std::begin(kCommands), std::end(kCommands),
                               [id](const CommandInfo& c) { return c.id == id; });
  return it == std::end(kCommands) ? nullptr : &*it;
}

std::span<const MenuPopup> MenuPopups() { return kPopups; }

std::span<const ToolbarButton> ToolbarButtons() { return kToolbar; }

std::string_view StatusText(std::string_view prompt) {
  // When there is no break, find gives npos and substr keeps the whole prompt; an empty prompt
  // gives empty.
  return prompt.substr(0, prompt.find('\n'));
}

std::string_view TooltipText(std::string_view prompt) {
  // With no break the tooltip is empty; "Save the file\nSave" gives "Save".
  const auto br = prompt.find('\n');
  return br == std::string_view::npos ? std::string_view{} : prompt.substr(br + 1);
}

}  // namespace editor::shell
