// One SpotSearch keystroke over a large workspace: 10,000 quick-launch items (half with a
// subtitle), 10,000 portal files and notes of 50,000 characters, searched as the store searches,
// with the notes' folded forms kept from the keystrokes before. Targets: under 5 ms a keystroke
// with 50 notes (2.5 million characters), under 16 ms with 200 (10 million), for every query;
// the worst is one that matches nothing, where every candidate is walked to its end.
//
// The floor printed beside each figure is the least any search must do per keystroke: one exact
// byte search for the folded query in every string the search scores, each already folded
// (lower-cased and NFC) as the engine compares them, nothing ranked, nothing built. It is the
// faster of glibc's memmem and text::indexOf, the search the engine itself uses, over the
// same folded strings (both printed). The engine does more: it folds the short strings on each
// keystroke, keeps to character boundaries, runs the subsequence test and ranks the hits, so
// its time over the floor's (xFloor) is what all that costs. Engine and floor alternate within
// every iteration, so a busy machine weighs on both alike; the figure is the engine's time.
//
// The cold case (nothing kept: the first search after start, or after every note changed) is
// printed for information; a single edited note is folded again by the next keystroke.

#include "core/engine/SpotSearchEngine.h"

#include "core/models/Text.h"
#include "core/models/Uuid.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <map>
#include <random>

using namespace mv;

namespace {

const QStringList& words()
{
    static const QStringList list = [] {
        QStringList w;
        for (const char* s : {"report", "budget", "invoice", "plan", "draft", "meeting", "notes",
                              "photo", "summary", "final", "review", "project", "design", "Q3",
                              "季度", "报告", "会议", "预算", "照片", "合同", "计划", "客户", "总结"})
            w.append(QString::fromUtf8(s));
        return w;
    }();
    return list;
}

QString phrase(std::mt19937& random, int count)
{
    std::uniform_int_distribution<qsizetype> pick(0, words().size() - 1);
    QString text;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += u' ';
        QString word = words()[pick(random)];
        if (random() % 3 == 0)
            word[0] = word[0].toUpper();
        text += word;
    }
    return text;
}

struct Workspace {
    QList<FenceModel> fences;
    PortalListings listings;
    QStringList folded; // every string the search scores, as it compares them: the floor's input
    qsizetype noteCharacters = 0;
};

