#pragma once
// The word at the end of an export: what was written and where, with a button that opens the
// folder holding it in the desktop's file manager.
#include <QString>
#include <filesystem>

class QWidget;

namespace editor {

// Shows "heading" and the written path in a window titled 「書き出し完了」; 「フォルダーを開く」
// opens the folder of written (written itself when it is a folder).
void SayExported(QWidget* parent, const QString& heading, const std::filesystem::path& written);

}  // namespace editor
