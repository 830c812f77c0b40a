#include "editor/shell/CommandTable.h"

#include <algorithm>
#include <array>

namespace editor::shell {

namespace {

constexpr CommandInfo kCommands[] = {
    {kCmdNew, "新規作成(&N)\tCtrl+N", "Ctrl+N", "", "新規にファイルを作成\n新規ファイル"},
    {kCmdOpen, "開く(&O)...\tCtrl+O", "Ctrl+O", "", "既存のファイルを開く\n開く"},
    {kCmdSave, "上書き保存(&S)\tCtrl+S", "Ctrl+S", "", "作業中のファイルを上書きして保存\n保存"},
    {kCmdSaveAs, "名前を付けて保存(&A)...", "", "", "作業中のファイルを新しい名前で保存\n名前をつけて保存"},
    {kCmdUpdate, "更新(&U)", "", "", "ファイルを保存して最新の状態を読み込む\n更新"},
    {kCmdImport, "読み込み(&I)\tCtrl+I", "Ctrl+I", "", "読み込み\n読込"},
    {kCmdWindowsExport, "Windows書き出し(&E)", "", "", "書き出し\n書出"},
    {kCmdNivoluxExport, "Nivolux3D書き出し(&B)", "", "", "ブラウザ向けに書き出し\nブラウザ書出"},
    {kCmdKestrumExport, "Kestrum3D書き出し(&T)", "", "", ""},
    {kCmdJavaExport, "Java書き出し(&J)", "", "", "Java書き出し\nJava書出"},
    {kCmdVideoExport, "動画書き出し(&M)...", "", "", "物語を動画ファイルに書き出し\n動画書出"},
    {kCmdRecentFiles, "最近使ったファイル", "", "", "指定のファイルを開く"},
    {kCmdExit, "アプリケーションの終了(&X)", "", "", "アプリケーションを終了し、ファイルの保存を指示\n終了"},
    {kCmdUndo, "元に戻す(&U)\tCtrl+Z", "Ctrl+Z", "Alt+Backspace", "直前に行った動作を元に戻す\n元に戻す"},
    {kCmdRedo, "やり直し(&R)\tCtrl+Y", "Ctrl+Y", "", "取り消した操作をやり直す\nやり直す"},
    {kCmdCut, "切り取り(&T)\tCtrl+X", "Ctrl+X", "Shift+Del", "選択範囲を切り取ってクリップボードに保存\n切り取り"},
    {kCmdCopy, "コピー(&C)\tCtrl+C", "Ctrl+C", "Ctrl+Ins", "選択範囲をコピーしてクリップボードに保存\nコピー"},
    {kCmdPaste, "貼り付け(&P)\tCtrl+V", "Ctrl+V", "Shift+Ins", "クリップボードの内容を貼り付け\n貼り付け"},
    {kCmdDelete, "削除(&D)\tCtrl+D", "Ctrl+D", "", "削除\n削除"},
    {kCmdCutColumn, "1列切り取り(&K)\tCtrl+B", "Ctrl+B", "", "1列全部切り取り\n1列切取"},
    {kCmdDuplicateColumn, "1列複製(&Y)\tCtrl+J", "Ctrl+J", "", "1列全部複製\n1列複製"},
    {kCmdRemoveModel, "モデル削除(&E)\tCtrl+E", "Ctrl+E", "", "モデルを削除\nモデル削除"},
    {kCmdTranslate, "平行移動(&T)\tCtrl+T", "Ctrl+T", "", "平行移動\n平行移動"},
    {kCmdRotate, "回転(&R)\tCtrl+R", "Ctrl+R", "", "回転\n回転"},
    {kCmdScale, "拡大縮小(&L)\tCtrl+L", "Ctrl+L", "", "拡大縮小\n拡大縮小"},
    {kCmdCameraGaze, "カメラ注視(&G)\tCtrl+G", "Ctrl+G", "", "カメラを選択中のモデルに向ける\nカメラ注視"},
    {kCmdFirst, "最初(&F)\tCtrl+F", "Ctrl+F", "", "最初のフレーム\n最初"},
    {kCmdPrevious, "前へ(&P)\tCtrl+P", "Ctrl+P", "", "前のフレームへ\n前へ"},
    {kCmdNext, "次へ(&N)\tCtrl+A", "Ctrl+A", "", "次のフレーム\n次へ"},
    {kCmdRun, "実行(&E)\tCtrl+U", "Ctrl+U", "", "実行\n実行"},
    {kCmdBackColor, "背景色(&B)", "", "", "背景色\n背景色"},
    {kCmdCameraReset, "カメラ初期化(&C)", "", "", "カメラ初期化\nカメラ初期化"},
    {kCmdSettings, "ドキュメント設定(&G)", "", "", "設定\n設定"},
    {kCmdFontColor, "フォント色(&F)", "", "", "フォントカラー\nフォント色"},
    {kCmdPlayer1, "Player1(&1)", "", "",
     "Player64.exeで、吹き出しクリックで次へ進んでカメラ自動移動\nPlayer1"},
    {kCmdPlayer2, "Player2(&2)", "", "",
     "Player64,exeで、右ドラッグでカメラ回転、カーソルキーでカメラ移動、吹き出しクリックで次へ進む\nPlayer2"},
    {kCmdPlayer3, "Player3(&3)", "", "",
     "Player64.exeで、マウスホイール回転で、時間が進みカメラ自動移動\nPlayer3"},
    {kCmdPlayer4, "Player4(&4)", "", "",
     "Player64.exeで、右ドラッグでカメラ回転、カーソルキーでカメラ移動、吹き出しにカメラ焦点を当てたらセリフ表示・再生し、吹き出しクリックで次へ進む\nPlayer4"},
    {kCmdPlayer5, "Player5(&5)", "", "", "吹き出し中心にカメラ回転\nPlayer5"},
    {kCmdPlayer6, "Player6(&6)", "", "", "音楽ゲーム用プレイヤー\nPlayer6"},
    {kCmdToolBar, "ツール バー(&T)", "", "", "ツール バーの 表示/非表示\nツール バーの表示切り替え"},
    {kCmdStatusBar, "ステータス バー(&S)", "", "",
     "ステータス バーの表示/非表示\nステータス バーの表示切り替え"},
    {kCmdHelp, "目次(&H)\tCtrl+H", "Ctrl+H", "", "ヘルプファイル\nヘルプ"},
    {kCmdAbout, "バージョン情報 Vurur Varirer(&A)...", "", "",
     "プログラム情報、バージョン、著作権を表示します。\nバージョン情報"},
};

constexpr int kFileMenu[] = {kCmdNew,           kCmdOpen,          kCmdSave,       kCmdSaveAs,
                             0,                 kCmdUpdate,        kCmdImport,     0,
                             kCmdWindowsExport, kCmdNivoluxExport, kCmdKestrumExport,
                             kCmdJavaExport,    kCmdVideoExport,   0,              kCmdRecentFiles, 0,
                             kCmdExit};
constexpr int kEditMenu[] = {kCmdUndo,   kCmdRedo, 0, kCmdCut,       kCmdCopy,
                             kCmdPaste,  kCmdDelete, 0, kCmdCutColumn, kCmdDuplicateColumn,
                             0,          kCmdRemoveModel};
constexpr int kOperateMenu[] = {kCmdTranslate, kCmdRotate, kCmdScale, 0, kCmdCameraGaze};
constexpr int kControlMenu[] = {kCmdFirst, kCmdPrevious, kCmdNext, 0, kCmdRun};
constexpr int kSettingMenu[] = {kCmdBackColor, kCmdCameraReset, kCmdSettings, kCmdFontColor};
constexpr int kPlayerMenu[] = {kCmdPlayer1, kCmdPlayer2, kCmdPlayer3,
                               kCmdPlayer4, kCmdPlayer5, kCmdPlayer6};
constexpr int kViewMenu[] = {kCmdToolBar, kCmdStatusBar};
constexpr int kHelpMenu[] = {kCmdHelp, 0, kCmdAbout};

constexpr MenuPopup kPopups[] = {
    {"ファイル(&F)", kFileMenu}, {"編集(&E)", kEditMenu},       {"操作(&O)", kOperateMenu},
    {"制御(&C)", kControlMenu},  {"設定(&S)", kSettingMenu},    {"プレイヤー(&P)", kPlayerMenu},
    {"表示(&V)", kViewMenu},     {"ヘルプ(&H)", kHelpMenu},
};

constexpr ToolbarButton kToolbar[] = {
    {kCmdNew, "新規"},       {kCmdOpen, "開く"},     {kCmdSave, "保存"},  {0, ""},
    {kCmdUpdate, "更新"},    {0, ""},                {kCmdImport, "読込"}, {0, ""},
    {kCmdUndo, "Undo"},      {kCmdRedo, "Redo"},     {0, ""},             {kCmdCut, "切取"},
    {kCmdCopy, "ｺﾋﾟｰ"},      {kCmdPaste, "貼付"},    {kCmdDelete, "削除"}, {0, ""},
    {kCmdTranslate, "移動"}, {kCmdRotate, "回転"},   {kCmdScale, "拡縮"}, {0, ""},
    {kCmdCameraGaze, "注視"}, {0, ""},               {kCmdFirst, "最初"}, {kCmdPrevious, "前へ"},
    {kCmdNext, "次へ"},      {0, ""},                {kCmdRun, "実行"},   {0, ""},
    {kCmdAbout, "ﾍﾙﾌﾟ"},
};
static_assert(std::size(kToolbar) == 29);

}  // namespace

std::span<const CommandInfo> Commands() { return kCommands; }

const CommandInfo* FindCommand(int id) {
  const auto it = std::find_if(std::begin(kCommands), std::end(kCommands),
                               [id](const CommandInfo& c) { return c.id == id; });
  return it == std::end(kCommands) ? nullptr : &*it;
}

std::span<const MenuPopup> MenuPopups() { return kPopups; }

std::span<const ToolbarButton> ToolbarButtons() { return kToolbar; }

std::string_view StatusText(std::string_view prompt) {
  return prompt.substr(0, prompt.find('\n'));
}

std::string_view TooltipText(std::string_view prompt) {
  const auto br = prompt.find('\n');
  return br == std::string_view::npos ? std::string_view{} : prompt.substr(br + 1);
}

}  // namespace editor::shell
