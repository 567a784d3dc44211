#pragma once

#include <QString>

class QCoreApplication;

namespace mv {

// Qt's own texts (a file dialog's labels, a text field's context menu, a dialog's standard
// buttons) in Chinese like the rest of the interface, whatever the locale says. Qt's Chinese
// translation comes from its translations folder (Debian's qt6-translations-l10n). Installed
// once per application, before the first widget is made: Qt reads most of these texts when a
// widget is built. False, with a warning, when the translation cannot be loaded; Qt then
// speaks English.
bool installQtChineseTexts(QCoreApplication& application);

// The file installQtChineseTexts() reads.
QString qtChineseTranslationFile();

} // namespace mv
