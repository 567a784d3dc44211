// QtTest first: moc reads this file with C++17 predefines and stumbles on <concepts> otherwise.
#include <QtTest>

#include "core/engine/SpotSearchEngine.h"

#include "core/models/RecordHash.h"
#include "core/models/Text.h"
#include "core/models/Uuid.h"

#include <QRandomGenerator>
#include <QTextBoundaryFinder>

#include <algorithm>

using namespace mv;
using namespace Qt::StringLiterals;

namespace {

// Builds a UUID whose last group is n zero-padded to twelve decimal digits, so fixedId(12) ends in
// 000000000012. The same n always gives the same id, which lets the tests spell out expected
// result ids. Because of the padding, the text order of these ids follows n.
QUuid fixedId(int n)
{
    return QUuid(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

// Every item made here is of url kind with the symbol "link". The subtitle may be absent, and
// pinned is false unless asked for. Search adds a bonus for pinned items.
FenceItem makeItem(int id, const QString& title, std::optional<QString> subtitle,
                   const QString& target, bool pinned = false)
{
    FenceItem item;
    item.id = fixedId(id);
    item.title = title;
    item.subtitle = std::move(subtitle);
    item.kind = FenceItemKind::url;
    item.target = target;
    item.symbolName = QStringLiteral("link");
    item.isPinned = pinned;
    return item;
}

// The creation time is fixed, so two tasks built with the same arguments compare equal.
FenceChecklistTask makeTask(int id, const QString& title, bool completed)
{
    FenceChecklistTask task;
    task.id = fixedId(id);
    task.title = title;
    task.isCompleted = completed;
    task.createdAt = QDateTime(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC);
    return task;
}

FenceTab makeTab(int id, const QString& title, FenceKind kind)
{
    FenceTab tab;
    tab.id = fixedId(id);
    tab.title = title;
    tab.kind = kind;
    // The tab's symbol comes from its kind, as it would for a real tab of that kind.
    tab.symbolName = symbolName(kind);
    return tab;
}

FenceModel makeFence(int id, const QString& title, QList<FenceTab> tabs)
{
    FenceModel fence;
    fence.id = fixedId(id);
    fence.title = title;
    fence.symbolName = QStringLiteral("square.grid.2x2.fill");
    fence.tabs = std::move(tabs);
    // With no tabs, the active tab id points at fixedId(9999), which no tab in these tests uses.
    // Otherwise it is the first tab. A test can reassign it afterwards, as
    // searchBuildsOrderedResults does.
    fence.activeTabID = fence.tabs.isEmpty() ? fixedId(9999) : fence.tabs.first().id;
    return fence;
}

PortalFileEntry makeEntry(const QString& path, bool isDirectory, qint64 size)
{
    PortalFileEntry entry;
    entry.url = QUrl::fromLocalFile(path);
    // The name is the last path segment, so "/data/plan/File 10.txt" gives "File 10.txt". The
    // display name is set to the same text.
    entry.name = path.section(u'/', -1);
    entry.displayName = entry.name;
    entry.isDirectory = isDirectory;
    entry.fileSize = size;
    entry.symbolName = isDirectory ? QStringLiteral("folder.fill") : QStringLiteral("doc.fill");
    return entry;
}

QString idOf(int n)
{
    // The text form of fixedId(n), used to build expected ids such as "item-" + idOf(101).
    return uuidString(fixedId(n));
}

QStringList idsOf(const QList<SpotSearchResult>& results)
{
    // Collects result ids in order, so a whole ordering is checked in one QCOMPARE and printed in
    // full when it fails.
    QStringList ids;
    for (const SpotSearchResult& r : results)
        ids.append(r.id);
    return ids;
}

// The scoring rules written the slow, obvious way on whole characters, to check the engine's
// shortcuts for text made of single code units against.
QStringList characters(const QString& text)
{
    QStringList result;
    // Grapheme segmentation makes a base letter with its marks, a flag pair, a joined emoji
    // sequence and CR LF each a single element.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // toNextBoundary returns -1 once the text is used up, which ends the loop. An empty text stops
    // at once and gives an empty list.
    for (qsizetype end = finder.toNextBoundary(); end > 0; end = finder.toNextBoundary()) {
        result.append(text.mid(start, end - start));
        start = end;
    }
    return result;
}

// Lowers case, normalizes both sides with text::normalized, then compares whole characters. Equal
// gives 120. The first contiguous occurrence gives 105 at index 0, otherwise 95 minus the index
// capped at 30. Failing that, an in-order subsequence gives 35 plus 6 per character of its longest
// run, capped at 65. Anything else gives no score.
std::optional<int> referenceScore(const QString& query, const QString& candidate)
{
    const QStringList q = characters(text::normalized(query.toLower()));
    const QStringList c = characters(text::normalized(candidate.toLower()));
    // An empty side never scores, even though an empty query is trivially contained in any text.
    if (q.isEmpty() || c.isEmpty())
        return std::nullopt;
    if (q == c)
        return 120;
    // Scans left to right, so the first occurrence wins. For "ab" in "xab ab" it is found at 1,
    // giving 94. The index counts characters, so in "🎉 notes" the query sits at 2 and scores 93.
    for (qsizetype at = 0; at + q.size() <= c.size(); ++at) {
        if (c.mid(at, q.size()) == q)
            return at == 0 ? 105 : 95 - int(std::min<qsizetype>(at, 30));
    }
    // Greedy matching: each candidate character equal to the next query character is taken, and
    // any other character resets the run. For "ntes" in "notxes" the runs are 1, 1, 1 then 2, so
    // the longest is 2 and the score is 35 + 12 = 47.
    qsizetype matched = 0;
    int run = 0;
    int longest = 0;
    for (qsizetype i = 0; i < c.size() && matched < q.size(); ++i) {
        if (c[i] == q[matched]) {
            ++matched;
            longest = std::max(longest, ++run);
        } else {
            run = 0;
        }
    }
    // Not every query character was found in order, as with "ba" against "ab".
    if (matched < q.size())
        return std::nullopt;
    // A run of 5 reaches 65 exactly, and longer runs stay at 65.
    return std::min(35 + 6 * longest, 65);
}

// Random texts made of pieces that fold in every way the engine knows: ASCII and full-width
// capitals, Latin-1 and other accented letters precomposed and decomposed, letters whose lower
// case is longer or lands in ASCII, Chinese, emoji and flags, line ends and lone marks.
class RandomTexts final {
public:
    // A seeded generator gives the same sequence on every run, so a failing text can be
    // reproduced.
    explicit RandomTexts(quint32 seed)
        : m_random(seed)
    {
    }

    QStringList pieces(qsizetype count)
    {
        // Pieces are drawn uniformly and independently. A piece can be more than one code unit,
        // and a mark can join the piece before it into one character, so piece boundaries are not
        // always character boundaries.
        static const QStringList all{
            u"a"_s, u"A"_s, u"b"_s, u"B"_s, u"e"_s, u"E"_s, u"k"_s, u"z"_s, u"Z"_s, u" "_s, u"-"_s,
            u"\u00e9"_s, u"\u00c9"_s, u"e\u0301"_s, u"E\u0301"_s, u"\u00df"_s, u"\u1e9e"_s,
            u"\u212a"_s, u"\u0130"_s, u"i"_s, u"\u03a3"_s, u"\u03c3"_s, u"\u0308"_s,
            u"\uff3a"_s, u"\uff5a"_s, u"\uff21"_s, u"\u62a5"_s, u"\u544a"_s, u"\u9884"_s, u"\u7b97"_s,
            u"\u3002"_s, u"\n"_s, u"\r\n"_s, u"\U0001F600"_s, u"\U0001F1EB"_s, u"\U0001F1F7"_s};
        QStringList made;
        for (qsizetype i = 0; i < count; ++i)
            made.append(all[m_random.bounded(int(all.size()))]);
        return made;
    }

    // Mostly short, now and then long enough to be scanned in full steps and kept folded.
    QStringList candidate()
    {
        // One candidate in eight has 200 to 399 pieces; the rest have 0 to 39, since the upper
        // bound is exclusive. Zero pieces gives an empty candidate, which exercises the empty-side
        // rule.
        return pieces(m_random.bounded(8) == 0 ? m_random.bounded(200, 400) : m_random.bounded(0, 40));
    }

    // A piece of the candidate (with its letter case changed here and there), some of its
    // pieces in order, or anything.
    QString queryFor(const QStringList& candidate)
    {
        // Kind 0 copies a run of 1 to 5 consecutive pieces from a random start, cut short at the
        // candidate's end. Kind 1 walks the same window but keeps each piece with one chance in
        // two, giving an in-order subsequence. Kind 2, or an empty candidate, falls through to
        // fresh random pieces.
        const int kind = m_random.bounded(3);
        QStringList chosen;
        if (kind < 2 && !candidate.isEmpty()) {
            const qsizetype start = m_random.bounded(int(candidate.size()));
            const qsizetype length = m_random.bounded(1, 6);
            for (qsizetype i = start; i < candidate.size() && chosen.size() < length; ++i) {
                if (kind == 0 || m_random.bounded(2) == 0)
                    chosen.append(candidate[i]);
            }
        }
        // Gives 1 to 4 unrelated pieces when nothing was chosen, so a query is never empty here.
        if (chosen.isEmpty())
            chosen = pieces(m_random.bounded(1, 5));
        for (QString& piece : chosen) {
            // One piece in four is upper-cased, so case folding is tested on both sides.
            if (m_random.bounded(4) == 0)
                piece = piece.toUpper();
        }
        return chosen.join(QString());
    }

    // Exposes the generator's half-open [lowest, highest) range, so tests draw sizes and positions
    // from the same seeded stream.
    int bounded(int lowest, int highest) { return m_random.bounded(lowest, highest); }

private:
    QRandomGenerator m_random;
};

} // namespace

// QTest runs each private slot as a test, and a slot ending in _data feeds rows to the slot of the
// same name without that suffix.
class SpotSearchTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Test mode points QStandardPaths at test locations, so the run leaves the user's own
        // folders alone.
        QStandardPaths::setTestModeEnabled(true);
        // Tilde targets expand against this, not the real home folder.
        qputenv("HOME", QByteArrayLiteral("/home/tester"));
    }

