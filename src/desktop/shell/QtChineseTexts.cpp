/*
 * Installs Qt's own Simplified Chinese catalogue from Qt's translations directory as a named
 * translator owned by the application; the name lets a second call find it and stop.
 */
#include "desktop/shell/QtChineseTexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdio>

namespace mv {

namespace {

const QString translatorName = QStringLiteral("morvanteelQtChineseTexts");

} // namespace

QString qtChineseTranslationFile()
{
    return QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath)).filePath(QStringLiteral("qtbase_zh_CN.qm"));
}

bool installQtChineseTexts(QCoreApplication& application)
{
    if (application.findChild<QTranslator*>(translatorName, Qt::FindDirectChildrenOnly))
        return true;
    auto* translator = new QTranslator(&application);
    translator->setObjectName(translatorName);
    const QString file = qtChineseTranslationFile();
    // On a failed load or install the translator is deleted, so the name check finds nothing and a
    // later call tries again; a message goes to stderr.
    if (!translator->load(file) || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        std::fprintf(stderr,
                     "morvanteel: Qt 的中文翻译 %s 无法载入（Debian 软件包 qt6-translations-l10n），"
                     "文件对话框与右键菜单将显示英文。\n",
                     file.toUtf8().constData());
        return false;
    }
    return true;
}

} // namespace mv
