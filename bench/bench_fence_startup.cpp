// Start-up with many fences, measured from outside: the real program binary is launched with a
// prepared state of 4, 50 or 100 fences in a private home, and timed from the launch until the
// last paint of every one of its windows (each fence's and the control center's, which every
// start shows).
//
// The last paint is seen through the X server's Damage extension, not told by the program: the
// bench puts a Damage object (raw rectangles) on every top-level window as it is created and
// notes when the server reports drawing into a window whose _NET_WM_PID is the program's. The
// start is over once every such window is mapped, each one not fully covered by other windows
// has been drawn into (a covered window draws nothing until it is uncovered), and none of them
// has been drawn into for a quiet second; the figure is the time of the last drawing before
// that second. The time until every window is mapped (MapNotify) is printed beside it, and the
// floor the window manager sets: the time until as many bare windows of the same frames, made and
// mapped at once by the bench itself, are all mapped (each window is managed in turn; with
// openbox that takes about ten milliseconds a window).
// Then the resident memory is read from /proc/<pid>/status, at the end of that quiet second and
// after the program has settled for two more seconds. Each printed beside its target for 100 fences (every
// window drawn under 1 s, under 85 MB settled); per-fence costs come from the spread between the
// fence counts.
//
// The fences are the demo seed's eight (a portal tab set over a folder and its subfolders, a
// picture portal, launchers, checklists and notes), copied round until there are enough, all in
// the shown workspace, at the seed's sizes, cascaded over the screen so that they overlap as many
// fences on one screen do. Each copied portal has a folder of its own with a few hundred files.
//
// The X server: the one DISPLAY names, when set (its window manager is used; openbox is started
// on it when it has none); otherwise an Xvfb of the bench's own on a display number the server
// picks itself (-displayfd), with openbox.
#include "core/store/MorvanteelStore.h"
#include "core/models/Uuid.h"
#include "platform/KeyValueStore.h"
#include "support/PrivateHome.h"
#include "support/XvfbSession.h"
#include "PrivateSessionBus.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include <poll.h>
#include <unistd.h>

using namespace mv;
using namespace Qt::StringLiterals;