    // Walks the categories in the order allCases gives them. It checks their raw values and labels
    // in that order, and that each raw value maps back to its category. It also checks that
    // fromRawValue is case-sensitive and rejects partial names.
    void categoriesHaveRawValuesAndLabels()
    {
        const QList<SpotSearchCategory> all = allCases<SpotSearchCategory>();
        QStringList raw;
        QStringList labels;
        for (const SpotSearchCategory c : all) {
            raw.append(rawValue(c));
            labels.append(label(c));
            QCOMPARE(fromRawValue<SpotSearchCategory>(rawValue(c)), c);
        }
        QCOMPARE(raw, QStringList({QStringLiteral("fence"), QStringLiteral("item"),
                                   QStringLiteral("portalFile"), QStringLiteral("task"),
                                   QStringLiteral("note"), QStringLiteral("command")}));
        QCOMPARE(labels, QStringList({QStringLiteral("围栏"), QStringLiteral("快捷方式"),
                                      QStringLiteral("文件"), QStringLiteral("待办"),
                                      QStringLiteral("便签"), QStringLiteral("动作")}));
        QVERIFY(!fromRawValue<SpotSearchCategory>(u"Fence"_s));
        QVERIFY(!fromRawValue<SpotSearchCategory>(u"portal"_s));
    }

    void fuzzyScores_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<int>("score"); // -1: no score