Workspace makeWorkspace(int notesPerFence)
{
    std::mt19937 random(20260301);
    Workspace w;
    QStringList scored;
    constexpr int fenceCount = 10;
    for (int f = 0; f < fenceCount; ++f) {
        FenceModel fence;
        fence.id = newUuid();
        fence.title = QStringLiteral("围栏 %1 ").arg(f) + phrase(random, 2);
        fence.symbolName = QStringLiteral("square.grid.2x2.fill");
        scored.append(fence.title);

        FenceTab curated;
        curated.id = newUuid();
        curated.kind = FenceKind::curated;
        curated.title = QStringLiteral("链接");
        for (int i = 0; i < 1000; ++i) {
            FenceItem item;
            item.id = newUuid();
            item.title = phrase(random, 3) + QStringLiteral(" %1").arg(i);
            if (i % 2 == 0)
                item.subtitle = phrase(random, 4);
            item.target = QStringLiteral("https://example.com/%1/%2").arg(f).arg(i);
            item.isPinned = i % 50 == 0;
            scored.append(item.title);
            if (item.subtitle)
                scored.append(*item.subtitle);
            curated.items.append(item);
        }

        FenceTab portal;
        portal.id = newUuid();
        portal.kind = FenceKind::portal;
        portal.title = QStringLiteral("文件");
        QList<PortalFileEntry> entries;
        for (int i = 0; i < 1000; ++i) {
            PortalFileEntry entry;
            entry.name = phrase(random, 2) + QStringLiteral(" %1.pdf").arg(i);
            entry.displayName = entry.name;
            entry.url = QUrl::fromLocalFile(QStringLiteral("/home/user/Documents/%1/").arg(f) + entry.name);
            entry.fileSize = qint64(random() % 10'000'000);
            entry.symbolName = QStringLiteral("doc.richtext");
            scored.append(entry.name);
            entries.append(entry);
        }
        w.listings.insert(portal.id, entries);

        fence.tabs = {curated, portal};
        for (int n = 0; n < notesPerFence; ++n) {
            FenceTab note;
            note.id = newUuid();
            note.kind = FenceKind::notes;
            note.title = QStringLiteral("便签");
            QString text;
            while (text.size() < 50'000)
                text += phrase(random, 8) + u'\n';
            text.truncate(50'000);
            note.noteText = text;
            w.noteCharacters += text.size();
            scored.append(note.noteText);
            fence.tabs.append(note);
        }
        fence.activeTabID = curated.id;
        w.fences.append(fence);
    }
    for (const QString& s : std::as_const(scored))
        w.folded.append(text::normalized(s.toLower()));
    return w;
}

const Workspace& workspace(int notesPerFence)
{
    static std::map<int, Workspace> made;
    auto at = made.find(notesPerFence);
    if (at == made.end())
        at = made.emplace(notesPerFence, makeWorkspace(notesPerFence)).first;
    return at->second;
}

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The floor with glibc's byte search: how many folded strings hold the folded query.
qsizetype memmemFloor(const QStringList& folded, const QString& query)
{
    const auto* needle = reinterpret_cast<const char*>(query.utf16());
    const size_t needleBytes = size_t(query.size()) * sizeof(char16_t);
    qsizetype found = 0;
    for (const QString& s : folded) {
        const auto* haystack = reinterpret_cast<const char*>(s.utf16());
        const size_t bytes = size_t(s.size()) * sizeof(char16_t);
        // A match at an odd byte straddles two code units: look on from the next byte.
        for (size_t from = 0; from + needleBytes <= bytes;) {
            const void* at = memmem(haystack + from, bytes - from, needle, needleBytes);
            if (!at)
                break;
            const size_t offset = size_t(static_cast<const char*>(at) - haystack);
            if (offset % 2 == 0) {
                ++found;
                break;
            }
            from = offset + 1;
        }
    }
    return found;
}

// The floor with the engine's own exact search.
qsizetype indexOfFloor(const QStringList& folded, const QString& query)
{
    qsizetype found = 0;
    for (const QString& s : folded)
        found += text::indexOf(s, query) >= 0 ? 1 : 0;
    return found;
}

enum class Kept { warm, cold };

// The timed keystroke, apart from the warming one, so that a profiler can be pointed at it
// (valgrind --tool=callgrind --toggle-collect='*timedKeystroke*').
[[gnu::noinline]] QList<SpotSearchResult> timedKeystroke(const QString& query, const Workspace& w,
                                                         SpotSearchEngine::FoldedTexts& texts)
{
    return SpotSearchEngine::search(query, w.fences, w.listings, 32, &texts);
}

void searchKeystroke(benchmark::State& state, const char* query, int notesPerFence, Kept kept)
{
    const Workspace& w = workspace(notesPerFence);
    const QString q = QString::fromUtf8(query);
    const QString foldedQuery = text::normalized(q.trimmed().toLower());
    SpotSearchEngine::FoldedTexts foldedTexts;
    if (kept == Kept::warm)
        benchmark::DoNotOptimize(SpotSearchEngine::search(q, w.fences, w.listings, 32, &foldedTexts).constData());
    qsizetype results = 0;
    qsizetype floorMatches = 0;
    double engineSeconds = 0;
    double memmemSeconds = 0;
    double indexOfSeconds = 0;
    for (auto _ : state) {
        SpotSearchEngine::FoldedTexts fresh;
        SpotSearchEngine::FoldedTexts& texts = kept == Kept::warm ? foldedTexts : fresh;
        auto start = Clock::now();
        const auto found = timedKeystroke(q, w, texts);
        benchmark::DoNotOptimize(found.constData());
        const double engine = secondsSince(start);
        state.SetIterationTime(engine);
        engineSeconds += engine;
        results = found.size();

        start = Clock::now();
        floorMatches = memmemFloor(w.folded, foldedQuery);
        benchmark::DoNotOptimize(floorMatches);
        memmemSeconds += secondsSince(start);
        start = Clock::now();
        floorMatches = indexOfFloor(w.folded, foldedQuery);
        benchmark::DoNotOptimize(floorMatches);
        indexOfSeconds += secondsSince(start);
    }
    const double iterations = double(state.iterations());
    const double floorSeconds = std::min(memmemSeconds, indexOfSeconds);
    state.counters["results"] = double(results);
    state.counters["containing"] = double(floorMatches);
    state.counters["noteChars"] = double(w.noteCharacters);
    state.counters["memmemMs"] = memmemSeconds / iterations * 1e3;
    state.counters["indexOfMs"] = indexOfSeconds / iterations * 1e3;
    state.counters["xFloor"] = engineSeconds / floorSeconds;
    if (kept == Kept::warm)
        state.counters["targetMs"] = notesPerFence == 5 ? 5 : 16;
}

} // namespace

int main(int argc, char** argv)
{
    // A common word, a Chinese word, a prefix being typed, and queries that match nothing: one
    // whose first letter occurs nowhere, one whose first letters occur everywhere.
    for (const int notesPerFence : {5, 20}) {
        for (const char* query : {"report", "预算", "bu", "zqxj", "rex"}) {
            const std::string name = std::string("search/") + query + "/notes:" + std::to_string(notesPerFence * 10);
            benchmark::RegisterBenchmark(name.c_str(), searchKeystroke, query, notesPerFence, Kept::warm)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
        benchmark::RegisterBenchmark(("search/zqxj/nothingKept/notes:" + std::to_string(notesPerFence * 10)).c_str(),
                                     searchKeystroke, "zqxj", notesPerFence, Kept::cold)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
