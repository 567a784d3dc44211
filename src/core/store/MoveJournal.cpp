#include "core/store/MoveJournal.h"

#include "base/FilePaths.h"
#include "core/engine/SmartRulesEngine.h"
#include "core/models/Timestamp.h"
#include "core/models/Uuid.h"

#include <QSet>

#include <cerrno>
#include <charconv>

#include <fcntl.h>
#include <unistd.h>

namespace mv::MoveJournal {

namespace {

using FolderPortalEngine::CreatedFolder;
using FolderPortalEngine::FileIdentity;

const QByteArray formatLine = "morvanteel-moves 1";
const QByteArray endOfPlan = "end-of-plan";
const QString namePrefix = QStringLiteral("moves-");
const QString nameSuffix = QStringLiteral(".journal");
// How many lines may wait in the page cache before they are pushed to the disk.
constexpr int linesPerSync = 512;

// --- writing -------------------------------------------------------------------------------

bool needsEscape(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7F || c == '%';
}

void appendField(QByteArray& line, QByteArrayView bytes)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    // Runs of plain bytes are appended whole: a tidy writes a line for each of thousands of files.
    qsizetype plain = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (!needsEscape(bytes[i]))
            continue;
        const auto byte = static_cast<unsigned char>(bytes[i]);
        line.append(bytes.sliced(plain, i - plain));
        const char escape[] = {'%', hex[byte >> 4], hex[byte & 0xF]};
        line.append(escape, 3);
        plain = i + 1;
    }
    line.append(bytes.sliced(plain));
}

template<class T>
void appendNumber(QByteArray& line, T value)
{
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    line += ' ';
    line.append(digits, written.ptr - digits);
}

void appendIdentity(QByteArray& line, const FileIdentity& identity)
{
    appendNumber(line, identity.device);
    appendNumber(line, identity.inode);
    appendNumber(line, identity.size);
    appendNumber(line, identity.modifiedNanoseconds);
    line += identity.isDirectory ? " d" : " f";
    if (identity.birthNanoseconds)
        appendNumber(line, *identity.birthNanoseconds);
    else
        line += " -";
}

QByteArray pathLine(const char* tag, std::initializer_list<QString> paths, const FileIdentity& identity)
{
    QByteArray line;
    line.reserve(256);
    line += tag;
    for (const QString& path : paths) {
        line += ' ';
        appendField(line, filepaths::encoded(path));
    }
    appendIdentity(line, identity);
    line += '\n';
    return line;
}

// --- reading -------------------------------------------------------------------------------

// The bytes of an escaped field; none when it holds a byte that should have been escaped, an
// escape of a byte that should not, or a broken escape.
std::optional<QByteArray> fieldBytes(QByteArrayView field)
{
    const auto hexValue = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    QByteArray bytes;
    bytes.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c != '%') {
            if (needsEscape(c))
                return std::nullopt;
            bytes += c;
            continue;
        }
        if (i + 2 >= field.size())
            return std::nullopt;
        const int high = hexValue(field[i + 1]);
        const int low = hexValue(field[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        const char decodedByte = char(high * 16 + low);
        if (!needsEscape(decodedByte))
            return std::nullopt;
        bytes += decodedByte;
        i += 2;
    }
    return bytes;
}

// An absolute, plain path whose bytes read back exactly through text.
std::optional<QString> pathField(QByteArrayView field)
{
    const std::optional<QByteArray> bytes = fieldBytes(field);
    if (!bytes || !bytes->startsWith('/') || !filepaths::isExactName(*bytes))
        return std::nullopt;
    const QString path = filepaths::decoded(bytes->constData());
    // A NUL byte would have cut the path short.
    if (filepaths::encoded(path) != *bytes || filepaths::standardizedPath(path) != path)
        return std::nullopt;
    return path;
}

template<class T>
std::optional<T> numberField(QByteArrayView field)
{
    T value{};
    const char* end = field.data() + field.size();
    const auto [stop, error] = std::from_chars(field.data(), end, value);
    // from_chars takes no "+", and "-" only for a signed type; leading zeros are refused too.
    if (field.isEmpty() || error != std::errc() || stop != end || (field.size() > 1 && field[0] == '0')
        || (field.size() > 2 && field[0] == '-' && field[1] == '0') || field == "-0")
        return std::nullopt;
    return value;
}