        // Both sides lower-cased; 120 equal, 105 prefix, 95 - distance (capped at 30) contained.
        QTest::newRow("equal ignoring case") << "Notes" << "notes" << 120;
        QTest::newRow("prefix") << "Notes" << "notes 2024" << 105;
        // "notes" starts at index 3 of "my notes", so the score is 95 - 3 = 92.
        QTest::newRow("contained at 3") << "Notes" << "my notes" << 92;
        // Index 29 is below the cap: 95 - 29 = 66.
        QTest::newRow("contained at 29") << "q" << QString(QString(29, u'x') + u'q') << 66;
        // Index 30 hits the cap exactly: 95 - 30 = 65. Row 242 shows that a far later index gives
        // the same 65.
        QTest::newRow("contained at 30") << "q" << QString(QString(30, u'x') + u'q') << 65;
        QTest::newRow("distance capped") << "q" << QString(QString(400, u'x') + u'q') << 65;
        QTest::newRow("first occurrence counts") << "ab" << "xab ab" << 94;
        // The query starts at character 2 of the candidate, so the score is 93.
        QTest::newRow("chinese") << "报告" << "季度报告.pdf" << 93;
        QTest::newRow("non-ascii capitals") << "ÄPFEL" << "äpfel" << 120;
        // Case must be lowered on surrogate pairs too. Here the lowered query is a prefix of the
        // lowered candidate, so the score is 105.
        QTest::newRow("capital outside the BMP") << QStringLiteral("\U00010428")
                                                 << QStringLiteral("\U00010400x") << 105;
        // Subsequence: 35 + 6 x the longest run, at most 65.
        QTest::newRow("run of 1") << "nts" << "notes" << 41;
        // Runs are 1, 1, 1, 2, so the longest is 2 and the score is 47.
        QTest::newRow("run of 2") << "ntes" << "notxes" << 47;
        QTest::newRow("run of 3") << "abcz" << "abc-z" << 53;
        QTest::newRow("run of 4") << "abcdz" << "abcd-z" << 59;
        QTest::newRow("run of 5") << "abcdez" << "abcde-z" << 65;
        QTest::newRow("run of 6 still 65") << "abcdefz" << "abcdef-z" << 65;
        // "a" is a run of 1, "-" resets it, and "xyzw" is a run of 4, so the score is 35 + 24 =
        // 59.
        QTest::newRow("later run is longest") << "axyzw" << "a-xyzw" << 59;
        // A query with more characters than the candidate can be neither contained nor a
        // subsequence.
        QTest::newRow("query longer than candidate") << "note" << "no" << -1;
        QTest::newRow("order matters") << "ba" << "ab" << -1;
        // Nothing is trimmed and nothing but case is folded.
        QTest::newRow("leading blank kept") << " notes" << "notes" << -1;
        QTest::newRow("accent counts") << "cafe" << "café" << -1;
        QTest::newRow("empty query") << "" << "notes" << -1;
        QTest::newRow("empty candidate") << "notes" << "" << -1;
        // NFC on both sides: decomposed and precomposed accents are the same character.
        QTest::newRow("nfd query, nfc candidate") << QStringLiteral("cafe\u0301") << QStringLiteral("Caf\u00e9") << 120;
        QTest::newRow("nfc query, nfd candidate") << QStringLiteral("caf\u00e9") << QStringLiteral("CAFE\u0301 noir") << 105;
        QTest::newRow("nfd capital accent") << QStringLiteral("\u00e9t\u00e9") << QStringLiteral("E\u0301TE\u0301") << 120;
        // Distances and runs count characters, not UTF-16 code units.
        QTest::newRow("emoji before counts once") << "notes" << "🎉 notes" << 93;
        // The joined family sequence is one character, so "x" sits at 1 and scores 94.
        QTest::newRow("family emoji counts once") << "x" << "👨‍👩‍👧‍👦x" << 94;
        // Each flag pair is one character, and the query matches the second flag: 95 - 1 = 94.
        QTest::newRow("flag counts once") << QStringLiteral("🇫🇷") << QStringLiteral("🇺🇸🇫🇷") << 94;
        // A match must start and end on character boundaries.
        QTest::newRow("no match inside a combined character") << "x" << QStringLiteral("x\u0301yz") << -1;
        // In code units the query straddles the two flags, but neither whole flag equals it.
        QTest::newRow("no match across flags") << QStringLiteral("🇸🇫") << QStringLiteral("🇺🇸🇫🇷") << -1;
        // The single emoji is only the first part of a joined sequence, so it is not a whole
        // character of the candidate.
        QTest::newRow("no match inside an emoji sequence") << "👩" << "👩‍💻 dev" << -1;
        // The emoji is a run of 1, "-" resets it, and "z" is another run of 1, so the score is 41.
        QTest::newRow("emoji subsequence") << "🎉z" << "🎉-z" << 41;
        // CR LF is one character, and lone "\r" and "b" never equal it in order, so there is no
        // score.
        QTest::newRow("crlf is one character") << "a\rb" << "a\r\nb" << -1;
    }

    void fuzzyScores()
    {
        QFETCH(QString, query);
        QFETCH(QString, candidate);
        QFETCH(int, score);
        const std::optional<int> expected = score < 0 ? std::nullopt : std::optional<int>(score);
        QCOMPARE(SpotSearchEngine::fuzzyScore(query, candidate), expected);
        // Checking the reference against the same table validates it before the later tests use it
        // as the oracle.
        QCOMPARE(referenceScore(query, candidate), expected);
    }

    // The engine treats most code units as whole characters without segmenting; every code
    // unit of the basic plane, next to others, must score as the full segmentation says.
    void everyCharacterScoresAsSegmentationSays()
    {
        // Stops after ten mismatches to keep the warning output short.
        int mismatches = 0;
        // Covers every basic-plane code point from 1 upward. Surrogates are skipped because alone
        // they are no character.
        for (char32_t u = 1; u <= 0xFFFF && mismatches < 10; ++u) {
            if (QChar::isSurrogate(u))
                continue;
            const QString c = QString(QChar(char16_t(u)));
            // Each probe sets c where it might join a neighbour or change case. The last one puts
            // the match past index 30, so the capped distance is also compared.
            const QList<std::pair<QString, QString>> probes{
                {QStringLiteral("xa"), QStringLiteral("xa") + c},     // does it extend "a"?
                {QStringLiteral("b"), c + QStringLiteral("b")},       // is it prepended to "b"?
                {c, c + c},                                           // does it join itself?
                {QStringLiteral("ab"), QStringLiteral("a") + c + QStringLiteral("ab")},
                {c + QStringLiteral("q"), QStringLiteral("y") + c + QStringLiteral("-q")},
                {c, c.toUpper()},                                     // letter case, both ways
                {c.toUpper(), c},
                {QStringLiteral("q") + c.toUpper(), QString(40, u'x') + u'q' + c + u'z'}, // in a long text
            };
            for (const auto& [query, candidate] : probes) {
                const auto got = SpotSearchEngine::fuzzyScore(query, candidate);
                const auto want = referenceScore(query, candidate);
                // A missing score is printed as -1 on both sides.
                if (got != want) {
                    ++mismatches;
                    qWarning("U+%04X: query %s candidate %s: engine %d, segmentation %d",
                             unsigned(u), qPrintable(query), qPrintable(candidate),
                             got.value_or(-1), want.value_or(-1));
                }
            }
        }
        QCOMPARE(mismatches, 0);
    }

    // The engine's roads (folding eight code units at once, the exact search, the subsequence
    // test first) score random texts as the slow, obvious rules do.
    void randomTextsScoreAsTheRulesSay()
    {
        // A fixed seed replays the same 3000 texts on every run.
        RandomTexts random(2027);
        int mismatches = 0;
        // Stops early after ten mismatches, each of which is printed.
        for (int round = 0; round < 3000 && mismatches < 10; ++round) {
            const QStringList pieces = random.candidate();
            const QString candidate = pieces.join(QString());
            const QString query = random.queryFor(pieces);
            const auto got = SpotSearchEngine::fuzzyScore(query, candidate);
            const auto want = referenceScore(query, candidate);
            if (got != want) {
                ++mismatches;
                qWarning() << "query" << query << "candidate" << candidate << ": engine" << got.value_or(-1)
                           << "rules" << want.value_or(-1);
            }
        }
        QCOMPARE(mismatches, 0);
    }

    // Searching with kept folded texts finds what searching without them finds, keystroke after
    // keystroke, while notes are replaced and changed in place; the kept texts are only those
    // the last search met.
    void keptFoldedTextsChangeNoResult()
    {
        RandomTexts random(1127);
        QList<FenceTab> tabs;
        // Twelve notes of 150 to 599 pieces each, all long enough to be kept folded.
        for (int i = 0; i < 12; ++i) {
            FenceTab tab = makeTab(20 + i, QStringLiteral("便签"), FenceKind::notes);
            tab.noteText = random.pieces(random.bounded(150, 600)).join(QString());
            tabs.append(tab);
        }
        FenceTab links = makeTab(40, QStringLiteral("链接"), FenceKind::curated);
        // Twenty items whose title and subtitle are random candidates. Some of these may be empty
        // or long.
        for (int i = 0; i < 20; ++i)
            links.items.append(makeItem(500 + i, random.candidate().join(QString()), random.candidate().join(QString()), u"/x"_s));
        tabs.append(links);
        QList<FenceModel> fences{makeFence(1, QStringLiteral("围栏"), tabs)};

        SpotSearchEngine::FoldedTexts kept;
        for (int keystroke = 0; keystroke < 200; ++keystroke) {
            // Keystroke modulo 12 picks the note. Modulo 3 leaves it (0), replaces its text (1) or
            // overwrites one code unit in place (2).
            FenceTab& note = fences[0].tabs[keystroke % 12];
            if (keystroke % 3 == 1) // replaced: the old text may be freed
                note.noteText = random.pieces(random.bounded(150, 600)).join(QString());
            else if (keystroke % 3 == 2) // changed where it stands
                note.noteText[random.bounded(0, int(note.noteText.size()))] = u'Z';
            // The query is drawn either from the note with random pieces in front, or from its
            // space-separated words, so many queries really hit the note.
            const QStringList source = random.pieces(random.bounded(0, 30)) + QStringList{note.noteText};
            const QString query = random.queryFor(random.bounded(0, 2) == 0 ? source : note.noteText.split(u' '));
            // The search without kept texts is the oracle. The search with them must return
            // exactly the same list.
            const auto plain = SpotSearchEngine::search(query, fences, {}, 1000);
            const auto keeping = SpotSearchEngine::search(query, fences, {}, 1000, &kept);
            QVERIFY2(keeping == plain, qPrintable(u"query "_s + query));
            // Every text a search can meet is one of the 12 notes, or the title or subtitle of one
            // of the 20 items, so at most 52 can be kept.
            QVERIFY(kept.size() <= 12 + 2 * 20);
        }
        // A search that meets no text keeps none.
        QVERIFY(kept.size() > 0);
        // With no fences no text is met, so the kept set is emptied.
        QCOMPARE(SpotSearchEngine::search(u"a"_s, {}, {}, 32, &kept), QList<SpotSearchResult>());
        QCOMPARE(kept.size(), 0);
    }

    // A note changed in place after it was kept is compared as it is now.
    void aNoteChangedInPlaceIsFoldedAgain()
    {
        QList<FenceModel> fences{makeFence(1, QStringLiteral("围栏"), {makeTab(20, QStringLiteral("便签"), FenceKind::notes)})};
        // 300 x's put "Budget" at character 301, past the distance cap, and the text is long
        // enough to be kept folded.
        fences[0].tabs[0].noteText = QString(300, u'x') + u" Budget"_s; // held here alone
        SpotSearchEngine::FoldedTexts kept;
        QCOMPARE(SpotSearchEngine::search(u"budget"_s, fences, {}, 32, &kept).size(), 1);
        QCOMPARE(kept.size(), 1);
        QString& text = fences[0].tabs[0].noteText;
        const QString report = u"Report"_s;
        // Writing through a reference changes the characters of the same string without replacing
        // it. The kept fold of the old text must therefore not be reused.
        for (qsizetype i = 0; i < report.size(); ++i)
            text[301 + i] = report[i];
        QCOMPARE(SpotSearchEngine::search(u"budget"_s, fences, {}, 32, &kept).size(), 0);
        const auto found = SpotSearchEngine::search(u"REPORT"_s, fences, {}, 32, &kept);
        QCOMPARE(found.size(), 1);
        // "report" sits at index 301, which is capped at 30, and the note's bonus is -5, so the
        // score is 60.
        QCOMPARE(found[0].score, 95 - 30 - 5);
        // The refreshed fold takes the place of the old one rather than adding a second entry.
        QCOMPARE(kept.size(), 1);
    }

    // Each kind of hit scores its fuzzy score plus its bonus: fence +15, pinned item +10,
    // note -5; an item takes the better of its title and subtitle.
    void searchScores_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("score");
        // Tab 13 holds the note whose whole text is "Groceries".
        const QString notesTab = idOf(13);
        // An equal fence title scores 120 plus the fence bonus of 15.
        QTest::newRow("fence title equal") << "Projects" << QString(u"fence-"_s + idOf(1)) << 135;
        // A prefix scores 105 plus 15.
        QTest::newRow("fence title prefix") << "proj" << QString(u"fence-"_s + idOf(1)) << 120;
        // An equal pinned item scores 120 plus 10.
        QTest::newRow("pinned item equal") << "Budget" << QString(u"item-"_s + idOf(101)) << 130;
        QTest::newRow("item equal") << "Roadmap" << QString(u"item-"_s + idOf(102)) << 120;
        // The subtitle equals the query ignoring case, so the item scores 120.
        QTest::newRow("item by its subtitle") << "quarterly planning" << QString(u"item-"_s + idOf(102)) << 120;
        // The title gives a 105 prefix. The subtitle yields no score because it has no "o" after
        // its "r", so the title's score stands.
        QTest::newRow("item title beats subtitle") << "roadm" << QString(u"item-"_s + idOf(102)) << 105;
        // A file id joins the tab id and the path. The name equals the query ignoring case, so it
        // scores 120 with no bonus.
        QTest::newRow("portal file by name")
            << "report.pdf" << QString(u"file-"_s + idOf(12) + u"-/data/Docs/Report.pdf"_s) << 120;
        QTest::newRow("task equal") << "Buy milk" << QString(u"task-"_s + idOf(201)) << 120;
        // The whole note text is equal: 120 - 5 = 115.
        QTest::newRow("note whole text equal") << "Groceries" << QString(u"note-"_s + notesTab) << 115;
        // "eggs" sits at index 6 of "milk, eggs", so the score is 95 - 6 - 5 = 84.
        QTest::newRow("note contained") << "eggs" << QString(u"note-"_s + idOf(14)) << 95 - 6 - 5;
        // Surrounding whitespace is trimmed from the query before scoring.
        QTest::newRow("trimmed query") << "  \tBuy milk\n" << QString(u"task-"_s + idOf(201)) << 120;
    }

    void searchScores()
    {
        QFETCH(QString, query);
        QFETCH(QString, id);
        QFETCH(int, score);
        // A limit of 32 easily covers every hit in the fixture. On a miss, all found ids are
        // printed.
        const auto results = SpotSearchEngine::search(query, fixtureFences(), fixtureListings(), 32);
        const auto found = std::find_if(results.cbegin(), results.cend(),
                                        [&](const SpotSearchResult& r) { return r.id == id; });
        QVERIFY2(found != results.cend(), qPrintable(idsOf(results).join(u", "_s)));
        QCOMPARE(found->score, score);
    }

    // Every field of every kind of hit, and the order: score, then title in name order,
    // then the order of collection.
    void searchBuildsOrderedResults()
    {
        FenceTab links = makeTab(11, QStringLiteral("链接"), FenceKind::curated);
        // Every title starts with "Plan", so each item scores 105 before bonuses. Item 104's
        // target contains a space, and item 102's starts with a tilde.
        links.items = {
            makeItem(101, QStringLiteral("Plan beta"), std::nullopt, QStringLiteral("https://example.com/b")),
            makeItem(102, QStringLiteral("Plan Alpha"), std::nullopt, QStringLiteral("~/Documents/plan.md")),
            makeItem(103, QStringLiteral("Plan pinned"), QStringLiteral("置顶"), QStringLiteral("/srv/plan"), true),
            makeItem(104, QStringLiteral("Plan bad"), std::nullopt, QStringLiteral("http://exa mple.com")),
        };
        // Task 201 is done and task 202 is open, so their subtitles and symbols differ.
        links.tasks = {makeTask(201, QStringLiteral("Plan trip"), true),
                       makeTask(202, QStringLiteral("Plan party"), false)};
        FenceTab files = makeTab(12, QStringLiteral("资料"), FenceKind::portal);
        FenceTab notes = makeTab(13, QStringLiteral("便签"), FenceKind::notes);
        // Counting characters, "plan" starts at 23: 8 + 1 + 6 + 1 + 1 + 6. This gives 95 - 23 - 5.
        // The first line with a match becomes the title.
        notes.noteText = QStringLiteral("Shopping\nmonday\n\n  the plan for today\nmore");
        FenceModel fence = makeFence(1, QStringLiteral("Plan"), {links, files, notes});
        // Making the portal the active tab changes both the fence hit's tab and its subtitle.
        fence.activeTabID = fixedId(12);
        // A second fence with the same title and no tabs ties on score and title with the first.
        // It is ordered after it by collection order.
        FenceModel other = makeFence(2, QStringLiteral("Plan"), {});

        PortalListings listings;
        // Listings are keyed by portal tab id. Only "Plans" contains "plan" as a prefix; the two
        // files have no "p", so they do not match.
        listings.insert(fixedId(12), {makeEntry(QStringLiteral("/data/plan/File 10.txt"), false, 2500),
                                      makeEntry(QStringLiteral("/data/plan/File 2.txt"), false, 999),
                                      makeEntry(QStringLiteral("/data/plan/Plans"), true, 0)});
        // A listing for a tab that no fence has is ignored.
        listings.insert(fixedId(77), {makeEntry(QStringLiteral("/elsewhere/plan"), false, 1)});

        // A limit of 100 is above the ten hits, so nothing is cut.
        const auto results = SpotSearchEngine::search(QStringLiteral("plan"), {fence, other}, listings, 100);
        QCOMPARE(idsOf(results), QStringList({
                                     u"fence-"_s + idOf(1),  // 120 + 15, collected first
                                     u"fence-"_s + idOf(2),  // equal score and title: collection order
                                     u"item-"_s + idOf(103), // 105 + 10
                                     u"item-"_s + idOf(102), // 105: Alpha before bad, beta
                                     u"item-"_s + idOf(104),
                                     u"item-"_s + idOf(101),
                                     u"task-"_s + idOf(202), // "Plan party", "Plan trip", "Plans"
                                     u"task-"_s + idOf(201),
                                     u"file-"_s + idOf(12) + u"-/data/plan/Plans"_s,
                                     u"note-"_s + idOf(13),  // 95 - 23 - 5
                                 }));

        // A fence hit carries the fence and its active tab, but no item, task or target.
        SpotSearchResult fenceHit;
        fenceHit.id = u"fence-"_s + idOf(1);
        fenceHit.title = QStringLiteral("Plan");
        fenceHit.subtitle = QStringLiteral("定位围栏 · 文件夹传送门"); // the active tab is the portal
        fenceHit.category = SpotSearchCategory::fence;
        fenceHit.symbolName = QStringLiteral("square.grid.2x2.fill");
        fenceHit.fenceID = fixedId(1);
        fenceHit.tabID = fixedId(12);
        fenceHit.score = 135;
        QCOMPARE(results[0], fenceHit);
        // Equal results must hash equal; seed 0 is used on both sides.
        QVERIFY(qHash(results[0], 0) == qHash(fenceHit, 0));

        SpotSearchResult pinned;
        pinned.id = u"item-"_s + idOf(103);
        pinned.title = QStringLiteral("Plan pinned");
        // An item's subtitle joins the fence title, the tab title and the target text.
        pinned.subtitle = QStringLiteral("Plan / 链接 · /srv/plan");
        pinned.category = SpotSearchCategory::item;
        pinned.symbolName = QStringLiteral("link");
        pinned.fenceID = fixedId(1);
        pinned.tabID = fixedId(11);
        pinned.itemID = fixedId(103);
        // An absolute path target becomes a local file URL.
        pinned.targetURL = QUrl::fromLocalFile(QStringLiteral("/srv/plan"));
        pinned.score = 115;
        QCOMPARE(results[2], pinned);
        // A tilde target expands against the HOME set in initTestCase.
        QCOMPARE(results[3].targetURL, QUrl::fromLocalFile(QStringLiteral("/home/tester/Documents/plan.md")));
        QCOMPARE(results[4].targetURL, std::nullopt); // neither a path nor a valid URL
        // A parseable http target is kept as a URL as written.
        QCOMPARE(results[5].targetURL, QUrl(QStringLiteral("https://example.com/b")));

        SpotSearchResult task;
        task.id = u"task-"_s + idOf(201);
        task.title = QStringLiteral("Plan trip");
        task.subtitle = QStringLiteral("Plan · 已完成");
        task.category = SpotSearchCategory::task;
        task.symbolName = QStringLiteral("checkmark.circle.fill");
        task.fenceID = fixedId(1);
        task.tabID = fixedId(11);
        task.taskID = fixedId(201);
        // A task prefix gets no bonus: 105.
        task.score = 105;
        QCOMPARE(results[7], task);
        // The open task gets a different status label and the symbol "circle" instead of the
        // filled checkmark.
        QCOMPARE(results[6].subtitle, QStringLiteral("Plan · 待办"));
        QCOMPARE(results[6].symbolName, QStringLiteral("circle"));

        // A folder hit points at its directory as a local file URL. It carries the portal tab's
        // id, and its subtitle joins the fence title with the folder label.
        SpotSearchResult folder;
        folder.id = u"file-"_s + idOf(12) + u"-/data/plan/Plans"_s;
        folder.title = QStringLiteral("Plans");
        folder.subtitle = QStringLiteral("Plan · 文件夹");
        folder.category = SpotSearchCategory::portalFile;
        folder.symbolName = QStringLiteral("folder.fill");
        folder.fenceID = fixedId(1);
        folder.tabID = fixedId(12);
        folder.targetURL = QUrl::fromLocalFile(QStringLiteral("/data/plan/Plans"));
        folder.score = 105;
        QCOMPARE(results[8], folder);

        SpotSearchResult note;
        note.id = u"note-"_s + idOf(13);
        note.title = QStringLiteral("  the plan for today"); // the first line with a match, whole
        note.subtitle = QStringLiteral("Plan · 便签内容");
        note.category = SpotSearchCategory::note;
        note.symbolName = QStringLiteral("note.text");
        note.fenceID = fixedId(1);
        note.tabID = fixedId(13);
        // The note gets no item, task or target; only its fence, its tab and the snippet line.
        note.score = 95 - 23 - 5;
        QCOMPARE(results[9], note);

        // The files score by subsequence only ("File 2" has no "plan"), so they are absent;
        // by their own name they order numerically.
        const auto byFile = SpotSearchEngine::search(QStringLiteral("file"), {fence}, listings, 10);
        // Both names start with "file" and score 105. The name order puts "File 2" before "File
        // 10", comparing the numbers by value.
        QCOMPARE(idsOf(byFile), QStringList({u"file-"_s + idOf(12) + u"-/data/plan/File 2.txt"_s,
                                             u"file-"_s + idOf(12) + u"-/data/plan/File 10.txt"_s}));
        // A file's subtitle starts with the fence title, but its label is not the folder one.
        QVERIFY(byFile[0].subtitle.startsWith(QStringLiteral("Plan · ")));
        QVERIFY(byFile[0].subtitle != QStringLiteral("Plan · 文件夹"));
    }

    // The limit cuts the sorted list; selecting the best few must agree with sorting all.
    void limitCutsTheSortedList()
    {
        FenceTab tab = makeTab(11, QStringLiteral("链接"), FenceKind::curated);
        // Scores before bonuses: "same" and "Same" 120, "same x" 105, "a same" 93, and "s-a-m-e"
        // 41 as a subsequence with runs of 1.
        const QStringList titles{QStringLiteral("same"), QStringLiteral("Same"), QStringLiteral("same x"),
                                 QStringLiteral("a same"), QStringLiteral("same"), QStringLiteral("s-a-m-e")};
        for (int i = 0; i < 60; ++i)
            tab.items.append(makeItem(1000 + i, titles[i % titles.size()], std::nullopt, QStringLiteral("/x"), i % 7 == 0));
        const QList<FenceModel> fences{makeFence(1, QStringLiteral("围栏"), {tab})};

        // A limit above the hit count returns all 60 items, fully sorted.
        const auto all = SpotSearchEngine::search(QStringLiteral("same"), fences, {}, 1000);
        QCOMPARE(all.size(), 60);
        // Checks the ordering rule on each neighbouring pair rather than a fixed list.
        for (qsizetype i = 1; i < all.size(); ++i) {
            const SpotSearchResult& a = all[i - 1];
            const SpotSearchResult& b = all[i];
            QVERIFY(a.score >= b.score);
            if (a.score == b.score) {
                const int byTitle = text::compareNames(a.title, b.title);
                QVERIFY(byTitle <= 0);
                if (byTitle == 0) // "same" and "Same" collate equal: collection order, by id here
                    QVERIFY2(a.id < b.id, qPrintable(a.id + u' ' + b.id));
            }
        }
        // The limits include the edges around 10 and around 60, plus one over the total. Each must
        // equal the same-length prefix of the full sort.
        for (qsizetype limit : {1, 2, 5, 9, 10, 11, 33, 59, 60, 61})
            QCOMPARE(SpotSearchEngine::search(QStringLiteral("same"), fences, {}, limit), all.first(std::min<qsizetype>(limit, 60)));
        // A limit of zero gives an empty list.
        QCOMPARE(SpotSearchEngine::search(QStringLiteral("same"), fences, {}, 0), QList<SpotSearchResult>());
        // A negative limit is clamped to zero instead of failing.
        QCOMPARE(SpotSearchEngine::search(QStringLiteral("same"), fences, {}, -1), QList<SpotSearchResult>());
        // Even the smallest qsizetype gives an empty list.
        QCOMPARE(SpotSearchEngine::search(QStringLiteral("same"), fences, {}, std::numeric_limits<qsizetype>::min()),
                 QList<SpotSearchResult>());
    }

    // Notes that tie on score at the cut are ordered by their snippets.
    void notesTiedAtTheLimitOrderBySnippet()
    {
        QList<FenceTab> tabs;
        // "b budget" is collected before "a budget\nmore": only the snippets put a first.
        const QStringList texts{QStringLiteral("intro\nc budget"), QStringLiteral("b budget"),
                                QStringLiteral("far away from the budget"), QStringLiteral("a budget\nmore")};
        for (int i = 0; i < texts.size(); ++i) {
            FenceTab tab = makeTab(20 + i, QStringLiteral("便签"), FenceKind::notes);
            tab.noteText = texts[i];
            tabs.append(tab);
        }
        const QList<FenceModel> fences{makeFence(1, QStringLiteral("围栏"), tabs)};
        // "a budget" and "b budget" both have "budget" at index 2, so both score 88. "c budget" is
        // at 8 and scores 82, and the far one is at 18 and scores 72. Only the tie between the
        // first two is decided by the snippet.
        const auto all = SpotSearchEngine::search(QStringLiteral("budget"), fences, {}, 10);
        QStringList titles;
        for (const SpotSearchResult& r : all)
            titles.append(r.title);
        QCOMPARE(titles, QStringList({QStringLiteral("a budget"), QStringLiteral("b budget"),
                                      QStringLiteral("c budget"), QStringLiteral("far away from the budget")}));
        // Cutting at 1, 2 and 3 must keep the order of the full list, including the tie broken by
        // snippet.
        QCOMPARE(SpotSearchEngine::search(QStringLiteral("budget"), fences, {}, 1), all.first(1));
        QCOMPARE(SpotSearchEngine::search(QStringLiteral("budget"), fences, {}, 2), all.first(2));
        QCOMPARE(SpotSearchEngine::search(QStringLiteral("budget"), fences, {}, 3), all.first(3));
    }

    void blankQueryListsTheFirstEightFences()
    {
        QList<FenceModel> fences;
        for (int i = 0; i < 10; ++i) {
            // Each fence has one checklist tab with two tasks. The first task is done only for
            // even i.
            FenceTab tab = makeTab(100 + i, QStringLiteral("清单"), FenceKind::checklist);
            tab.tasks = {makeTask(200 + i, QStringLiteral("a"), i % 2 == 0), makeTask(300 + i, QStringLiteral("b"), false)};
            // The titles count down from 9. Sorting by name would reverse the fences, so the check
            // at 619 shows they keep their given order.
            fences.append(makeFence(i + 1, QStringLiteral("Fence %1").arg(9 - i), {tab}));
        }
        // An eleventh fence with no tabs, beyond the first eight.
        fences.append(makeFence(50, QStringLiteral("empty"), {}));
        for (const QString& blank : {QString(), QStringLiteral("  \n\t "), QStringLiteral("\u3000")}) {
            // On a blank query the limit plays no part: every limit, even 0 or a negative one,
            // gives eight results.
            for (qsizetype limit : {0, 3, -5, 32}) {
                const auto results = SpotSearchEngine::search(blank, fences, {}, limit);
                QCOMPARE(results.size(), 8);
                for (int i = 0; i < 8; ++i) {
                    QCOMPARE(results[i].id, u"fence-"_s + idOf(i + 1)); // given order, unsorted
                    // Every listed fence gets the fixed score 90.
                    QCOMPARE(results[i].score, 90);
                    QCOMPARE(results[i].tabID, fixedId(100 + i));
                    // The subtitle counts open tasks out of all tasks. Even fences have one task
                    // done, so 1/2; odd fences have none done, so 2/2.
                    QCOMPARE(results[i].subtitle, i % 2 == 0 ? QStringLiteral("待办清单 · 1/2")
                                                             : QStringLiteral("待办清单 · 2/2"));
                }
            }
        }
        // fences.mid(9) holds the tenth fence and the empty one, so only two are listed.
        const auto few = SpotSearchEngine::search(QString(), fences.mid(9), {}, 32);
        QCOMPARE(few.size(), 2);
        QCOMPARE(few[1].subtitle, QStringLiteral("快捷启动台 · 0")); // no tab: curated, badge 0
        // No fences means nothing to list, even for a blank query.
        QCOMPARE(SpotSearchEngine::search(QString(), {}, {}, 32), QList<SpotSearchResult>());
    }

    void queriesMatchWhateverTheNormalisation()
    {
        FenceTab tab = makeTab(11, QStringLiteral("链接"), FenceKind::curated);
        // The same word is written precomposed, decomposed, and without the accent.
        tab.items = {makeItem(101, QStringLiteral("Caf\u00e9 menu"), std::nullopt, QStringLiteral("/m")),
                     makeItem(102, QStringLiteral("Cafe\u0301 bills"), std::nullopt, QStringLiteral("/b")),
                     makeItem(103, QStringLiteral("Cafe plain"), std::nullopt, QStringLiteral("/p"))};
        FenceTab notes = makeTab(12, QStringLiteral("便签"), FenceKind::notes);
        notes.noteText = QStringLiteral("first\nle cafe\u0301 du coin\nlast"); // decomposed text
        const QList<FenceModel> fences{makeFence(1, QStringLiteral("围栏"), {tab, notes})};

        // The query is tried in both forms, composed lower case and decomposed upper case, and
        // both must give the same results.
        for (const QString& query : {QStringLiteral("caf\u00e9"), QStringLiteral("CAFE\u0301")}) {
            const auto results = SpotSearchEngine::search(query, fences, {}, 10);
            // Items 101 and 102 both score a 105 prefix and order by title: "bills" before "menu".
            // Item 103 lacks the accent, so it never matches.
            QCOMPARE(idsOf(results), QStringList({u"item-"_s + idOf(102), u"item-"_s + idOf(101),
                                                  u"note-"_s + idOf(12)}));
            QCOMPARE(results[0].score, 105);
            QCOMPARE(results[1].score, 105);
            QCOMPARE(results[2].title, QStringLiteral("le cafe\u0301 du coin")); // the line as written
            // "first\n" is 6 characters and "le " is 3 more, so the match is at index 9 and the
            // note scores 95 - 9 - 5.
            QCOMPARE(results[2].score, 95 - 9 - 5);
        }
    }

    void noteSnippets_data()
    {
        QTest::addColumn<QString>("noteText");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("title");

        // The first non-empty line (split at CR LF, LF and CR) containing the query, whole; else the
        // first 64 characters of the text, never cutting a character or a surrogate pair.
        const QString filler = QString(200, u'x');
        // The empty line is skipped, and the first line containing "budget" is returned whole at
        // over 400 characters. The later "last budget" line is never reached.
        QTest::newRow("third line whole")
            << QString(u"first line\n\nsecond line\n"_s + filler + u" Budget 2026 "_s + filler + u"\nlast budget"_s)
            << "budget" << QString(filler + u" Budget 2026 "_s + filler);
        // Matching ignores case, and the first matching line wins.
        QTest::newRow("first line") << "budget here\nbudget again" << "BUDGET" << "budget here";
        QTest::newRow("last line without a line feed") << "a\nb\nthe end" << "end" << "the end";
        QTest::newRow("windows line ends") << "one\r\ntwo budget\r\nthree" << "budget" << "two budget";
        QTest::newRow("old mac line ends") << "one\rtwo budget\rthree" << "budget" << "two budget";
        // Text not in NFC takes the line-by-line road.
        QTest::newRow("windows line ends, not NFC")
            << QStringLiteral("cafe\u0301\r\ntwo budget\r\nthree") << "budget" << "two budget";
        QTest::newRow("old mac line ends, not NFC")
            << QStringLiteral("cafe\u0301\rtwo budget\rthree") << "budget" << "two budget";
        // No line contains "budget" contiguously, so the title is the first 64 characters: 12 +
        // 52.
        QTest::newRow("subsequence only: first 64")
            << QString(u"b-u-d-g-e-t "_s + QString(100, u'y')) << "budget"
            << QString(u"b-u-d-g-e-t "_s + QString(52, u'y'));
        // A text shorter than 64 characters is returned whole, line feed included.
        QTest::newRow("short text whole") << "b u d\nget" << "budget" << "b u d\nget";
        // Each of the six line feeds counts as one of the 64 characters: 12 + 52.
        QTest::newRow("line feeds count in the 64")
            << QString(u"b\nu\nd\ng\ne\nt\n"_s + QString(80, u'z')) << "budget"
            << QString(u"b\nu\nd\ng\ne\nt\n"_s + QString(52, u'z'));
        // "budgte" matches only as a subsequence, taking its "t" from "tail". 7 + 56 = 63
        // characters, so the first emoji is the 64th and is kept whole.
        QTest::newRow("emoji at the cut")
            << QString(u"budgte "_s + QString(56, u'y') + u"🎉🎉 tail"_s) << "budget"
            << QString(u"budgte "_s + QString(56, u'y') + u"🎉"_s);
        // The joined family sequence is the 64th character and is kept whole, however many code
        // units it takes.
        QTest::newRow("family emoji at the cut")
            << QString(u"budgte "_s + QString(56, u'y') + u"👨‍👩‍👧‍👦 tail"_s) << "budget"
            << QString(u"budgte "_s + QString(56, u'y') + u"👨‍👩‍👧‍👦"_s);
        // The base letter and its three marks form one character, the 64th, and are kept together.
        QTest::newRow("combining marks at the cut")
            << QString(u"budgte "_s + QString(56, u'y') + u"e\u0301\u0323\u0308 tail"_s) << "budget"
            << QString(u"budgte "_s + QString(56, u'y') + u"e\u0301\u0323\u0308"_s);
        // "a" with 600 marks is one character, so "budgte a" counts as 8. Adding 56 w's reaches
        // 64, while the snippet runs to over 600 code units.
        QTest::newRow("one long character within the 64")
            << QString(u"budgte a"_s + QString(600, QChar(0x0301)) + QString(100, u'w') + u" t"_s) << "budget"
            << QString(u"budgte a"_s + QString(600, QChar(0x0301)) + QString(56, u'w'));
        // The line holding the query is returned whole, punctuation included.
        QTest::newRow("chinese line") << "购物清单\n本周预算：三千元\n备注" << "预算" << "本周预算：三千元";
    }

    void noteSnippets()
    {
        QFETCH(QString, noteText);
        QFETCH(QString, query);
        QFETCH(QString, title);
        FenceTab notes = makeTab(12, QStringLiteral("便签"), FenceKind::notes);
        notes.noteText = noteText;
        // A single notes tab in a single fence, so the one result can only be its note.
        const QList<FenceModel> fences{makeFence(1, QStringLiteral("围栏"), {notes})};
        const auto results = SpotSearchEngine::search(query, fences, {}, 10);
        QCOMPARE(results.size(), 1);
        QCOMPARE(results[0].category, SpotSearchCategory::note);
        QCOMPARE(results[0].title, title);
        // However the 64 are counted, the snippet must not end on half a surrogate pair.
        QVERIFY(!results[0].title.back().isHighSurrogate());
    }

    void notesOfOtherKindsAndEmptyNotesAreNotSearched()
    {
        FenceTab curated = makeTab(11, QStringLiteral("链接"), FenceKind::curated);
        curated.noteText = QStringLiteral("budget"); // left over from when it was a notes tab
        // A notes tab with no text yields no hit, and neither tab's title contains "budget".
        FenceTab empty = makeTab(12, QStringLiteral("便签"), FenceKind::notes);
        const QList<FenceModel> fences{makeFence(1, QStringLiteral("围栏"), {curated, empty})};
        QCOMPARE(SpotSearchEngine::search(QStringLiteral("budget"), fences, {}, 10), QList<SpotSearchResult>());
    }

