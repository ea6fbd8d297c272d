// Qt's own texts in the window's language: the buttons and labels of Qt's standard dialogs (the
// file dialog's 打开 and 取消, its 文件名 and 文件类型) read Simplified Chinese like the rest of
// the window. They come from the translations installed with Qt (qtbase_zh_CN.qm, Debian's
// qt6-translations-l10n); where those are missing the dialogs keep Qt's English.
//
// Example: after InstallQtTexts(application) returns true,
//   QCoreApplication::translate("QPlatformTheme", "Cancel") -> "取消"
#pragma once

#include <QCoreApplication>

namespace app {

// Installs the translations into `application`, which keeps them; true when they were found.
bool InstallQtTexts(QCoreApplication& application);

}  // namespace app