// Six fields: device, inode, size, modification time, "d" or "f", birth time or "-".
std::optional<FileIdentity> identityFields(const QList<QByteArrayView>& fields, qsizetype first)
{
    if (fields.size() != first + 6)
        return std::nullopt;
    const auto device = numberField<quint64>(fields[first]);
    const auto inode = numberField<quint64>(fields[first + 1]);
    const auto size = numberField<qint64>(fields[first + 2]);
    const auto modified = numberField<qint64>(fields[first + 3]);
    const QByteArrayView kind = fields[first + 4];
    const QByteArrayView birth = fields[first + 5];
    if (!device || !inode || !size || *size < 0 || !modified || (kind != "d" && kind != "f"))
        return std::nullopt;
    FileIdentity identity;
    identity.device = *device;
    identity.inode = *inode;
    identity.size = *size;
    identity.modifiedNanoseconds = *modified;
    identity.isDirectory = kind == "d";
    if (identity.isDirectory && identity.size != 0)
        return std::nullopt;
    if (birth != "-") {
        const auto born = numberField<qint64>(birth);
        if (!born)
            return std::nullopt;
        identity.birthNanoseconds = *born;
    }
    return identity;
}

QList<QByteArrayView> fieldsOf(QByteArrayView line)
{
    QList<QByteArrayView> fields;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= line.size(); ++i) {
        if (i == line.size() || line[i] == ' ') {
            fields.append(line.sliced(start, i - start));
            start = i + 1;
        }
    }
    return fields;
}

// "<tag> <value>", the value taken whole (it may be empty).
std::optional<QByteArrayView> tagged(QByteArrayView line, QByteArrayView tag)
{
    if (!line.startsWith(tag) || line.size() <= tag.size() || line[tag.size()] != ' ')
        return std::nullopt;
    return line.sliced(tag.size() + 1);
}

struct PathsAndIdentity {
    QList<QString> paths;
    FileIdentity identity;
};

// "<tag> <path> ... <identity>" with `pathCount` paths.
std::optional<PathsAndIdentity> pathRecord(QByteArrayView line, QByteArrayView tag, qsizetype pathCount)
{
    const QList<QByteArrayView> fields = fieldsOf(line);
    if (fields.size() != 1 + pathCount + 6 || fields[0] != tag)
        return std::nullopt;
    PathsAndIdentity record;
    for (qsizetype i = 1; i <= pathCount; ++i) {
        const auto path = pathField(fields[i]);
        if (!path)
            return std::nullopt;
        record.paths.append(*path);
    }
    const auto identity = identityFields(fields, 1 + pathCount);
    if (!identity)
        return std::nullopt;
    record.identity = *identity;
    return record;
}

// The line that starts at `position`, and the position after its line feed; none for the
// last line when it has no line feed.
std::optional<QByteArrayView> nextLine(QByteArrayView bytes, qsizetype& position)
{
    const qsizetype end = bytes.indexOf('\n', position);
    if (end < 0)
        return std::nullopt;
    const QByteArrayView line = bytes.sliced(position, end - position);
    position = end + 1;
    return line;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

} // namespace

QString fileName(const QUuid& batchID)
{
    return namePrefix + uuidString(batchID) + nameSuffix;
}

std::optional<QUuid> batchOfFileName(const QString& name)
{
    if (!name.startsWith(namePrefix) || !name.endsWith(nameSuffix))
        return std::nullopt;
    const auto id = parseUuid(QStringView(name).sliced(namePrefix.size(),
                                                        name.size() - namePrefix.size() - nameSuffix.size()));
    // Only the name this program writes: upper-case digits.
    if (!id || fileName(*id) != name)
        return std::nullopt;
    return id;
}

