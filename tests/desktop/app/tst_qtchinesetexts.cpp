#include "design/GlassStyle.h"
#include "desktop/controlcenter/BackupCardView.h"
#include "desktop/app/QtChineseTexts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTranslator>
#include <QtTest>

#include <memory>

using namespace mv;
using namespace Qt::StringLiterals;

namespace {

// A text of Qt's that reads Chinese: some Han characters, and no Latin word left once the
// keyboard mnemonic ("(&U)") and the shortcut after a tab are set aside.
bool readsChinese(QString text)
{
    text = text.section(u'\t', 0, 0);
    text.remove(QRegularExpression(u"\\(&.\\)"_s));
    text.remove(u'&');
    static const QRegularExpression han(u"\\p{Han}"_s);
    static const QRegularExpression latin(u"[A-Za-z]"_s);
    return text.contains(han) && !text.contains(latin);
}

QString screensFolder()
{
    const QString folder = QStringLiteral(MORVANTEEL_BUILD_DIR "/screens/qt-chinese-texts");
    QDir().mkpath(folder);
    return folder;
}

} // namespace

// The interface is Chinese whatever the locale: Qt's own texts too, with the locale of a
// plain C session.
class QtChineseTextsTest final : public QObject {
    Q_OBJECT

public:
    static void initMain()
    {
        qputenv("LC_ALL", "C");
        qputenv("LANG", "C");
        qunsetenv("LANGUAGE");
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The file dialog keeps its history in Qt's settings: not in the real home.
        QStandardPaths::setTestModeEnabled(true);
        if (!QFileInfo::exists(qtChineseTranslationFile()))
            QSKIP(qPrintable(u"Qt's Chinese translation "_s + qtChineseTranslationFile()
                             + u" is not installed (Debian package qt6-translations-l10n, installed by scripts/setup)"_s));
        // The locale alone would leave Qt in English.
        QCOMPARE(QLocale::system().name(), u"C"_s);
        QVERIFY(installQtChineseTexts(*qApp));
        installGlassLook(*qApp);
    }

    // A second call changes nothing: one translator, one set of texts.
    void installingTwiceKeepsOneTranslator()
    {
        QVERIFY(installQtChineseTexts(*qApp));
        QCOMPARE(qApp->findChildren<QTranslator*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    }

    // A shortcut's text names the keys as they are printed: the search hot key reads Super+K,
    // not Meta+K, in the menus; Ctrl keeps its name.
    void keyNamesAreThoseOnTheKeyboard()
    {
        QCOMPARE(QKeySequence(Qt::META | Qt::Key_K).toString(QKeySequence::NativeText), u"Super+K"_s);
        QCOMPARE(QKeySequence(Qt::CTRL | Qt::Key_Z).toString(QKeySequence::NativeText), u"Ctrl+Z"_s);
    }

    // Undo, Redo, Cut, Copy, Paste, Delete and Select All of a text field's menu.
    void aTextFieldsMenuReadsChinese()
    {
        QLineEdit field;
        field.setText(u"围栏"_s);
        field.selectAll();
        const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
        int texts = 0;
        for (const QAction* action : menu->actions()) {
            if (action->isSeparator())
                continue;
            QVERIFY2(readsChinese(action->text()), qPrintable(action->text()));
            ++texts;
        }
        QVERIFY(texts >= 6);
        menu->adjustSize();
        QVERIFY(menu->grab().save(screensFolder() + u"/line-edit-menu.png"_s));
    }

    void standardButtonsReadChinese_data()
    {
        QTest::addColumn<QDialogButtonBox::StandardButton>("button");
        QTest::newRow("Cancel") << QDialogButtonBox::Cancel;
        QTest::newRow("OK") << QDialogButtonBox::Ok;
        QTest::newRow("Yes") << QDialogButtonBox::Yes;
        QTest::newRow("No") << QDialogButtonBox::No;
        QTest::newRow("Open") << QDialogButtonBox::Open;
        QTest::newRow("Save") << QDialogButtonBox::Save;
        QTest::newRow("Close") << QDialogButtonBox::Close;
    }

    void standardButtonsReadChinese()
    {
        QFETCH(QDialogButtonBox::StandardButton, button);
        QDialogButtonBox box(button);
        QVERIFY2(readsChinese(box.button(button)->text()), qPrintable(box.button(button)->text()));
    }

    // The program's file dialogs are Qt's own: every label, button, tool tip and column
    // heading of them, for a folder, a file to open and a file to save.
    void fileDialogsReadChinese_data()
    {
        QTest::addColumn<QFileDialog::FileMode>("mode");
        QTest::addColumn<QFileDialog::AcceptMode>("accept");
        QTest::newRow("folder") << QFileDialog::Directory << QFileDialog::AcceptOpen;
        QTest::newRow("open") << QFileDialog::ExistingFile << QFileDialog::AcceptOpen;
        QTest::newRow("save") << QFileDialog::AnyFile << QFileDialog::AcceptSave;
    }

    void fileDialogsReadChinese()
    {
        QFETCH(QFileDialog::FileMode, mode);
        QFETCH(QFileDialog::AcceptMode, accept);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFileDialog dialog(nullptr, u"选择"_s, dir.path());
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        dialog.setFileMode(mode);
        dialog.setAcceptMode(accept);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));

        QStringList texts;
        for (const QLabel* label : dialog.findChildren<QLabel*>()) {
            if (label->isVisibleTo(&dialog) && !label->text().isEmpty())
                texts.append(label->text());
        }
        for (const QAbstractButton* button : dialog.findChildren<QPushButton*>()) {
            if (button->isVisibleTo(&dialog))
                texts.append(button->text());
        }
        for (const QToolButton* button : dialog.findChildren<QToolButton*>()) {
            if (button->isVisibleTo(&dialog) && !button->toolTip().isEmpty())
                texts.append(button->toolTip());
        }
        const auto* model = dialog.findChild<QFileSystemModel*>();
        QVERIFY(model);
        for (int column = 0; column < model->columnCount(); ++column)
            texts.append(model->headerData(column, Qt::Horizontal).toString());
        QVERIFY(texts.size() >= 10);
        for (const QString& text : std::as_const(texts))
            QVERIFY2(readsChinese(text), qPrintable(text));

        QVERIFY(dialog.grab().save(screensFolder() + u"/file-dialog-"_s + QString::fromLatin1(QTest::currentDataTag())
                                   + u".png"_s));
        dialog.reject();
    }

    // The backup card's reset alert, and the alert a refused launch shows with its one
    // standard button.
    void alertsReadChinese()
    {
        const std::unique_ptr<QMessageBox> reset = BackupCardView::makeResetAlert(nullptr);
        QVERIFY(!reset->buttons().isEmpty());
        for (const QAbstractButton* button : reset->buttons())
            QVERIFY2(readsChinese(button->text()), qPrintable(button->text()));
        reset->show();
        QVERIFY(QTest::qWaitForWindowExposed(reset.get()));
        QVERIFY(reset->grab().save(screensFolder() + u"/reset-alert.png"_s));
        reset->hide();

        QMessageBox refused(QMessageBox::Warning, u"Morvanteel"_s, u"链接过长，无法交给正在运行的 Morvanteel。"_s,
                            QMessageBox::Ok);
        const QList<QAbstractButton*> buttons = refused.buttons();
        QCOMPARE(buttons.size(), 1);
        QVERIFY2(readsChinese(buttons.first()->text()), qPrintable(buttons.first()->text()));
    }
};

QTEST_MAIN(QtChineseTextsTest)
#include "tst_qtchinesetexts.moc"
