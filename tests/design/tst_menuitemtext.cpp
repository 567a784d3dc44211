#include "design/MenuItemText.h"
#include "support/MenuTexts.h"

#include <QAction>
#include <QtTest>

using namespace mv;
using namespace Qt::StringLiterals;

class MenuItemTextTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every "&" is doubled, so that none marks a mnemonic; a tab becomes a space, so that the
    // rest is not moved to the shortcut column. A menu then draws the text as typed (the tab
    // as a space), and so does an action's icon text.
    void shownAsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << u"研发文档"_s << u"研发文档"_s << u"研发文档"_s;
        QTest::newRow("empty") << QString() << QString() << QString();
        QTest::newRow("ampersand") << u"R&D 研发"_s << u"R&&D 研发"_s << u"R&D 研发"_s;
        QTest::newRow("spaced ampersand") << u"Tom & Jerry"_s << u"Tom && Jerry"_s << u"Tom & Jerry"_s;
        QTest::newRow("two in a row") << u"A&&B"_s << u"A&&&&B"_s << u"A&&B"_s;
        QTest::newRow("leading") << u"&研发"_s << u"&&研发"_s << u"&研发"_s;
        QTest::newRow("trailing") << u"研发&"_s << u"研发&&"_s << u"研发&"_s;
        QTest::newRow("alone") << u"&"_s << u"&&"_s << u"&"_s;
        QTest::newRow("tab") << u"R&D\t实验室"_s << u"R&&D 实验室"_s << u"R&D 实验室"_s;
    }

    void shownAsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QAction action(menuItemText(typed));
        QCOMPARE(action.text(), stored);
        QCOMPARE(shownMenuText(action.text()), shown);
        QCOMPARE(action.iconText(), shown);
    }
};

QTEST_MAIN(MenuItemTextTest)
#include "tst_menuitemtext.moc"