QByteArray encodeHeader(const Header& header)
{
    QByteArray bytes = formatLine + '\n';
    bytes += "batch " + uuidString(header.batchID).toLatin1() + '\n';
    bytes += header.kind == BatchKind::tidy ? "kind tidy\n" : "kind other\n";
    bytes += "label ";
    appendField(bytes, header.label.toUtf8());
    bytes += '\n';
    bytes += "started " + formatTimestamp(header.startedAt).value_or(QString()).toLatin1() + '\n';
    bytes += "planned " + QByteArray::number(header.planned.size()) + '\n';
    for (const PlannedMove& move : header.planned)
        bytes += pathLine("plan", {move.source, move.destination}, move.identity);
    bytes += endOfPlan + '\n';
    return bytes;
}

QByteArray movedLine(const MovedFilePair& move, const FileIdentity& identity)
{
    return pathLine("moved", {move.originalPath, move.destinationPath}, identity);
}

QByteArray createdFolderLine(const CreatedFolder& folder)
{
    return pathLine("folder", {folder.path}, folder.identity);
}

std::optional<Contents> decode(QByteArrayView bytes)
{
    Contents contents;
    Header& header = contents.header;
    qsizetype position = 0;
    const auto line = [&]() { return nextLine(bytes, position); };
    // The value of the next line, which must be "<tag> <value>".
    const auto value = [&](QByteArrayView tag) -> std::optional<QByteArrayView> {
        const auto next = line();
        return next ? tagged(*next, tag) : std::nullopt;
    };

    if (line() != QByteArrayView(formatLine))
        return std::nullopt;

    const auto batchValue = value("batch");
    const auto batchID = batchValue ? parseUuid(QString::fromLatin1(*batchValue)) : std::nullopt;
    if (!batchID)
        return std::nullopt;
    header.batchID = *batchID;

    const auto kind = line();
    if (kind == QByteArrayView("kind tidy"))
        header.kind = BatchKind::tidy;
    else if (kind == QByteArrayView("kind other"))
        header.kind = BatchKind::other;
    else
        return std::nullopt;

    const auto labelValue = value("label");
    const auto label = labelValue ? fieldBytes(*labelValue) : std::nullopt;
    if (!label || !label->isValidUtf8())
        return std::nullopt;
    header.label = QString::fromUtf8(*label);

    const auto startedValue = value("started");
    const auto startedAt = startedValue ? parseTimestamp(QString::fromLatin1(*startedValue)) : std::nullopt;
    if (!startedAt)
        return std::nullopt;
    header.startedAt = *startedAt;

    const auto plannedValue = value("planned");
    const auto plannedCount = plannedValue ? numberField<qint64>(*plannedValue) : std::nullopt;
    // Each planned move takes a line: a count beyond what the bytes can hold is no count.
    if (!plannedCount || *plannedCount < 0 || *plannedCount > bytes.size())
        return std::nullopt;
    header.planned.reserve(qsizetype(*plannedCount));
    for (qint64 i = 0; i < *plannedCount; ++i) {
        const auto planLine = line();
        const auto record = planLine ? pathRecord(*planLine, "plan", 2) : std::nullopt;
        if (!record)
            return std::nullopt;
        header.planned.append(PlannedMove{record->paths[0], record->paths[1], record->identity});
    }
    if (line() != QByteArrayView(endOfPlan))
        return std::nullopt;

    // The lines appended as the batch went; a last one without its line feed was cut short.
    while (const auto next = line()) {
        if (const auto moved = pathRecord(*next, "moved", 2))
            contents.moves.append(CompletedMove{{moved->paths[0], moved->paths[1]}, moved->identity});
        else if (const auto folder = pathRecord(*next, "folder", 1))
            contents.createdFolders.append(CreatedFolder{folder->paths[0], folder->identity});
        else
            return std::nullopt;
    }
    return contents;
}