namespace {

// No drawing for this long ends the start-up.
constexpr qint64 quietMs = 1000;
// How long the program is given to draw everything.
constexpr qint64 startTimeoutMs = 60000;
// Files in each copied portal's folder, and in each of its subfolders.
constexpr int portalFiles = 300;
constexpr int subfolderFiles = 24;

// The program built beside the bench, or, for comparing two builds in the same conditions, the
// one MORVANTEEL_BENCH_PROGRAM names.
QString programPath()
{
    const QString named = qEnvironmentVariable("MORVANTEEL_BENCH_PROGRAM");
    return named.isEmpty() ? QStringLiteral(MORVANTEEL_BUILD_DIR) + u"/app/morvanteel"_s : named;
}

bool touch(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// A folder of `count` files of the kinds a desktop holds, of assorted sizes.
bool fillFolder(const QString& folder, int count, int seed)
{
    if (!QDir().mkpath(folder))
        return false;
    static const char* const stems[] = {"季度报告", "IMG_", "截屏 2026-03-", "会议纪要", "设计稿", "invoice-",
                                        "notes-", "合同扫描件", "演示文稿", "archive-"};
    static const char* const extensions[] = {".pdf", ".png", ".png", ".md", ".jpg", ".pdf",
                                             ".txt", ".pdf", ".key", ".zip"};
    for (int f = 0; f < count; ++f) {
        const int kind = (f + seed) % 10;
        const QString name = QString::fromUtf8(stems[kind]) + QString::number(1000 + f) + QString::fromUtf8(extensions[kind]);
        if (!touch(folder + u'/' + name, QByteArray(64 + (f * 37 + seed) % 4000, 'x')))
            return false;
    }
    return true;
}

// The frame of fence `index` of `count`: ten columns, cascaded over the screen, each fence
// keeping its top-left corner in view. Model coordinates: y up from the screen's bottom.
FenceFrameRect cascaded(int index, int count, const FenceFrameRect& seedFrame, QSize screen)
{
    constexpr int columns = 10;
    constexpr double margin = 20;
    constexpr double widest = 400;
    constexpr double tallest = 350;
    const int rows = (count + columns - 1) / columns;
    const int usedColumns = std::min(count, columns);
    const double stepX = usedColumns > 1 ? std::max(0.0, (screen.width() - 2 * margin - widest) / (usedColumns - 1)) : 0;
    const double stepY = rows > 1 ? std::max(0.0, (screen.height() - 2 * margin - tallest) / (rows - 1)) : 0;
    const double x = margin + (index % columns) * stepX;
    const double top = screen.height() - margin - (index / columns) * stepY;
    return {x, top - seedFrame.height, seedFrame.width, seedFrame.height};
}

// Copy `number` of a seed fence, with ids of its own and, for a portal, folders of its own.
std::optional<FenceModel> copyOf(const FenceModel& seed, int number, const QUuid& workspace, const QString& demoRoot,
                                 const QString& home)
{
    FenceModel fence = seed;
    fence.id = newUuid();
    fence.workspaceID = workspace;
    fence.title = seed.title + u" %1"_s.arg(number);
    const QString folder = home + u"/Desktop/%1 %2"_s.arg(seed.title).arg(number);
    bool madeFolder = false;
    for (FenceTab& tab : fence.tabs) {
        const QUuid old = tab.id;
        tab.id = newUuid();
        if (fence.activeTabID == old)
            fence.activeTabID = tab.id;
        for (FenceItem& item : tab.items)
            item.id = newUuid();
        for (FenceChecklistTask& task : tab.tasks)
            task.id = newUuid();
        if (tab.kind != FenceKind::portal || !tab.portalPath)
            continue;
        // The seed's folder or one of its subfolders: the same place in the copy's own folder.
        const QString relative = QDir(demoRoot).relativeFilePath(*tab.portalPath);
        const QString path = relative == u"."_s ? folder : folder + u'/' + relative;
        const bool shown = fence.activeTabID == tab.id;
        if (!fillFolder(path, shown ? portalFiles : subfolderFiles, number))
            return std::nullopt;
        madeFolder = true;
        tab.portalPath = path;
    }
    // A portal over the seed's folder has the seed folder's subfolders, listed among its files.
    if (madeFolder) {
        for (const QString& sub : QDir(demoRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (!QDir().mkpath(folder + u'/' + sub))
                return std::nullopt;
        }
    }
    return fence;
}

// Writes the state of `count` fences into `home` the way the program keeps it, through the store.
bool prepareHome(const QString& home, int count, QSize screen)
{
    const QString support = home + u"/.local/share/Morvanteel"_s;
    if (!QDir().mkpath(support) || !QDir().mkpath(home + u"/.config/Morvanteel"_s))
        return false;
    StoreEnvironment environment;
    environment.standardDefaults =
        std::make_shared<platform::FileKeyValueStore>(home + u"/.config/Morvanteel/defaults.json"_s);
    StoreLocations locations;
    locations.persistencePath = support + u"/state.json"_s;
    locations.widgetSnapshotPath = support + u"/widget_snapshot.json"_s;
    locations.demoRootPath = support + u"/DemoDesktop"_s;
    // The demo seed, as a first start makes it.
    MorvanteelStore store(locations, Seeding::enabled, environment);
    const QList<FenceModel> seed = store.fences();
    if (seed.isEmpty())
        return false;

    QList<FenceModel> fences;
    for (int i = 0; i < count; ++i) {
        const FenceModel& original = seed.at(i % seed.size());
        std::optional<FenceModel> copy =
            copyOf(original, i / int(seed.size()) + 1, store.activeWorkspaceID(), *locations.demoRootPath, home);
        if (!copy)
            return false;
        copy->desktopFrame = cascaded(i, count, original.desktopFrame, screen);
        fences.append(std::move(*copy));
    }
    MorvanteelBackupDocument document = store.currentDocument();
    document.fences = fences;
    store.restore(document);
    store.save();
    store.flushPendingSaves();
    if (store.activeFences().size() != count || store.lastSaveError()) {
        std::fprintf(stderr, "prepared %d of %d fences\n", int(store.activeFences().size()), count);
        return false;
    }
    return true;
}

// One "Vm…" or "Rss…" line of /proc/<pid>/status, in kilobytes; -1 when it cannot be read.
qint64 statusKilobytes(qint64 pid, const QByteArray& field)
{
    QFile status(u"/proc/%1/status"_s.arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// For finding where the memory goes: with MORVANTEEL_BENCH_MEMORY_MAPS naming a folder, the
// settled program's /proc/<pid>/smaps is copied there, one file per launch, and the prepared home
// is copied beside it once, for running the program by hand (under a heap profiler) on that state.
void keepMemoryMap(qint64 pid, int count, const QString& templateHome)
{
    const QString folder = qEnvironmentVariable("MORVANTEEL_BENCH_MEMORY_MAPS");
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return;
    static int launch = 0;
    QFile smaps(u"/proc/%1/smaps"_s.arg(pid));
    if (smaps.open(QIODevice::ReadOnly))
        touch(folder + u"/smaps-%1-%2.txt"_s.arg(count).arg(++launch), smaps.readAll());
    const QString home = folder + u"/home-%1"_s.arg(count);
    if (!QFileInfo::exists(home)) {
        QProcess copy;
        copy.start(u"cp"_s, {u"-a"_s, templateHome, home});
        copy.waitForFinished(60000);
        // The portals of the copy are its own folders, not the prepared home's, which goes.
        QFile state(home + u"/.local/share/Morvanteel/state.json"_s);
        if (state.open(QIODevice::ReadOnly)) {
            // As the state file writes them, with each slash escaped.
            const auto escaped = [](const QString& path) { return path.toUtf8().replace("/", "\\/"); };
            const QByteArray text = state.readAll().replace(escaped(templateHome), escaped(home));
            state.close();
            touch(state.fileName(), text);
        }
    }
}

// User and system CPU time of a process so far, in milliseconds; -1 when it cannot be read.
double cpuMilliseconds(qint64 pid)
{
    if (pid <= 0)
        return -1;
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The fields after the command name, which may hold spaces, in parentheses.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    const double ticks = double(fields.at(11).toLongLong() + fields.at(12).toLongLong());
    return ticks * 1000.0 / double(::sysconf(_SC_CLK_TCK));
}

// The X server this bench started: its child named Xvfb; -1 on a server of the environment's.
qint64 ownServerPid()
{
    const QString self = QString::number(::getpid());
    for (const QString& entry : QDir(u"/proc"_s).entryList(QDir::Dirs)) {
        QFile stat(u"/proc/"_s + entry + u"/stat"_s);
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (line.contains("(Xvfb)") && fields.size() > 1 && fields.at(1) == self.toLatin1())
            return entry.toLongLong();
    }
    return -1;
}

// Watches the X server for the top-level windows of one process: when each is mapped, whether
// it is fully covered, and when the server last reported drawing into it.
class WindowWatcher final {
public:
    WindowWatcher()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_root = screen->root;
        m_screenSize = QSize(screen->width_in_pixels, screen->height_in_pixels);
        const xcb_query_extension_reply_t* damage = xcb_get_extension_data(m_connection, &xcb_damage_id);
        if (!damage || !damage->present)
            return;
        m_damageEvent = damage->first_event + XCB_DAMAGE_NOTIFY;
        // The version must be asked before the extension is used.
        std::free(xcb_damage_query_version_reply(
            m_connection, xcb_damage_query_version(m_connection, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
            nullptr));
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        m_pidAtom = atom("_NET_WM_PID");
        m_windowManagerAtom = atom("_NET_SUPPORTING_WM_CHECK");
        m_nameAtom = atom("_NET_WM_NAME");
        m_hasDamage = true;
        xcb_flush(m_connection);
    }
    ~WindowWatcher() { xcb_disconnect(m_connection); }

    QString failure() const
    {
        if (xcb_connection_has_error(m_connection))
            return u"cannot connect to the X server"_s;
        if (!m_hasDamage)
            return u"the X server has no Damage extension"_s;
        if (m_pidAtom == XCB_NONE)
            return u"cannot watch the X server"_s;
        return {};
    }

    QSize screenSize() const { return m_screenSize; }

    // Whether a window manager has announced itself on the root window (EWMH).
    bool hasWindowManager()
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, m_root, m_windowManagerAtom, XCB_ATOM_WINDOW, 0, 1), nullptr);
        const bool present = reply && xcb_get_property_value_length(reply) == 4;
        std::free(reply);
        return present;
    }

    // Forgets what it saw, just before the next program starts: its windows may take the ids
    // of the last one's. Times count from `launch`.
    void reset(const QElapsedTimer& launch)
    {
        drain();
        m_pid = -1;
        m_launch = launch;
        m_windows.clear();
        m_lastPaintMs = -1;
        m_allMappedMs = -1;
    }

    // The program's process, once started. Nothing is read from the server meanwhile: the
    // windows it has made since are looked at only now.
    void setProgram(qint64 pid) { m_pid = pid; }

    struct Outcome {
        bool finished = false;
        double mappedMs = -1;    // every window mapped
        double lastPaintMs = -1; // the last drawing into any of them
        // When the last of them was first drawn into: what comes after is drawn again.
        double everyFirstPaintMs = -1;
        // The window drawn into last, by its title.
        QByteArray lastDrawn;
        int windows = 0;
        int drawn = 0;
        int covered = 0; // fully covered, drawing nothing
    };

    // Waits until `count` windows of the process are mapped, every uncovered one has been drawn
    // into, and none has been for the quiet period.
    Outcome waitForLastPaint(int count)
    {
        Outcome outcome;
        for (;;) {
            drain();
            const qint64 now = m_launch.elapsed();
            const int mapped = mappedCount();
            if (mapped >= count && m_allMappedMs < 0)
                m_allMappedMs = now;
            const bool allDrawn = std::all_of(m_windows.cbegin(), m_windows.cend(), [](const auto& entry) {
                const Window& window = entry.second;
                return !window.ours || !window.mapped || window.fullyCovered || window.drawn;
            });
            const bool quiet = m_lastPaintMs >= 0 && now - m_lastPaintMs >= quietMs;
            if ((mapped >= count && allDrawn && quiet) || now >= startTimeoutMs) {
                outcome.finished = mapped >= count && allDrawn && quiet;
                outcome.mappedMs = m_allMappedMs;
                outcome.lastPaintMs = m_lastPaintMs;
                for (const auto& [id, window] : m_windows) {
                    if (!window.ours || !window.mapped)
                        continue;
                    ++outcome.windows;
                    outcome.drawn += window.drawn ? 1 : 0;
                    outcome.covered += window.fullyCovered ? 1 : 0;
                    outcome.everyFirstPaintMs = std::max(outcome.everyFirstPaintMs, double(window.firstPaintMs));
                    if (window.lastPaintMs == m_lastPaintMs)
                        outcome.lastDrawn = window.title;
                }
                return outcome;
            }
            pollfd request{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            ::poll(&request, 1, 5);
        }
    }

    // The floor of the window manager and X server: the time until `frames` bare windows of
    // the same sizes, made and mapped at once by the bench itself, are all mapped. No program
    // that shows that many windows gets them mapped sooner.
    double mapFloor(const QList<QRect>& frames)
    {
        // Once the window manager is past the last program's windows going.
        QThread::msleep(1000);
        drain();
        QElapsedTimer timer;
        timer.start();
        std::set<xcb_window_t> waiting;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        for (const QRect& frame : frames) {
            const xcb_window_t id = xcb_generate_id(m_connection);
            xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, id, m_root, int16_t(frame.x()), int16_t(frame.y()),
                              uint16_t(frame.width()), uint16_t(frame.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                              screen->root_visual, XCB_CW_EVENT_MASK, &mask);
            xcb_map_window(m_connection, id);
            waiting.insert(id);
        }
        xcb_flush(m_connection);
        const std::set<xcb_window_t> made = waiting;
        while (!waiting.empty() && timer.elapsed() < startTimeoutMs) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY)
                    waiting.erase(reinterpret_cast<const xcb_map_notify_event_t*>(event)->window);
                std::free(event);
            }
            if (waiting.empty())
                break;
            pollfd request{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            ::poll(&request, 1, 5);
        }
        const double elapsed = double(timer.nsecsElapsed()) / 1e6;
        for (const xcb_window_t id : made)
            xcb_destroy_window(m_connection, id);
        xcb_flush(m_connection);
        QThread::msleep(500);
        drain();
        return waiting.empty() ? elapsed : -1;
    }

private:
    struct Window {
        bool ours = false;
        bool known = false; // whether `ours` has been asked
        bool mapped = false;
        bool fullyCovered = false;
        bool drawn = false;
        qint64 firstPaintMs = -1;
        qint64 lastPaintMs = -1;
        QByteArray title;
    };

    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_NONE);
        std::free(reply);
        return result;
    }

    int mappedCount() const
    {
        return int(std::count_if(m_windows.cbegin(), m_windows.cend(),
                                 [](const auto& entry) { return entry.second.ours && entry.second.mapped; }));
    }

    void drain()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            handle(event);
            std::free(event);
        }
    }

    void handle(const xcb_generic_event_t* event)
    {
        const uint8_t type = event->response_type & 0x7f;
        if (type == m_damageEvent) {
            const auto* damage = reinterpret_cast<const xcb_damage_notify_event_t*>(event);
            Window& window = m_windows[damage->drawable];
            if (isOurs(damage->drawable, window)) {
                noteDrawing(damage->drawable, window);
            }
            return;
        }
        switch (type) {
        case XCB_CREATE_NOTIFY: {
            const auto* created = reinterpret_cast<const xcb_create_notify_event_t*>(event);
            if (created->parent == m_root)
                follow(created->window);
            break;
        }
        case XCB_MAP_NOTIFY: {
            const xcb_window_t id = reinterpret_cast<const xcb_map_notify_event_t*>(event)->window;
            if (const auto found = m_windows.find(id); found != m_windows.end()) {
                found->second.mapped = true;
                isOurs(id, found->second);
            }
            break;
        }
        case XCB_UNMAP_NOTIFY:
            m_windows[reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window].mapped = false;
            break;
        case XCB_DESTROY_NOTIFY:
            m_windows.erase(reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window);
            break;
        case XCB_VISIBILITY_NOTIFY: {
            const auto* visibility = reinterpret_cast<const xcb_visibility_notify_event_t*>(event);
            m_windows[visibility->window].fullyCovered = visibility->state == XCB_VISIBILITY_FULLY_OBSCURED;
            break;
        }
        default:
            break;
        }
    }

    // From its creation on: its map state, whether it is covered, and every drawing into it.
    void follow(xcb_window_t id)
    {
        Window& window = m_windows[id];
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_VISIBILITY_CHANGE;
        xcb_change_window_attributes(m_connection, id, XCB_CW_EVENT_MASK, &mask);
        xcb_damage_create(m_connection, xcb_generate_id(m_connection), id, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        // Mapped before the bench got to it: its earlier drawing went unseen, so it counts as
        // drawn now, which can only make the figure later.
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, id), nullptr);
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE) {
            window.mapped = true;
            if (isOurs(id, window)) {
                noteDrawing(id, window);
            }
        }
        std::free(attributes);
    }

    void noteDrawing(xcb_window_t id, Window& window)
    {
        const qint64 now = m_launch.elapsed();
        if (!window.drawn) {
            window.drawn = true;
            window.firstPaintMs = now;
            window.title = title(id);
        }
        window.lastPaintMs = now;
        m_lastPaintMs = now;
    }

    QByteArray title(xcb_window_t id)
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, id, m_nameAtom, XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr);
        QByteArray name;
        if (reply)
            name = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
        std::free(reply);
        return name;
    }

    bool isOurs(xcb_window_t id, Window& window)
    {
        if (window.known)
            return window.ours;
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, id, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        qint64 pid = -1;
        if (reply && xcb_get_property_value_length(reply) == 4)
            pid = *static_cast<const uint32_t*>(xcb_get_property_value(reply));
        std::free(reply);
        // The property is set before the window is mapped or drawn into; asked earlier, the
        // answer is asked again later.
        if (pid > 0) {
            window.known = true;
            window.ours = pid == m_pid;
        }
        return pid == m_pid;
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root = XCB_NONE;
    QSize m_screenSize;
    bool m_hasDamage = false;
    uint8_t m_damageEvent = 0;
    xcb_atom_t m_pidAtom = XCB_NONE;
    xcb_atom_t m_windowManagerAtom = XCB_NONE;
    xcb_atom_t m_nameAtom = XCB_NONE;
    qint64 m_pid = -1;
    QElapsedTimer m_launch;
    std::map<xcb_window_t, Window> m_windows;
    qint64 m_lastPaintMs = -1;
    qint64 m_allMappedMs = -1;
};

