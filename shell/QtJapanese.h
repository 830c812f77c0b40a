#pragma once
// Qt's own texts (file dialogs, message-box buttons, context menus of text boxes) in Japanese, as
// the rest of the interface is, whatever language the system is set to.
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

// Loads Qt's Japanese translation into app. Without the translation installed the dialogs stay
// in English; nothing else changes.
inline void InstallQtJapanese(QCoreApplication& app) {
  auto* translator = new QTranslator(&app);
  if (translator->load(QStringLiteral("qtbase_ja"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(translator);
  } else {
    delete translator;
  }
}
