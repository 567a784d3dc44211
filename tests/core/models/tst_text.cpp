#include "core/models/PlatformWords.h"
#include "core/models/Text.h"

#include <QtTest>

#include <QRandomGenerator>

using namespace mv;
using namespace Qt::StringLiterals;

class TextTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The helper must not follow the process locale: CI runs under C.UTF-8.
        QLocale::setDefault(QLocale::c());
    }

    void comparesNamesLikeAFileManager_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("sign");
        // Digits compare by value, letter case is ignored, Han names order by pinyin.
        QTest::newRow("numeric") << "文件2" << "文件10" << -1;
        QTest::newRow("numeric latin") << "Photo 9.png" << "Photo 10.png" << -1;
        QTest::newRow("case ignored") << "readme" << "README" << 0;
        QTest::newRow("case ignored in order") << "apple" << "Banana" << -1;
        QTest::newRow("pinyin li before zhang") << "李" << "张" << -1;
        QTest::newRow("pinyin a before zhong") << "阿里" << "中文" << -1;
        QTest::newRow("equal") << "报告" << "报告" << 0;
    }

    void comparesNamesLikeAFileManager()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, sign);
        const auto normalise = [](int r) { return r < 0 ? -1 : (r > 0 ? 1 : 0); };
        QCOMPARE(normalise(text::compareNames(a, b)), sign);
        QCOMPARE(normalise(text::compareNames(b, a)), -sign);
        QCOMPARE(normalise(text::nameSortKey(a).compare(text::nameSortKey(b))), sign);
    }

    void countsUserPerceivedCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("count");
        QTest::newRow("empty") << QString() << qsizetype(0);
        QTest::newRow("ascii") << "abc" << qsizetype(3);
        QTest::newRow("chinese") << "澄栩便签" << qsizetype(4);
        QTest::newRow("combining accent") << QStringLiteral("e\u0301") << qsizetype(1);
        QTest::newRow("family emoji") << QStringLiteral("👨‍👩‍👧‍👦") << qsizetype(1);
        QTest::newRow("flag") << QStringLiteral("🇨🇳") << qsizetype(1);
        QTest::newRow("crlf is one") << "a\r\nb" << qsizetype(3);
    }

    void countsUserPerceivedCharacters()
    {
        QFETCH(QString, text);
        QFETCH(qsizetype, count);
        QCOMPARE(text::characterCount(text), count);
    }

    void findsTextIgnoringCaseAndNormalisation_data()
    {
        QTest::addColumn<QString>("haystack");
        QTest::addColumn<QString>("needle");
        QTest::addColumn<bool>("found");
        QTest::newRow("case") << "Quarterly REPORT.pdf" << "report" << true;
        QTest::newRow("chinese") << "季度报告.pdf" << "报告" << true;
        QTest::newRow("decomposed needle") << QStringLiteral("caf\u00e9") << QStringLiteral("cafe\u0301") << true;
        QTest::newRow("decomposed haystack") << QStringLiteral("cafe\u0301 noir") << QStringLiteral("CAF\u00c9") << true;
        QTest::newRow("accent matters") << "cafe" << QStringLiteral("caf\u00e9") << false;
        QTest::newRow("absent") << "notes.txt" << "pdf" << false;
        QTest::newRow("empty needle occurs nowhere") << "anything" << "" << false;
    }

    void findsTextIgnoringCaseAndNormalisation()
    {
        QFETCH(QString, haystack);
        QFETCH(QString, needle);
        QFETCH(bool, found);
        QCOMPARE(text::containsCaseInsensitive(haystack, needle), found);
    }

    // The exact search finds what a plain search finds, from every starting point, for needles
    // of every length around its eight-wide steps, in texts of few code units (so that first
    // and last units agree often where the middle does not), high ones among them.
    void findsWhatAPlainSearchFinds()
    {
        const QString units = QStringLiteral("ab\u62a5\uffff\u8000\u00e9");
        QRandomGenerator random(27);
        const auto randomText = [&](qsizetype size) {
            QString made;
            for (qsizetype i = 0; i < size; ++i)
                made += units[random.bounded(int(units.size()))];
            return made;
        };
        int mismatches = 0;
        for (int round = 0; round < 3000 && mismatches < 10; ++round) {
            const QString haystack = randomText(random.bounded(0, 60));
            // Mostly pieces of the haystack, so that they are found, some far in.
            QString needle;
            if (!haystack.isEmpty() && random.bounded(3) != 0) {
                const qsizetype at = random.bounded(int(haystack.size()));
                needle = haystack.mid(at, random.bounded(1, 20));
            } else {
                needle = randomText(random.bounded(1, 20));
            }
            for (qsizetype from = 0; from <= haystack.size() + 1; ++from) {
                const qsizetype plain = from > haystack.size() ? -1 : QStringView(haystack).indexOf(needle, from);
                const qsizetype found = text::indexOf(haystack, needle, from);
                if (found != plain) {
                    ++mismatches;
                    qWarning() << "in" << haystack << "for" << needle << "from" << from << ":" << found << "not" << plain;
                }
            }
        }
        QCOMPARE(mismatches, 0);
        // A needle found at the very end of a long text, past the last full step.
        const QString tail = QString(1000, u'a') + u"ab"_s;
        QCOMPARE(text::indexOf(tail, u"ab"_s), 1000);
        QCOMPARE(text::indexOf(tail, u"b"_s), 1001);
        QCOMPARE(text::indexOf(tail, u"abb"_s), -1);
        // An empty needle is found nowhere, and a start before the text finds nothing.
        QCOMPARE(text::indexOf(tail, QString()), -1);
        QCOMPARE(text::indexOf(tail, u"a"_s, -1), -1);
    }

    void namesThisDesktopsKeysAndPlaces_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("shownAsGlobalHotKey");
        QTest::newRow("undo hint") << "（可用 ⌘Z 撤销）" << "（可用 Ctrl+Z 撤销）" << "（可用 Super+Z 撤销）";
        QTest::newRow("search key") << "SpotSearch 检索 (⌘K)" << "SpotSearch 检索 (Ctrl+K)"
                                    << "SpotSearch 检索 (Super+K)";
        QTest::newRow("option") << "⌥Space" << "Alt+Space" << "Alt+Space";
        QTest::newRow("file manager") << "在访达中显示" << "在文件管理器中显示" << "在文件管理器中显示";
        QTest::newRow("trash") << "移到废纸篓" << "移到回收站" << "移到回收站";
        QTest::newRow("nothing to map") << "已重做" << "已重做" << "已重做";
    }

    // In a window Command is Ctrl; in a hot key of the whole desktop it is Super, so that Ctrl
    // with a letter stays with the program that has the focus.
    void namesThisDesktopsKeysAndPlaces()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(QString, shownAsGlobalHotKey);
        QCOMPARE(withPlatformWords(text), shown);
        QCOMPARE(withGlobalHotKeyWords(text), shownAsGlobalHotKey);
    }
};

QTEST_GUILESS_MAIN(TextTest)
#include "tst_text.moc"