FolderPortalEngine::MoveBatch verifiedMoves(const Contents& contents)
{
    using FolderPortalEngine::fileIdentity;
    using FolderPortalEngine::isSameFile;
    FolderPortalEngine::MoveBatch batch;
    // Destinations already vouched for: one file is counted once.
    QSet<QString> claimed;
    QSet<QString> recordedSources;
    for (const CompletedMove& done : contents.moves) {
        recordedSources.insert(done.move.originalPath);
        if (claimed.contains(done.move.destinationPath))
            continue;
        const auto now = fileIdentity(done.move.destinationPath);
        if (!now || !isSameFile(*now, done.identity))
            continue;
        claimed.insert(done.move.destinationPath);
        batch.transaction.moves.append(done.move);
        batch.identities.append(done.identity);
    }

    // A move made but not recorded: the kill came between the rename and the line, or a power
    // cut lost the last lines.
    for (const PlannedMove& planned : contents.header.planned) {
        if (recordedSources.contains(planned.source))
            continue;
        // Still at its source: not moved (or only linked, by a fallback the kill cut short).
        if (const auto atSource = fileIdentity(planned.source); atSource && isSameFile(*atSource, planned.identity))
            continue;
        const QString folder = filepaths::parentPath(planned.destination);
        std::optional<FileIdentity> found;
        QString foundPath;
        const auto arrivedAt = [&](const QString& path) {
            const auto now = fileIdentity(path);
            if (!now)
                return false; // the first free name: the move would have gone no further
            if (isSameFile(*now, planned.identity)) {
                found = now;
                return false;
            }
            return true;
        };
        QStringList names{filepaths::lastComponent(planned.destination)};
        if (const QString own = filepaths::lastComponent(planned.source); own != names.constFirst())
            names.append(own);
        for (const QString& name : std::as_const(names)) {
            // Vouched-for names are passed over as taken. The name the search ends at is
            // reserved by it: kept when the file is there, else given back (nothing is there).
            QString chosen;
            (void)FolderPortalEngine::uniqueNameIn(folder, name, claimed, arrivedAt, chosen);
            if (found) {
                foundPath = chosen;
                break;
            }
            claimed.remove(chosen);
        }
        if (!found)
            continue;
        batch.transaction.moves.append(MovedFilePair{planned.source, foundPath});
        batch.identities.append(*found);
    }

    for (const CreatedFolder& folder : contents.createdFolders) {
        if (const auto now = fileIdentity(folder.path); now && isSameFile(*now, folder.identity))
            batch.createdFolders.append(folder);
    }

    UndoTransaction& transaction = batch.transaction;
    transaction.id = contents.header.batchID;
    transaction.timestamp = contents.header.startedAt;
    if (contents.header.kind == BatchKind::tidy)
        transaction.label = SmartRulesEngine::executedPlanLabel(transaction.moves.size());
    else if (!contents.header.label.isEmpty())
        transaction.label = contents.header.label;
    else if (!transaction.moves.isEmpty())
        transaction.label = FolderPortalEngine::defaultMoveLabel(
            transaction.moves, filepaths::parentPath(transaction.moves.constFirst().destinationPath));
    return batch;
}

// --- the writer ----------------------------------------------------------------------------

Result<std::unique_ptr<Writer>, platform::FileError> Writer::begin(const QString& path, const Header& header,
                                                                 const WriteFile& writeFile)
{
    if (auto error = writeFile(path, encodeHeader(header)))
        return *error;
    const int fd = ::open(filepaths::encoded(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        (void)::unlink(filepaths::encoded(path).constData());
        return platform::FileError{error, path};
    }
    return std::unique_ptr<Writer>(new Writer(path, fd));
}

Writer::~Writer()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

FolderPortalEngine::MoveProgress Writer::progress()
{
    return FolderPortalEngine::MoveProgress{
        [this](const MovedFilePair& move, const FileIdentity& identity) { append(movedLine(move, identity)); },
        [this](const CreatedFolder& folder) { append(createdFolderLine(folder)); },
    };
}

void Writer::append(const QByteArray& line)
{
    // A line that cannot be written is not worth stopping the batch for: the next start still
    // finds the planned move at its destination.
    if (m_fd < 0 || !writeAll(m_fd, line))
        return;
    if (++m_unsynced >= linesPerSync) {
        (void)::fdatasync(m_fd);
        m_unsynced = 0;
    }
}

void Writer::finish()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    (void)::unlink(filepaths::encoded(m_path).constData());
}

} // namespace mv::MoveJournal