// openbox on the environment's display, for as long as the bench runs, when no window manager
// runs there: its home and XDG folders are a temporary folder of its own.
class WindowManager final {
public:
    ~WindowManager()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000))
                m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    QString start(WindowWatcher& watcher)
    {
        if (!m_home.isValid())
            return u"no temporary folder for openbox"_s;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"HOME"_s, m_home.path());
        environment.insert(u"XDG_CONFIG_HOME"_s, m_home.path() + u"/config"_s);
        environment.insert(u"XDG_CACHE_HOME"_s, m_home.path() + u"/cache"_s);
        environment.insert(u"XDG_DATA_HOME"_s, m_home.path() + u"/data"_s);
        m_process.setProcessEnvironment(environment);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(u"openbox"_s, {u"--sm-disable"_s});
        if (!m_process.waitForStarted(10000))
            return u"cannot start openbox"_s;
        const QDeadlineTimer deadline(30000);
        while (!watcher.hasWindowManager()) {
            if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
                return u"openbox did not start"_s;
            QThread::msleep(20);
        }
        return {};
    }

private:
    QTemporaryDir m_home;
    QProcess m_process;
};

struct Session {
    PrivateSessionBus bus;
    std::unique_ptr<WindowWatcher> watcher;
    qint64 serverPid = -1;
};

