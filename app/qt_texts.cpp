/*
 * Loads Qt's qtbase translation for Chinese (China) and installs it. The application owns the
 * translator, which is deleted at once if loading fails.
 */
#include "app/qt_texts.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace app {

bool InstallQtTexts(QCoreApplication& application) {
    auto* texts = new QTranslator(&application);
    if (!texts->load(QLocale(QLocale::Chinese, QLocale::China), "qtbase", "_",
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete texts;
        return false;
    }
    return QCoreApplication::installTranslator(texts);
}

}  // namespace app
