#include "design/DesignFonts.h"
#include "design/GlassTextLabel.h"

#include <QFontMetricsF>
#include <QtTest>

#include <algorithm>
#include <cmath>

using namespace mv;

// How glass text breaks into at most so many lines, the last elided. The lines are kept for
// texts asked again, so an answer must belong to everything it was asked with.
class TextLinesTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void linesFitAndTheLastIsElided_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<int>("maximumLines");
        QTest::addColumn<int>("expectedLines");
        QTest::addColumn<bool>("elided");
        QTest::newRow("fits on one") << QStringLiteral("报告.pdf") << 200.0 << 2 << 1 << false;
        QTest::newRow("wraps to two") << QStringLiteral("第四季度 预算 报告 草稿") << 90.0 << 2 << 2 << false;
        QTest::newRow("too long for two") << QStringLiteral("第四季度预算报告草稿最终版本第二稿修订.pdf") << 60.0 << 2
                                          << 2 << true;
        QTest::newRow("one line only") << QStringLiteral("一个很长很长的文件名称.txt") << 60.0 << 1 << 1 << true;
        QTest::newRow("line ends are spaces") << QStringLiteral("第一行\n第二行") << 400.0 << 2 << 1 << false;
        QTest::newRow("empty") << QString() << 100.0 << 2 << 0 << false;
        QTest::newRow("no room") << QStringLiteral("文字") << 0.0 << 2 << 0 << false;
    }

    void linesFitAndTheLastIsElided()
    {
        QFETCH(QString, text);
        QFETCH(qreal, width);
        QFETCH(int, maximumLines);
        QFETCH(int, expectedLines);
        QFETCH(bool, elided);
        const QFont font = designFont(12);
        const QStringList lines = layoutTextLines(text, font, width, maximumLines);
        QCOMPARE(lines.size(), expectedLines);
        const QFontMetricsF metrics(font);
        for (const QString& line : lines) {
            QVERIFY(!line.contains(u'\n'));
            QVERIFY2(metrics.horizontalAdvance(line) <= width + 0.5, qPrintable(line));
        }
        if (expectedLines > 0)
            QCOMPARE(lines.last().endsWith(QChar(0x2026)), elided);
    }

    // Lines break where the text allows first: at spaces, between ideographs, and after a dot,
    // an underscore or a hyphen joining the words of a file name, but not at the decimal point
    // of a number. Only a word longer than a whole line is cut inside. The width is that of the
    // widest expected line, too narrow for the whole text.
    void wrapsAtBreakOpportunitiesFirst_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("dot in a name") << QStringLiteral("app.AppImage") << QStringList{u"app."_qs, u"AppImage"_qs};
        QTest::newRow("space, then dot")
            << QStringLiteral("Setup app.AppImage") << QStringList{u"Setup app."_qs, u"AppImage"_qs};
        QTest::newRow("underscores") << QStringLiteral("Simulator_HomeWidget")
                                     << QStringList{u"Simulator_"_qs, u"HomeWidget"_qs};
        QTest::newRow("hyphen") << QStringLiteral("release-notes") << QStringList{u"release-"_qs, u"notes"_qs};
        QTest::newRow("decimal point holds") << QStringLiteral("截屏 10.15.png") << QStringList{u"截屏"_qs, u"10.15.png"_qs};
        QTest::newRow("Chinese") << QStringLiteral("产品评审会议纪要") << QStringList{u"产品评审"_qs, u"会议纪要"_qs};
        QTest::newRow("mixed") << QStringLiteral("LiquidGlass设计规范.txt")
                               << QStringList{u"LiquidGlass"_qs, u"设计规范.txt"_qs};
    }

    void wrapsAtBreakOpportunitiesFirst()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        const QFont font = designFont(12, QFont::Medium);
        const QFontMetricsF metrics(font);
        qreal width = 0;
        for (const QString& line : expected)
            width = std::max(width, metrics.horizontalAdvance(line));
        width = std::ceil(width) + 1;
        // The data is sound for this font: the text needs both lines.
        QVERIFY(metrics.horizontalAdvance(text) > width);
        QCOMPARE(layoutTextLines(text, font, width, int(expected.size())), expected);
    }

    // A single word longer than a line is cut where it must, filling the first line, and the last
    // line is elided.
    void anOverlongWordIsCutAnywhere()
    {
        const QString word = QStringLiteral("Supercalifragilisticexpialidocious");
        const QFont font = designFont(12, QFont::Medium);
        const QFontMetricsF metrics(font);
        const qreal width = metrics.horizontalAdvance(word.left(10)) + 1;
        const QStringList lines = layoutTextLines(word, font, width, 2);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.first(), word.left(10));
        QVERIFY(lines.last().endsWith(QChar(0x2026)));
        QVERIFY(word.mid(10).startsWith(lines.last().chopped(1)));
        QVERIFY(metrics.horizontalAdvance(lines.last()) <= width + 0.5);
    }

    // Asked again in another order, with one thing changed at a time, each answer is its own.
    void everyAnswerBelongsToItsQuestion()
    {
        const QString text = QStringLiteral("第四季度 预算 报告 草稿 最终版本");
        struct Question {
            QFont font;
            qreal width;
            int maximumLines;
            Qt::TextElideMode elideMode;
        };
        const QList<Question> questions{
            {designFont(12), 90, 2, Qt::ElideRight},
            {designFont(20), 90, 2, Qt::ElideRight},
            {designFont(12), 200, 2, Qt::ElideRight},
            {designFont(12), 90, 1, Qt::ElideRight},
            {designFont(12), 90, 1, Qt::ElideLeft},
        };
        QList<QStringList> first;
        for (const Question& q : questions)
            first.append(layoutTextLines(text, q.font, q.width, q.maximumLines, q.elideMode));
        // The questions tell apart: no two answers are the same.
        for (qsizetype i = 0; i < first.size(); ++i) {
            for (qsizetype j = i + 1; j < first.size(); ++j)
                QVERIFY2(first.at(i) != first.at(j), qPrintable(QStringLiteral("%1 and %2").arg(i).arg(j)));
        }
        for (qsizetype i = questions.size() - 1; i >= 0; --i) {
            const Question& q = questions.at(i);
            QCOMPARE(layoutTextLines(text, q.font, q.width, q.maximumLines, q.elideMode), first.at(i));
        }
        // Another text of the same font and width has its own lines.
        QVERIFY(layoutTextLines(QStringLiteral("另一段"), questions.first().font, 90, 2) != first.first());
    }
};

QTEST_MAIN(TextLinesTest)
#include "tst_textlines.moc"