void startToLastPaint(benchmark::State& state, Session& session)
{
    const int count = int(state.range(0));
    QTemporaryDir templateHome;
    if (!templateHome.isValid() || !prepareHome(templateHome.path(), count, session.watcher->screenSize())) {
        state.SkipWithError("cannot prepare the state");
        return;
    }
    // The fences' frames on the screen, and the control center's, for the floor.
    QList<QRect> frames;
    {
        const QSize screen = session.watcher->screenSize();
        for (int i = 0; i < count; ++i) {
            const FenceFrameRect frame = cascaded(i, count, {0, 0, 390, 340}, screen);
            frames.append(QRect(int(frame.x), int(screen.height() - frame.y - frame.height), int(frame.width),
                                int(frame.height)));
        }
        frames.append(QRect((screen.width() - 1080) / 2, (screen.height() - 700) / 2, 1080, 700));
    }
    // One launch per repetition: Google Benchmark gives the medians.
    for (auto _ : state) {
        const double floorMs = session.watcher->mapFloor(frames);
        // A fresh home each launch, with the prepared state: nothing of the last run is cached.
        QTemporaryDir home;
        QProcess copy;
        copy.start(u"cp"_s, {u"-a"_s, templateHome.path() + u"/."_s, home.path()});
        if (!home.isValid() || !copy.waitForFinished(60000) || copy.exitCode() != 0) {
            state.SkipWithError("cannot copy the prepared home");
            return;
        }
        const QProcessEnvironment environment = privateHomeEnvironment(home.path(), session.bus.address());
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.setStandardOutputFile(QProcess::nullDevice());

        const double serverBefore = cpuMilliseconds(session.serverPid);
        QElapsedTimer launch;
        launch.start();
        session.watcher->reset(launch);
        program.start(programPath(), {});
        if (!program.waitForStarted(30000)) {
            state.SkipWithError("cannot start the program");
            return;
        }
        const qint64 pid = program.processId();
        session.watcher->setProgram(pid);
        // Every window: the fences and the control center that every start shows.
        const WindowWatcher::Outcome outcome = session.watcher->waitForLastPaint(count + 1);
        const qint64 atQuiet = statusKilobytes(pid, "VmRSS");
        const double programCpuMs = cpuMilliseconds(pid);
        const double serverCpuMs = cpuMilliseconds(session.serverPid) - serverBefore;
        QThread::msleep(2000);
        const qint64 settled = statusKilobytes(pid, "VmRSS");
        // What the resident memory is: the heap, mapped files (fonts, libraries) and shared
        // memory (the windows' backing stores, shared with the X server).
        const qint64 anon = statusKilobytes(pid, "RssAnon");
        const qint64 file = statusKilobytes(pid, "RssFile");
        const qint64 shmem = statusKilobytes(pid, "RssShmem");
        keepMemoryMap(pid, count, templateHome.path());
        const bool exitedEarly = program.state() == QProcess::NotRunning;
        const int exitCode = program.exitCode();
        program.terminate();
        if (!program.waitForFinished(10000)) {
            program.kill();
            program.waitForFinished(5000);
        }
        if (!outcome.finished) {
            const std::string ended = exitedEarly ? ", the program ended with " + std::to_string(exitCode) : std::string();
            state.SkipWithError(("not finished in time: " + std::to_string(outcome.windows) + " windows mapped, "
                                 + std::to_string(outcome.drawn) + " drawn, " + std::to_string(outcome.covered)
                                 + " fully covered" + ended)
                                    .c_str());
            return;
        }
        state.SetIterationTime(outcome.lastPaintMs / 1e3);
        state.counters["fences"] = count;
        state.counters["mapped_ms"] = outcome.mappedMs;
        state.counters["drawn_ms"] = outcome.lastPaintMs;
        state.counters["first_drawn_ms"] = outcome.everyFirstPaintMs;
        // The window manager's floor: as many bare windows mapped at once by the bench.
        state.counters["floor_mapped_ms"] = floorMs;
        state.SetLabel("last drawn: " + outcome.lastDrawn.toStdString());
        // Windows that showed no pixel until the end, under others.
        state.counters["covered"] = outcome.covered;
        state.counters["rss_quiet_MB"] = double(atQuiet) / 1024.0;
        state.counters["rss_settled_MB"] = double(settled) / 1024.0;
        state.counters["settled_anon_MB"] = double(anon) / 1024.0;
        state.counters["settled_file_MB"] = double(file) / 1024.0;
        state.counters["settled_shmem_MB"] = double(shmem) / 1024.0;
        // Where the time went until then: the program's CPU and, on the bench's own server, the
        // X server's.
        state.counters["program_cpu_ms"] = programCpuMs;
        if (session.serverPid > 0)
            state.counters["xserver_cpu_ms"] = serverCpuMs;
    }
    if (count == 100) {
        state.counters["target_ms"] = 1000;
        state.counters["target_MB"] = 85;
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The environment's display when there is one; else a server of our own.
    std::unique_ptr<XvfbSession> server;
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        server = std::make_unique<XvfbSession>();
        if (const QString failure = server->start(); !failure.isEmpty()) {
            std::printf("skipped: %s\n", failure.toLocal8Bit().constData());
            return 0;
        }
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!QFile::exists(programPath())) {
        std::printf("skipped: the program is not built at %s\n", qPrintable(programPath()));
        return 0;
    }
    Session session;
    session.watcher = std::make_unique<WindowWatcher>();
    if (const QString failure = session.watcher->failure(); !failure.isEmpty()) {
        std::printf("skipped: %s on %s\n", failure.toLocal8Bit().constData(), qgetenv("DISPLAY").constData());
        return 0;
    }
    WindowManager windowManager;
    if (!server && !session.watcher->hasWindowManager()) {
        if (const QString failure = windowManager.start(*session.watcher); !failure.isEmpty()) {
            std::printf("skipped: %s\n", failure.toLocal8Bit().constData());
            return 0;
        }
    }
    if (server)
        session.serverPid = ownServerPid();
    if (const QString failure = session.bus.start(); !failure.isEmpty()) {
        std::printf("skipped: no private session bus: %s\n", failure.toLocal8Bit().constData());
        return 0;
    }
    std::printf("display %s (%s), screen %dx%d\n", qgetenv("DISPLAY").constData(),
                server ? "the bench's own Xvfb" : "the environment's", session.watcher->screenSize().width(),
                session.watcher->screenSize().height());

    for (const int count : {4, 50, 100}) {
        benchmark::RegisterBenchmark("startToLastPaint", [&session](benchmark::State& state) {
            startToLastPaint(state, session);
        })
            ->Arg(count)
            ->Iterations(1)
            ->Repetitions(3)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
