#include "desktop/app/QtChineseTexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdio>

namespace mv {

namespace {

const QString translatorName = QStringLiteral("morvanteelQtChineseTexts");

// Qt's translation, and this desktop's name of the key Qt calls Meta: the key a shortcut's text
// names must be the one printed on the keyboard, Super (the Windows key).
class ChineseTexts final : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override
    {
        if (qstrcmp(context, "QShortcut") == 0 && qstrcmp(sourceText, "Meta") == 0)
            return QStringLiteral("Super");
        return QTranslator::translate(context, sourceText, disambiguation, n);
    }
};

} // namespace

QString qtChineseTranslationFile()
{
    return QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath)).filePath(QStringLiteral("qtbase_zh_CN.qm"));
}

bool installQtChineseTexts(QCoreApplication& application)
{
    if (application.findChild<QTranslator*>(translatorName, Qt::FindDirectChildrenOnly))
        return true;
    auto* translator = new ChineseTexts(&application);
    translator->setObjectName(translatorName);
    const QString file = qtChineseTranslationFile();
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
