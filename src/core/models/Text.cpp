#include "core/models/Text.h"

#include <QCollator>
#include <QTextBoundaryFinder>
#include <QThread>

#include <unicode/ucol.h>
#include <unicode/unorm2.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace mv::text {

namespace {

QCollator& nameCollator()
{
    // QCollator is not safe to share between threads; each thread gets its own.
    thread_local QCollator collator = [] {
        QCollator c(collationLocale());
        c.setNumericMode(true);
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

struct CollatorCloser {
    void operator()(UCollator* collator) const { ucol_close(collator); }
};

// The collator QCollator builds for nameCollator(), opened on ICU directly so that keys can be
// written straight into a caller's buffer. Same library, locale name and attributes as
// QCollator sets (normalisation on, secondary strength for case-insensitivity, numeric
// collation, punctuation not ignored), hence the same keys and the same order as
// compareNames. Null when ICU cannot open it, as QCollator would then fail too.
//
// `normalizing` false gives the same collator without its normalisation check: ICU promises
// the same keys from both for text in FCD form (nearly every name, whatever its script), and
// the check is a good share of the cost of a key.
std::unique_ptr<UCollator, CollatorCloser> openKeyCollator(bool normalizing)
{
    const QByteArray name = collationLocale().bcp47Name().replace(u'-', u'_').toLatin1();
    UErrorCode status = U_ZERO_ERROR;
    UCollator* opened = ucol_open(name.constData(), &status);
    if (U_FAILURE(status)) {
        if (opened)
            ucol_close(opened);
        return std::unique_ptr<UCollator, CollatorCloser>();
    }
    const std::pair<UColAttribute, UColAttributeValue> attributes[] = {
        {UCOL_NORMALIZATION_MODE, normalizing ? UCOL_ON : UCOL_OFF},
        {UCOL_STRENGTH, UCOL_SECONDARY},
        {UCOL_NUMERIC_COLLATION, UCOL_ON},
        {UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE},
    };
    for (const auto& [attribute, value] : attributes) {
        status = U_ZERO_ERROR;
        ucol_setAttribute(opened, attribute, value, &status);
    }
    return std::unique_ptr<UCollator, CollatorCloser>(opened);
}

UCollator* keyCollator()
{
    thread_local const std::unique_ptr<UCollator, CollatorCloser> collator = openKeyCollator(true);
    return collator.get();
}

// keyCollator() for `name`: the one without the normalisation check when `name` is in FCD form.
UCollator* keyCollatorFor(QStringView name)
{
    thread_local const std::unique_ptr<UCollator, CollatorCloser> unchecked = openKeyCollator(false);
    static const UNormalizer2* const fcd = [] {
        UErrorCode status = U_ZERO_ERROR;
        const UNormalizer2* instance = unorm2_getInstance(nullptr, "nfc", UNORM2_FCD, &status);
        return U_SUCCESS(status) ? instance : nullptr;
    }();
    if (unchecked && fcd) {
        UErrorCode status = U_ZERO_ERROR;
        const auto length = int32_t(std::min<qsizetype>(name.size(), INT32_MAX));
        const int32_t span =
            unorm2_spanQuickCheckYes(fcd, reinterpret_cast<const UChar*>(name.utf16()), length, &status);
        if (U_SUCCESS(status) && span == length)
            return unchecked.get();
    }
    return keyCollator();
}

} // namespace

void NameSortKeys::reserve(qsizetype count, qsizetype totalLength)
{
    m_ends.reserve(size_t(count));
    // Keys of Latin and Han names run to about one and a half bytes per unit plus a few.
    const size_t room = size_t(totalLength) * 2 + size_t(count) * 8;
    if (m_bytes.size() < room)
        m_bytes.resize(room);
}

char* NameSortKeys::room(size_t bytes)
{
    const size_t used = m_ends.empty() ? 0 : m_ends.back();
    if (m_bytes.size() - used < bytes)
        m_bytes.resize(std::max(m_bytes.size() * 2, used + bytes));
    return m_bytes.data() + used;
}

void NameSortKeys::append(QStringView name)
{
    const size_t begin = m_ends.empty() ? 0 : m_ends.back();
    if (name.isEmpty()) {
        // Empty, so first: QCollator orders an empty name before any other, even one that
        // collates as nothing at all.
        m_ends.push_back(begin);
        return;
    }
    UCollator* collator = keyCollatorFor(name);
    if (!collator) {
        // QCollator then compares folded UTF-16 units; big-endian bytes keep that order.
        const QString folded = name.toString().toCaseFolded();
        char* out = room(size_t(folded.size()) * 2);
        for (const QChar unit : folded) {
            *out++ = char(unit.unicode() >> 8);
            *out++ = char(unit.unicode() & 0xff);
        }
        m_ends.push_back(begin + size_t(folded.size()) * 2);
        return;
    }
    const auto* units = reinterpret_cast<const UChar*>(name.utf16());
    const auto length = int32_t(std::min<qsizetype>(name.size(), INT32_MAX));
    // Most keys fit in three bytes per unit; a longer one is written again into enough room.
    size_t available = std::max(m_bytes.size() - begin, size_t(length) * 3 + 16);
    for (;;) {
        char* out = room(available);
        const int32_t written =
            ucol_getSortKey(collator, units, length, reinterpret_cast<uint8_t*>(out),
                            int32_t(std::min<size_t>(available, INT32_MAX)));
        if (written <= 0) {
            m_ends.push_back(begin);
            return;
        }
        if (size_t(written) <= available) {
            // Without ICU's terminating zero byte: no key holds a zero byte of its own.
            m_ends.push_back(begin + size_t(written) - 1);
            return;
        }
        available = size_t(written);
    }
}

void NameSortKeys::appendAll(qsizetype count, const std::function<QStringView(qsizetype)>& nameAt)
{
    // Making a key costs far more than comparing keys: on a large folder it is most of a sort.
    // Below this many names a thread costs more than it saves.
    constexpr qsizetype namesPerThread = 8192;
    // The cores this process may run on, not all the machine has (taskset, a container's share).
    const qsizetype threads =
        std::min<qsizetype>({qsizetype(std::max(1, QThread::idealThreadCount())), count / namesPerThread, 16});
    if (threads < 2) {
        for (qsizetype i = 0; i < count; ++i)
            append(nameAt(i));
        return;
    }

    // Each thread keys one contiguous run with its own collator (the key collator is per
    // thread); the runs are then joined in order.
    std::vector<NameSortKeys> runs(size_t(threads - 1));
    const auto runStart = [count, threads](qsizetype run) { return count * run / threads; };
    {
        std::vector<std::jthread> workers;
        workers.reserve(runs.size());
        for (qsizetype run = 1; run < threads; ++run) {
            workers.emplace_back([&, run] {
                NameSortKeys& keys = runs[size_t(run - 1)];
                const qsizetype begin = runStart(run);
                const qsizetype end = runStart(run + 1);
                keys.reserve(end - begin, (end - begin) * 16);
                for (qsizetype i = begin; i < end; ++i)
                    keys.append(nameAt(i));
            });
        }
        const qsizetype end = runStart(1);
        for (qsizetype i = 0; i < end; ++i)
            append(nameAt(i));
    } // joins the workers
    for (const NameSortKeys& keys : runs) {
        const size_t base = m_ends.empty() ? 0 : m_ends.back();
        const size_t used = keys.m_ends.empty() ? 0 : keys.m_ends.back();
        if (used > 0)
            std::memcpy(room(used), keys.m_bytes.data(), used);
        for (const size_t end : keys.m_ends)
            m_ends.push_back(base + end);
    }
}

const QLocale& collationLocale()
{
    static const QLocale locale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China);
    return locale;
}

int compareNames(QStringView a, QStringView b)
{
    return nameCollator().compare(a, b);
}

QCollatorSortKey nameSortKey(const QString& name)
{
    return nameCollator().sortKey(name);
}

QString normalized(const QString& text)
{
    return text.normalized(QString::NormalizationForm_C);
}

bool containsCaseInsensitive(const QString& haystack, const QString& needle)
{
    if (needle.isEmpty())
        return false;
    return normalized(haystack).contains(normalized(needle), Qt::CaseInsensitive);
}

qsizetype characterCount(const QString& text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QList<QStringView> lines(QStringView text)
{
    QList<QStringView> found;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != u'\n' && text[i] != u'\r')
            continue;
        if (i > start)
            found.append(text.sliced(start, i - start));
        // A CR LF pair is one line end.
        if (i + 1 < text.size() && text[i] == u'\r' && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    return found;
}

qsizetype indexOf(QStringView haystack, QStringView needle, qsizetype from)
{
    const qsizetype size = haystack.size();
    const qsizetype length = needle.size();
    if (length == 0 || from < 0 || length > size - from)
        return -1;
    // Qt's own scan is the fastest for one code unit over a long text, but costs more to start
    // than the loop below over a short one.
    if (length == 1 && size - from >= 64)
        return haystack.indexOf(needle.front(), from);
    const char16_t* text = haystack.utf16();
    const char16_t* pattern = needle.utf16();
    const char16_t first = pattern[0];
    const char16_t last = pattern[length - 1];
    const auto restMatches = [&](qsizetype at) {
        return length <= 2 || std::equal(pattern + 1, pattern + length - 1, text + at + 1);
    };
    const qsizetype lastStart = size - length; // the last position a match can start at
    qsizetype at = from;
#ifdef __SSE2__
    // Eight starting positions at a time are tested on the needle's first and last code units,
    // and the rest is compared only where both agree. The last step ends at the last position,
    // testing again some that were tested and found no match.
    constexpr qsizetype lanes = 8;
    if (lastStart - from + 1 >= lanes) {
        const qsizetype lastStep = lastStart + 1 - lanes;
        const __m128i firsts = _mm_set1_epi16(short(first));
        const __m128i lasts = _mm_set1_epi16(short(last));
        for (;; at += lanes) {
            at = std::min(at, lastStep);
            const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
            const __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at + length - 1));
            unsigned both = unsigned(_mm_movemask_epi8(
                _mm_and_si128(_mm_cmpeq_epi16(starts, firsts), _mm_cmpeq_epi16(ends, lasts))));
            while (both != 0) {
                const int byte = __builtin_ctz(both); // two mask bits a code unit
                if (restMatches(at + byte / 2))
                    return at + byte / 2;
                both &= both - 1;
                both &= both - 1;
            }
            if (at == lastStep)
                return -1;
        }
    }
#endif
    for (; at <= lastStart; ++at) {
        if (text[at] == first && text[at + length - 1] == last && restMatches(at))
            return at;
    }
    return -1;
}

} // namespace mv::text
