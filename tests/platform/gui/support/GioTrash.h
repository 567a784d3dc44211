#pragma once

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <algorithm>

// glib's own trash tools, for tests that check our trash against them: `gio trash` run on a
// session bus of its own (dbus-run-session), where it reaches gvfs's trash backend, in the
// test's home.
namespace giotrash {

// gvfs's trash backend, which gio's trash commands talk to over the session bus.
inline const QStringList trashBackends = {QStringLiteral("/usr/libexec/gvfsd-trash"),
                                          QStringLiteral("/usr/lib/gvfs/gvfsd-trash")};

// Why glib's trash tools cannot run here; empty when they can.
inline QString missingPeers()
{
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-run-session")).isEmpty())
        return QStringLiteral("dbus-run-session is not installed (Debian package dbus-daemon)");
    if (QStandardPaths::findExecutable(QStringLiteral("gio")).isEmpty())
        return QStringLiteral("gio is not installed (Debian package libglib2.0-bin)");
    if (std::none_of(trashBackends.cbegin(), trashBackends.cend(),
                     [](const QString& path) { return QFileInfo::exists(path); }))
        return QStringLiteral("gvfs's trash backend gvfsd-trash is not installed (Debian packages gvfs, gvfs-daemons)");
    return {};
}

// glib prints byte-string attributes with bytes outside printable ASCII as "\xNN" and a
// backslash as "\\"; this reads them back.
inline QByteArray unescapeGlib(const QByteArray& text)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
            bytes += QByteArray::fromHex(text.mid(i + 2, 2));
            i += 3;
        } else if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
            bytes += '\\';
            ++i;
        } else {
            bytes += text[i];
        }
    }
    return bytes;
}

// Runs gio with `arguments` on a session bus of its own, in this test's home; false when it
// failed. Its standard output goes to `output`.
inline bool runGio(const QStringList& arguments, QByteArray* output = nullptr)
{
    QProcess gio;
    gio.setProgram(QStandardPaths::findExecutable(QStringLiteral("dbus-run-session")));
    gio.setArguments(QStringList{QStringLiteral("--"), QStandardPaths::findExecutable(QStringLiteral("gio"))}
                     + arguments);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    gio.setProcessEnvironment(environment);
    gio.setWorkingDirectory(QDir::homePath());
    gio.start();
    if (!gio.waitForFinished(30'000)) {
        gio.kill();
        gio.waitForFinished();
        qWarning("gio %s did not finish", qPrintable(arguments.join(u' ')));
        return false;
    }
    if (output)
        *output = gio.readAllStandardOutput();
    if (gio.exitStatus() != QProcess::NormalExit || gio.exitCode() != 0) {
        qWarning("gio %s failed: %s", qPrintable(arguments.join(u' ')), gio.readAllStandardError().constData());
        return false;
    }
    return true;
}

// One line of "gio trash --list": the item's trash URI and where it came from.
struct ListedItem {
    QString uri;
    QByteArray nameInTrash;  // the URI's name, decoded to bytes
    QByteArray originalPath; // as bytes
};

// What "gio trash --list" lists; one item "<gio failed>" when it failed.
inline QList<ListedItem> listTrash()
{
    QList<ListedItem> items;
    QByteArray output;
    if (!runGio({QStringLiteral("trash"), QStringLiteral("--list")}, &output)) {
        items.append(ListedItem{QStringLiteral("<gio failed>"), {}, {}});
        return items;
    }
    const QByteArray prefix = "trash:///";
    for (const QByteArray& line : output.split('\n')) {
        if (line.isEmpty())
            continue;
        const qsizetype tab = line.indexOf('\t');
        const QByteArray uri = line.left(tab);
        ListedItem item{QString::fromUtf8(uri), {}, tab < 0 ? QByteArray() : unescapeGlib(line.mid(tab + 1))};
        if (uri.startsWith(prefix))
            item.nameInTrash = QByteArray::fromPercentEncoding(uri.mid(prefix.size()));
        items.append(item);
    }
    return items;
}

} // namespace giotrash
