/*
 * Checks the idle-memory helpers of the platform layer against real and written process maps. The
 * table test parses maps and smaps lines with fontFileMappings and expects exactly one mapping for
 * read-only, unwritten font files and none for anything else. The release test maps a .ttf and a
 * .bin file of the same content and reads every page. It measures each mapping's resident size
 * through /proc/self/smaps, calls releaseIdleMemory, and expects only the font mapping to drop to
 * zero while its bytes still read back unchanged.
 */
#include "platform/IdleMemory.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/mman.h>
#include <unistd.h>

using namespace mv::platform;
using namespace Qt::StringLiterals;

class TestIdleMemory final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fontFileMappings_data();
    void fontFileMappings();
    void releaseDropsFontPagesAndKeepsTheirContent();
};

// Read-only mappings of font files are found, whatever the path holds; a mapping that is or was
// writable, a library, a deleted file, anonymous memory and a line that is not whole are not.
void TestIdleMemory::fontFileMappings_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("found");
    // Empty on rows where nothing is found; it is compared only when found is true.
    QTest::addColumn<QString>("path");

    QTest::newRow("read-only font") << "7f00a0000000-7f00a1000000 r--p 00000000 08:01 1234   "
                                       "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"_ba
                                    << true << u"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"_s;
    QTest::newRow("spaces in the path") << "7f00a0000000-7f00a0010000 r--p 00000000 08:01 77 /home/u/.fonts/My Font.TTF"_ba
                                        << true << u"/home/u/.fonts/My Font.TTF"_s;
    QTest::newRow("opentype") << "1000-3000 r--s 00000000 08:01 9 /usr/share/fonts/a.otf"_ba << true
                              << u"/usr/share/fonts/a.otf"_s;
    QTest::newRow("writable") << "7f00a0000000-7f00a0010000 rw-p 00000000 08:01 1234 /tmp/edited.ttf"_ba << false
                              << QString();
    QTest::newRow("library") << "7f00a0000000-7f00a0010000 r--p 00000000 08:01 1234 /usr/lib/libfreetype.so.6"_ba
                             << false << QString();
    QTest::newRow("deleted") << "7f00a0000000-7f00a0010000 r--p 00000000 08:01 1234 /tmp/a.ttf (deleted)"_ba << false
                             << QString();
    QTest::newRow("anonymous") << "7f00a0000000-7f00a0010000 r--p 00000000 00:00 0 "_ba << false << QString();
    QTest::newRow("no path") << "7f00a0000000-7f00a0010000 r--p 00000000 00:00 0"_ba << false << QString();
    // The path's extension alone decides: a bare /.ttf counts, and the .TTF row shows upper case
    // counts too.
    QTest::newRow("only an extension") << "1000-3000 r--p 00000000 08:01 9 /.ttf"_ba << true << u"/.ttf"_s;
    QTest::newRow("bad range") << "3000-1000 r--p 00000000 08:01 9 /usr/share/fonts/a.ttf"_ba << false << QString();
    QTest::newRow("smaps, the file's pages only") << "1000-3000 r--p 00000000 08:01 9 /usr/share/fonts/a.ttf\n"
                                                     "Rss:                   8 kB\nAnonymous:             0 kB"_ba
                                                  << true << u"/usr/share/fonts/a.ttf"_s;
    // A nonzero Anonymous field in a private mapping means pages were copied on write, so the
    // mapping is expected to be left out although it is read-only now.
    QTest::newRow("smaps, written while writable") << "1000-3000 r--p 00000000 08:01 9 /usr/share/fonts/a.ttf\n"
                                                      "Rss:                   8 kB\nAnonymous:             4 kB"_ba
                                                   << false << QString();
    // Offset, device and inode are missing, so the line is not whole and yields nothing.
    QTest::newRow("cut short") << "1000-3000 r--p /usr/share/fonts/a.ttf"_ba << false << QString();
}