private:
    // One fence with a tab of each kind tested. Tab ids 11 to 15, items 101 and 102, and task 201
    // match the ids used in searchScores_data.
    static QList<FenceModel> fixtureFences()
    {
        FenceTab links = makeTab(11, QStringLiteral("Links"), FenceKind::curated);
        links.items = {makeItem(101, QStringLiteral("Budget"), std::nullopt, QStringLiteral("/b"), true),
                       makeItem(102, QStringLiteral("Roadmap"), QStringLiteral("Quarterly planning"), QStringLiteral("/r"))};
        FenceTab docs = makeTab(12, QStringLiteral("Docs"), FenceKind::portal);
        FenceTab groceries = makeTab(13, QStringLiteral("Shop"), FenceKind::notes);
        groceries.noteText = QStringLiteral("Groceries");
        FenceTab diary = makeTab(14, QStringLiteral("Diary"), FenceKind::notes);
        diary.noteText = QStringLiteral("milk, eggs");
        FenceTab todo = makeTab(15, QStringLiteral("Todo"), FenceKind::checklist);
        todo.tasks = {makeTask(201, QStringLiteral("Buy milk"), false)};
        return {makeFence(1, QStringLiteral("Projects"), {links, docs, groceries, diary, todo})};
    }

    static PortalListings fixtureListings()
    {
        PortalListings listings;
        // Only the portal tab 12 has a listing, with one file whose name lowers to "report.pdf".
        listings.insert(fixedId(12), {makeEntry(QStringLiteral("/data/Docs/Report.pdf"), false, 1200)});
        return listings;
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(SpotSearchTest)
#include "tst_spotsearch.moc"