void TestIdleMemory::fontFileMappings()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, found);
    QFETCH(QString, path);
    // Among other lines, with and without a last newline.
    const QByteArray before = "55d0c0000000-55d0c0021000 rw-p 00000000 00:00 0   [heap]\n";
    // Each row is parsed once as the last line without a newline and once followed by another
    // line, so a mapping must end both at a newline and at the end of the text.
    for (const QByteArray& text : {before + line, before + line + '\n' + before}) {
        const std::vector<FontFileMapping> mappings = mv::platform::fontFileMappings(text);
        QCOMPARE(mappings.size(), found ? std::size_t(1) : std::size_t(0));
        if (found) {
            QCOMPARE(mappings.front().path, path);
            QVERIFY(mappings.front().start < mappings.front().end);
        }
    }
}

namespace {

// The resident size, in kilobytes, of the mapping of this process that starts at `start`; -1
// when there is none.
qint64 residentKilobytes(const void* start)
{
    QFile smaps(u"/proc/self/smaps"_s);
    if (!smaps.open(QIODevice::ReadOnly))
        return -1;
    // The trailing dash keeps a shorter address from matching as the prefix of a longer range.
    const QByteArray head = QByteArray::number(quintptr(start), 16) + '-';
    bool inside = false;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        // A mapping's own line begins with its range; its fields ("Rss:") follow it.
        const QByteArray first = line.left(line.indexOf(' '));
        // An empty first word (the blank piece after the last newline) neither starts a mapping
        // nor is a field.
        if (!first.isEmpty() && !first.endsWith(':'))
            inside = first.startsWith(head);
        else if (inside && first == "Rss:")
            return line.mid(4).trimmed().split(' ').value(0).toLongLong();
    }
    // Also -1 when the mapping is found but no Rss line follows it.
    return -1;
}

// Unmaps when the scope ends, so a QVERIFY that returns early leaves no mapping behind; MAP_FAILED
// marks one never made.
struct Mapping {
    void* address = MAP_FAILED;
    std::size_t size = 0;
    ~Mapping()
    {
        if (address != MAP_FAILED)
            ::munmap(address, size);
    }
};

} // namespace

// A font file's pages leave the process and come back unchanged when read again; a mapping of
// any other file keeps its pages.
void TestIdleMemory::releaseDropsFontPagesAndKeepsTheirContent()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
    QByteArray content(int(64 * page), Qt::Uninitialized);
    for (int i = 0; i < content.size(); ++i)
        content[i] = char((i * 7 + i / int(page)) & 0xff);
    Mapping font;
    Mapping other;
    // Both files get the same content, size and mapping flags; only the .ttf name tells them
    // apart.
    for (auto [name, mapping] : {std::pair{u"glyphs.ttf"_s, &font}, std::pair{u"data.bin"_s, &other}}) {
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QCOMPARE(file.write(content), content.size());
        // Flushed before mapping so the file itself, not Qt's buffer, holds the bytes the mapping
        // reads.
        QVERIFY(file.flush());
        mapping->size = std::size_t(content.size());
        mapping->address = ::mmap(nullptr, mapping->size, PROT_READ, MAP_PRIVATE, file.handle(), 0);
        QVERIFY(mapping->address != MAP_FAILED);
        // Every page read, so resident.
        QCOMPARE(QByteArray::fromRawData(static_cast<const char*>(mapping->address), content.size()), content);
    }
    const qint64 fontBefore = residentKilobytes(font.address);
    const qint64 otherBefore = residentKilobytes(other.address);
    // With 4096-byte pages, 64 pages are 262144 bytes, 256 kB, all resident after the read.
    QCOMPARE(fontBefore, qint64(content.size() / 1024));
    QCOMPARE(otherBefore, qint64(content.size() / 1024));

    releaseIdleMemory();

    QCOMPARE(residentKilobytes(font.address), 0);
    QCOMPARE(residentKilobytes(other.address), otherBefore);
    // Reading faults the dropped pages back in from the file, so the content still matches.
    QCOMPARE(QByteArray::fromRawData(static_cast<const char*>(font.address), content.size()), content);
}

QTEST_GUILESS_MAIN(TestIdleMemory)
#include "tst_idlememory.moc"
