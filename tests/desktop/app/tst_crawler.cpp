// A crawl of the whole program as a user meets it: the runtime over a seeded store on a private
// home, on an X server and window manager of the test's own, every control-center page and every
// fence of the seed in the light and the dark scheme, each visible control hovered, clicked,
// double-clicked, wheeled and dragged through XTEST, every picker set to every value by the
// mouse. Controls are found by walking the widget tree, so a new one is visited without a word
// here. Each page and scheme is crawled in a child process, so that a crash or a sanitizer
// report fails that row and says where it happened (the last line of the visit log), and every
// row starts from the seed again.
//
// It fails on a crash or sanitizer report; on a popup window (a menu, a combo box's list, any
// Qt::Popup) larger than half the screen or smaller than its first item; on a control that
// cannot be reached at the control center's default size (outside the window or out of its
// scroll area's range, cut off, or covered where it would be clicked), a button too narrow for
// its text, or controls lying over each other; on a picker that the mouse cannot set; on a
// wheel that changes an unfocused control's value; and on a popover that stays open after a
// click outside it.
//
// The visit log is MORVANTEEL_BUILD_DIR/crawler/visited.txt, one line per action; pictures of
// each page and of every combo box list seen open go to MORVANTEEL_BUILD_DIR/screens/crawler.
#include "core/store/support/StoreFixture.h"
#include "design/GlassStyle.h"
#include "design/LiquidGlassPillButton.h"
#include "desktop/controlcenter/CompanionSegmentedPicker.h"
#include "desktop/controlcenter/ControlCenterView.h"
#include "desktop/controlcenter/LabControls.h"
#include "desktop/app/ControlCenterHostView.h"
#include "desktop/panels/DesktopFencePanel.h"
#include "desktop/panels/DesktopPanelManager.h"
#include "desktop/app/MorvanteelAppRuntime.h"
#include "support/SchemePalette.h"
#include "support/XTestKeyboard.h"
#include "support/XTestPointer.h"
#include "support/XvfbSession.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QGraphicsProxyWidget>
#include <QGraphicsView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStandardPaths>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <X11/keysym.h>

#include <cstring>
#include <functional>
#include <memory>

#include <signal.h>

using namespace mv;
using namespace Qt::StringLiterals;

namespace {

const QString crawlFlag = u"--crawl"_s;
const QString visitLogPath = QStringLiteral(MORVANTEEL_BUILD_DIR "/crawler/visited.txt");
const QString screensFolder = QStringLiteral(MORVANTEEL_BUILD_DIR "/screens/crawler");
// What the child prints for the parent, one line each.
constexpr char findingPrefix[] = "crawler-finding: ";
constexpr char summaryPrefix[] = "crawler-summary: ";
// The control center's size on its first showing.
constexpr QSize defaultWindowSize(1080, 700);
// A child crawl that runs longer is taken for hung.
constexpr int childTimeoutMs = 75000;
// What one page is given before the crawl stops visiting and says so.
constexpr qint64 rowBudgetMs = 50000;
// Items of one list view, and values of one picker, visited at most.
constexpr int itemsPerView = 4;
constexpr int valuesPerPicker = 10;
constexpr int itemsPerMenu = 8;
// What the X server, the window manager and the event loop are given to deliver one input.
constexpr int deliveryTimeout = 1500;

// Counts the input Qt delivers, so that each step waits for its own input to arrive instead of
// sleeping.
class InputCounter final : public QObject {
public:
    int moves = 0;
    int releases = 0;
    int wheels = 0;
    int keys = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::Enter:
            ++moves;
            break;
        case QEvent::MouseButtonRelease:
            ++releases;
            break;
        case QEvent::Wheel:
            ++wheels;
            break;
        case QEvent::KeyRelease:
            ++keys;
            break;
        default:
            break;
        }
        return false;
    }
};

// The links of the seed's tiles and entries, opened in another program (a browser, a file
// manager) but for the crawl, which keeps them.
constexpr const char* caughtUrlSchemes[] = {"http",        "https", "file", "mailto", "mobilenotes",
                                            "x-apple-reminderkit", "shortcuts"};

// Links the crawl would open in another program end here.
class LinkSink final : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url); }
};

// What the control says it is: its text, else its accessible name, else its tool tip.
QString labelOf(const QWidget* widget)
{
    QString label;
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        label = button->text();
    if (label.isEmpty())
        label = widget->accessibleName();
    if (label.isEmpty())
        label = widget->toolTip();
    return label.replace(u'\n', u' ');
}

QString describe(const QWidget* widget)
{
    if (!widget)
        return u"nothing of the program (the bare desktop)"_s;
    QString text = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        text += u'#' + widget->objectName();
    const QString label = labelOf(widget);
    if (!label.isEmpty())
        text += u" \""_s + label.left(40) + u'"';
    return text;
}

bool isAncestorOf(const QWidget* ancestor, const QWidget* widget)
{
    for (const QWidget* at = widget; at; at = at->parentWidget()) {
        if (at == ancestor)
            return true;
        if (at->isWindow()) {
            // A widget shown through a graphics proxy belongs to the view that shows it.
            const QGraphicsProxyWidget* proxy = at->graphicsProxyWidget();
            if (!proxy || !proxy->scene() || proxy->scene()->views().isEmpty())
                return false;
            at = proxy->scene()->views().first()->viewport();
            if (at == ancestor)
                return true;
        }
    }
    return false;
}

// The graphics view a widget is shown in through a proxy, or none.
QGraphicsView* proxyViewOf(const QWidget* widget)
{
    const QGraphicsProxyWidget* proxy = widget->window()->graphicsProxyWidget();
    if (!proxy || !proxy->scene() || proxy->scene()->views().isEmpty())
        return nullptr;
    return proxy->scene()->views().first();
}

// Where a rectangle of `widget` lies on the screen, also for a widget shown through a proxy.
QRect toGlobal(const QWidget* widget, const QRect& rect)
{
    if (QGraphicsView* view = proxyViewOf(widget)) {
        const QWidget* top = widget->window();
        const QRectF inTop(QPointF(widget->mapTo(top, rect.topLeft())), QSizeF(rect.size()));
        const QRectF inScene = top->graphicsProxyWidget()->mapRectToScene(inTop);
        const QRect inViewport = view->mapFromScene(inScene).boundingRect();
        return QRect(view->viewport()->mapToGlobal(inViewport.topLeft()), inViewport.size());
    }
    return QRect(widget->mapToGlobal(rect.topLeft()), rect.size());
}

bool scrollsItsContent(const QWidget* widget)
{
    // The tab strip slides its row of tabs itself inside its clipping viewport, by the wheel
    // and to the active tab.
    const QWidget* strip = widget->parentWidget();
    return widget->objectName() == u"tabViewport" && strip
           && qstrcmp(strip->metaObject()->className(), "mv::FenceTabStripView") == 0;
}

// Where `widget` can be seen at best, on the screen: its rectangle cut by every ancestor, each
// scroll area scrolled as far as it can towards it. Empty when nothing of it can be brought into
// view; `cut` says whether some of it never can.
QRect reachableRect(const QWidget* widget, bool& cut)
{
    cut = false;
    QRect rect = widget->rect();
    const QWidget* at = widget;
    while (!at->isWindow()) {
        const QWidget* parent = at->parentWidget();
        rect.translate(at->pos());
        auto* area = qobject_cast<const QAbstractScrollArea*>(parent ? parent->parentWidget() : nullptr);
        if (area && parent == area->viewport()) {
            // Scrolled as far as its bars allow towards the rectangle.
            QPoint shift;
            const QScrollBar* bars[2] = {area->horizontalScrollBar(), area->verticalScrollBar()};
            for (int axis = 0; axis < 2; ++axis) {
                const QScrollBar* bar = bars[axis];
                const int low = axis == 0 ? rect.left() : rect.top();
                const int high = axis == 0 ? rect.right() : rect.bottom();
                const int extent = axis == 0 ? parent->width() : parent->height();
                int move = 0;
                if (high >= extent)
                    move = std::min(high - extent + 1, bar->maximum() - bar->value());
                if (low - move < 0)
                    move = std::max(low, bar->minimum() - bar->value());
                (axis == 0 ? shift.rx() : shift.ry()) = -move;
            }
            rect.translate(shift);
        }
        if (!scrollsItsContent(parent)) {
            const QRect inside = rect.intersected(parent->rect());
            if (inside != rect)
                cut = true;
            rect = inside;
        } else {
            // Scrolled along its row until the rectangle lies inside it, as far as it fits.
            rect.moveLeft(std::clamp(rect.left(), 0, std::max(0, parent->width() - rect.width())));
            const QRect inside = rect.intersected(parent->rect());
            if (inside != rect)
                cut = true;
            rect = inside;
        }
        if (rect.isEmpty())
            return {};
        at = parent;
    }
    // A widget in a proxy: what of it the view shows.
    if (QGraphicsView* view = proxyViewOf(widget)) {
        const QRect global = toGlobal(at, rect);
        const QRect shown = QRect(view->viewport()->mapToGlobal(QPoint()), view->viewport()->size());
        if (!shown.contains(global))
            cut = true;
        return global.intersected(shown);
    }
    return toGlobal(at, rect);
}

// The fences and their snap guides: shown and hidden with workspaces and fences, not windows an
// action opens and the crawl closes.
bool isDesktopLayer(const QWidget* window)
{
    return window->inherits("mv::DesktopFencePanel") || window->inherits("mv::SnapGuideOverlay");
}

bool isPopupWindow(const QWidget* window)
{
    return window && window->isWindow() && (window->windowType() == Qt::Popup || qobject_cast<const QMenu*>(window));
}

bool isPopover(const QWidget* window)
{
    return window->inherits("mv::ControlCenterPopover") || window->inherits("mv::CuratedAddItemPopover")
        || (window->windowType() == Qt::Popup && !qobject_cast<const QMenu*>(window)
            && !window->inherits("QComboBoxPrivateContainer"));
}

// Texts of controls that end or undo what a page shows: visited after the rest of their window.
bool isDestructive(const QString& text)
{
    static const QStringList words{u"删除"_s, u"移除"_s, u"回收站"_s, u"重置"_s, u"清空"_s, u"取消"_s,
                                   u"创建"_s, u"关闭"_s, u"隐藏"_s, u"恢复"_s, u"导入"_s, u"撤销"_s};
    for (const QString& word : words) {
        if (text.contains(word))
            return true;
    }
    return false;
}

// Controls the crawl never presses: the program would end.
bool isQuit(const QString& text)
{
    return text.contains(u"退出"_s);
}

// What the crawl does with a control of each kind.
enum class Kind { button, combo, slider, spin, text, item, labPicker, companionPicker, canvas, custom };

const char* kindName(Kind kind)
{
    switch (kind) {
    case Kind::button:
        return "button";
    case Kind::combo:
        return "combo";
    case Kind::slider:
        return "slider";
    case Kind::spin:
        return "spin";
    case Kind::text:
        return "text";
    case Kind::item:
        return "item";
    case Kind::labPicker:
        return "segmented";
    case Kind::companionPicker:
        return "segmented";
    case Kind::canvas:
        return "canvas";
    case Kind::custom:
        return "custom";
    }
    return "";
}

struct Target {
    QPointer<QWidget> widget;
    Kind kind = Kind::custom;
    // For an item of a view.
    QPersistentModelIndex index;
    QString signature;
    // The same for the same control in another row or card of a list: the path without places.
    QString shape;
    QString label;
    bool destructive = false;
};

// Widgets of the project that take the mouse without being one of Qt's controls, a focusable
// widget, or one that tracks hovering.
bool isCustomControl(const QWidget* widget)
{
    static const char* const names[] = {"mv::WorkspaceCardView",   "mv::FenceHeaderView",    "mv::FenceTabStripView",
                                        "mv::FenceRollUpPillView",  "mv::FenceNoteEditorView", "mv::CompanionSpatialCanvas",
                                        "mv::CompanionFenceCard"};
    for (const char* name : names) {
        if (qstrcmp(widget->metaObject()->className(), name) == 0)
            return true;
    }
    return false;
}

QString pathOf(const QWidget* widget, const QWidget* root)
{
    QStringList steps;
    for (const QWidget* at = widget; at && at != root; at = at->parentWidget()) {
        const QObject* parent = at->parent();
        const int index = parent ? int(parent->children().indexOf(const_cast<QWidget*>(at))) : 0;
        steps.prepend(QString::fromLatin1(at->metaObject()->className()) + u':' + QString::number(index));
        if (at->isWindow())
            break;
    }
    return steps.join(u'/');
}

// The last line the crawl of `page` in `scheme` wrote to the visit log: the action it was at.
QString lastVisit(const QString& page, const QString& scheme)
{
    QFile log(visitLogPath);
    if (!log.open(QIODevice::ReadOnly | QIODevice::Text))
        return u"(no visit log)"_s;
    const QByteArray prefix = (page + u'\t' + scheme + u'\t').toUtf8();
    const QList<QByteArray> lines = log.readAll().split('\n');
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        if (line->startsWith(prefix))
            return QString::fromUtf8(*line).replace(u'\t', u"  "_s);
    }
    return u"(nothing visited)"_s;
}

} // namespace

// One crawl, in the child process: one page (or the fences) in one scheme.
class Crawler final : public QObject {
    Q_OBJECT

public:
    Crawler(QString page, ColorScheme scheme)
        : m_page(std::move(page))
        , m_schemeName(scheme == ColorScheme::dark ? u"dark"_s : u"light"_s)
    {
        qApp->installEventFilter(&m_input);
        for (const char* urlScheme : caughtUrlSchemes)
            QDesktopServices::setUrlHandler(QString::fromLatin1(urlScheme), &m_links, "open");
        m_log.setFileName(visitLogPath);
        if (!m_log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
            finding(u"cannot write the visit log "_s + visitLogPath);
        // Modal dialogs (file dialogs, alerts) run loops of their own inside the click that
        // opened them: they are closed from here, by Escape, and by force should that not do.
        m_guard.setInterval(120);
        connect(&m_guard, &QTimer::timeout, this, &Crawler::guardModals);
        m_guard.start();
        m_clock.start();
    }

    ~Crawler() override
    {
        for (const char* urlScheme : caughtUrlSchemes)
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(urlScheme));
    }

    int run()
    {
        if (!m_pointer.isReady() || !m_keyboard.isConnected() || !m_keyboard.hasXTest()) {
            finding(u"the X server offers no XTEST"_s);
            return report();
        }
        m_runtime = std::make_unique<MorvanteelAppRuntime>(m_fixture.makeStore());
        m_runtime->start();
        if (m_page == u"fences"_s)
            crawlFences();
        else
            crawlPage(*fromRawValue<ControlCenterTab>(m_page));
        m_guard.stop();
        return report();
    }

private:
    // ---- reporting

    void finding(const QString& text)
    {
        const QString line = m_page + u'/' + m_schemeName + u": "_s + text;
        if (m_findings.contains(line))
            return;
        m_findings.append(line);
        logLine(u"FINDING "_s + text);
    }

    void logLine(const QString& text)
    {
        if (!m_log.isOpen())
            return;
        m_log.write((m_page + u'\t' + m_schemeName + u'\t' + text + u'\n').toUtf8());
        m_log.flush();
    }

    // One line per action, written before the action, so that the last line of a crash names it.
    void logVisit(const Target& target, const QString& action)
    {
        ++m_actions;
        logLine(QString::fromLatin1(kindName(target.kind)) + u'\t' + target.label + u'\t' + action);
    }

    int report()
    {
        for (const QString& line : std::as_const(m_findings))
            std::printf("%s%s\n", findingPrefix, line.toUtf8().constData());
        std::printf("%s%s/%s: %d controls, %d actions, %d popups, %d windows, %d links caught, %d left unvisited, "
                    "%.1f s\n",
                    summaryPrefix, m_page.toUtf8().constData(), m_schemeName.toUtf8().constData(), int(m_visited.size()),
                    m_actions, m_popupsSeen, m_windowsSeen, int(m_links.opened.size()), m_leftUnvisited,
                    double(m_clock.elapsed()) / 1000.0);
        std::fflush(stdout);
        return 0;
    }

    void screenshot(const QString& name)
    {
        QTest::qWait(60);
        QScreen* screen = QGuiApplication::primaryScreen();
        const QImage image = screen ? screen->grabWindow(0).toImage() : QImage();
        if (image.isNull() || !QDir().mkpath(screensFolder) || !image.save(screensFolder + u'/' + name + u".png"_s))
            finding(u"cannot save the picture "_s + name);
    }

    // ---- input through XTEST

    void settle() { QTest::qWait(30); }

    void hoverAt(const QPoint& at)
    {
        if (m_pointer.position() == at)
            return;
        const int before = m_input.moves;
        m_pointer.moveTo(at);
        (void)QTest::qWaitFor([&] { return m_input.moves > before; }, 400);
    }

    void clickAt(const QPoint& at, uint8_t button = XTestPointer::leftButton)
    {
        hoverAt(at);
        const int before = m_input.releases;
        m_pointer.press(button);
        m_pointer.release(button);
        (void)QTest::qWaitFor([&] { return m_input.releases > before; }, deliveryTimeout);
        settle();
    }

    void doubleClickAt(const QPoint& at)
    {
        hoverAt(at);
        const int before = m_input.releases;
        m_pointer.press();
        m_pointer.release();
        m_pointer.press();
        m_pointer.release();
        (void)QTest::qWaitFor([&] { return m_input.releases >= before + 2; }, deliveryTimeout);
        settle();
    }

    // One notch; down scrolls the content up.
    void wheelAt(const QPoint& at, bool down)
    {
        hoverAt(at);
        const int before = m_input.wheels;
        const uint8_t button = down ? 5 : 4;
        m_pointer.press(button);
        m_pointer.release(button);
        (void)QTest::qWaitFor([&] { return m_input.wheels > before; }, deliveryTimeout);
        settle();
    }

    // From the event loop, step by step: a drag that starts runs a loop of its own.
    void dragFrom(const QPoint& from, const QPoint& to)
    {
        XTestScript script(m_pointer, 15);
        script.drag(from, to, 6);
        script.start();
        (void)QTest::qWaitFor([&] { return script.isFinished(); }, 4000);
        settle();
    }

    void pressEscape()
    {
        const int before = m_input.keys;
        m_keyboard.type({}, XK_Escape);
        (void)QTest::qWaitFor([&] { return m_input.keys > before; }, 500);
        settle();
    }

    void guardModals()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            m_modalTicks = 0;
            return;
        }
        if (m_modalTicks == 0) {
            ++m_windowsSeen;
            logLine(u"modal\t"_s + describe(modal) + u" \""_s + modal->windowTitle() + u"\"\tEscape"_s);
        }
        ++m_modalTicks;
        if (m_modalTicks == 3) {
            modal->activateWindow();
            m_keyboard.type({}, XK_Escape);
        } else if (m_modalTicks > 16) {
            // Escape did not reach it: closed by hand, so that the crawl goes on.
            logLine(u"modal\t"_s + describe(modal) + u"\tclosed without Escape"_s);
            modal->close();
            m_modalTicks = 0;
        }
    }

    // ---- finding the controls

    void addTarget(QList<Target>& targets, QWidget* widget, Kind kind, const QWidget* root)
    {
        Target target;
        target.widget = widget;
        target.kind = kind;
        target.label = describe(widget);
        target.signature = pathOf(widget, root) + u'|' + target.label;
        target.shape = QString(pathOf(widget, root)).remove(QRegularExpression(u":\\d+"_s)) + u'|' + target.label;
        target.destructive = isDestructive(labelOf(widget));
        targets.append(target);
    }

    void collect(QList<Target>& targets, QWidget* root, QWidget* scope)
    {
        QList<QWidget*> widgets = scope->findChildren<QWidget*>();
        widgets.prepend(scope);
        QSet<const QWidget*> covered;
        for (QWidget* widget : std::as_const(widgets)) {
            if (!widget->isVisible() || (!widget->isEnabled() && !m_withDisabled))
                continue;
            // Another window's (a popover made with the page as its parent): crawled as that
            // window, once an action opens it.
            if ((widget->isWindow() && widget != scope) || widget->window() != scope->window())
                continue;
            // Parts of a control already taken whole.
            bool inside = false;
            for (const QWidget* at = widget->parentWidget(); at && !inside; at = at->parentWidget())
                inside = covered.contains(at);
            if (inside)
                continue;
            if (qobject_cast<QScrollBar*>(widget))
                continue;
            if (auto* picker = qobject_cast<CompanionSegmentedPicker*>(widget)) {
                addTarget(targets, picker, Kind::companionPicker, root);
                covered.insert(picker);
            } else if (auto* picker = qobject_cast<LabSegmentedPicker*>(widget)) {
                addTarget(targets, picker, Kind::labPicker, root);
            } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
                addTarget(targets, combo, Kind::combo, root);
                covered.insert(combo);
            } else if (qobject_cast<QAbstractSlider*>(widget)) {
                addTarget(targets, widget, Kind::slider, root);
            } else if (qobject_cast<QAbstractSpinBox*>(widget)) {
                addTarget(targets, widget, Kind::spin, root);
                covered.insert(widget);
            } else if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QTextEdit*>(widget)
                       || qobject_cast<QPlainTextEdit*>(widget)) {
                addTarget(targets, widget, Kind::text, root);
                covered.insert(widget);
            } else if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
                addItems(targets, view, root);
                covered.insert(view);
            } else if (auto* view = qobject_cast<QGraphicsView*>(widget)) {
                addTarget(targets, view, Kind::canvas, root);
                // What the view shows through proxies is crawled too.
                for (QGraphicsItem* item : view->scene()->items()) {
                    if (item->isWidget()) {
                        if (auto* proxy = qgraphicsitem_cast<QGraphicsProxyWidget*>(item); proxy && proxy->widget())
                            collect(targets, root, proxy->widget());
                    }
                }
                covered.insert(view);
            } else if (qobject_cast<QAbstractButton*>(widget)) {
                addTarget(targets, widget, Kind::button, root);
            } else if (qobject_cast<QAbstractScrollArea*>(widget)) {
                // A container: its content is crawled, and scrolled to as the crawl goes.
                continue;
            } else if (isCustomControl(widget) || widget->focusPolicy() & Qt::ClickFocus) {
                addTarget(targets, widget, Kind::custom, root);
            }
        }
    }

    void addItems(QList<Target>& targets, QAbstractItemView* view, const QWidget* root)
    {
        const QAbstractItemModel* model = view->model();
        if (!model)
            return;
        const int rows = std::min(model->rowCount(view->rootIndex()), itemsPerView);
        for (int row = 0; row < rows; ++row) {
            const QModelIndex index = model->index(row, 0, view->rootIndex());
            if (!index.isValid() || !(index.flags() & Qt::ItemIsEnabled))
                continue;
            Target target;
            target.widget = view;
            target.kind = Kind::item;
            target.index = index;
            const QString text = index.data(Qt::DisplayRole).toString().left(40);
            target.label = describe(view) + u" item "_s + QString::number(row) + u" \""_s + text + u'"';
            target.signature = pathOf(view, root) + u"|item "_s + QString::number(row);
            target.shape = target.signature;
            targets.append(target);
        }
    }

    // Disabled controls too, for the layout checks.
    QList<Target> discoverAll(QWidget* root, QWidget* scope)
    {
        m_withDisabled = true;
        const QList<Target> targets = discover(root, scope);
        m_withDisabled = false;
        return targets;
    }

    QList<Target> discover(QWidget* root, QWidget* scope)
    {
        QList<Target> targets;
        if (!root || !scope || !scope->isVisible())
            return targets;
        collect(targets, root, scope);
        std::stable_partition(targets.begin(), targets.end(), [](const Target& target) { return !target.destructive; });
        return targets;
    }

    // ---- checks

    // Whether the control can be brought into view at this size, and where a click reaches it:
    // a point of it that the pointer would hit. Null when it cannot be clicked.
    std::optional<QPoint> reach(const Target& target)
    {
        QWidget* widget = target.widget;
        if (target.kind == Kind::item) {
            auto* view = static_cast<QAbstractItemView*>(widget);
            view->scrollTo(target.index);
            QRect item = view->visualRect(target.index).intersected(view->viewport()->rect());
            if (item.isEmpty())
                return std::nullopt;
            bool cut = false;
            const QRect shown = reachableRect(view->viewport(), cut);
            const QRect global = toGlobal(view->viewport(), item).intersected(shown);
            if (global.isEmpty()) {
                finding(target.label + u" lies outside the window"_s);
                return std::nullopt;
            }
            return hitPoint(target, global, view->viewport());
        }
        if (widget->width() <= 0 || widget->height() <= 0)
            return std::nullopt;
        // Scroll areas brought to it, as the user would scroll.
        for (QWidget* at = widget->parentWidget(); at; at = at->parentWidget()) {
            if (auto* area = qobject_cast<QScrollArea*>(at))
                area->ensureWidgetVisible(widget, 8, 8);
            if (at->isWindow())
                break;
        }
        slideTabStripTo(widget);
        settle();
        bool cut = false;
        const QRect global = reachableRect(widget, cut);
        if (global.isEmpty()) {
            finding(target.label + u" cannot be reached: it lies outside the window or its scroll area's range at "_s
                    + sizeText(widget->window()->size()));
            return std::nullopt;
        }
        if (cut && !isProxied(widget))
            finding(target.label + u" is cut off: part of it lies outside the window or its scroll area's range at "_s
                    + sizeText(widget->window()->size()));
        return hitPoint(target, global, widget);
    }

    static bool isProxied(const QWidget* widget) { return proxyViewOf(widget) != nullptr; }

    // A tab of a strip whose tabs run on past its view: the strip is wheeled, as the user
    // would, until the tab lies inside the view.
    static void slideTabStripTo(QWidget* widget)
    {
        QWidget* row = widget->parentWidget();
        QWidget* viewport = row ? row->parentWidget() : nullptr;
        if (!viewport || !scrollsItsContent(viewport))
            return;
        QWidget* strip = viewport->parentWidget();
        for (int step = 0; step < 40; ++step) {
            const QRect inView(widget->mapTo(viewport, QPoint()), widget->size());
            const int direction = inView.right() >= viewport->width() ? -1 : inView.left() < 0 ? 1 : 0;
            if (direction == 0)
                return;
            const QPointF at(strip->width() / 2.0, strip->height() / 2.0);
            QWheelEvent wheel(at, strip->mapToGlobal(at), QPoint(), QPoint(0, 120 * direction), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(strip, &wheel);
        }
    }

    static QString sizeText(const QSize& size)
    {
        return QString::number(size.width()) + u" × "_s + QString::number(size.height());
    }

    // The first of the centre and four inner points of `global` where the pointer reaches the
    // control; none (and a finding) when another widget lies over all of them.
    std::optional<QPoint> hitPoint(const Target& target, const QRect& global, const QWidget* owner)
    {
        const QPoint centre = global.center();
        const int dx = global.width() / 4;
        const int dy = global.height() / 4;
        const QPoint points[] = {centre, centre + QPoint(-dx, 0), centre + QPoint(dx, 0), centre + QPoint(0, -dy),
                                 centre + QPoint(0, dy)};
        QWidget* first = nullptr;
        // A window that moves or resizes (a fence rolling up) is waited for once.
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (attempt == 1) {
                // Another of the program's windows over it (a fence that was located and
                // raised): the user brings the window up first.
                if (first && first->window() != owner->window() && !isPopupWindow(first->window()))
                    bringToFront(owner->window());
                QTest::qWait(300);
            }
            first = nullptr;
            for (const QPoint& point : points) {
                QWidget* hit = QApplication::widgetAt(point);
                if (!first)
                    first = hit;
                if (hit && (isAncestorOf(owner, hit) || isAncestorOf(hit, owner)))
                    return point;
            }
        }
        // A fence the crawl pinned (or a peek) sits above ordinary windows by design.
        if (const auto* fence = first ? qobject_cast<const DesktopFencePanel*>(first->window()) : nullptr;
            fence && fence->isPeekLayer()) {
            logLine(u"covered\t"_s + target.label + u"\tby a fence above ordinary windows (pinned): not clicked"_s);
            return std::nullopt;
        }
        if (!m_coveredShot) {
            m_coveredShot = true;
            screenshot(m_page + u'-' + m_schemeName + u"-covered"_s);
        }
        finding(target.label + u" is covered where it would be clicked, by "_s + describe(first)
                + (first && first->window() != owner->window() ? u" (in window "_s + describe(first->window()) + u')'
                                                                : QString()));
        return std::nullopt;
    }

    // A menu, a combo box's list or another popup: neither over half the screen, nor smaller
    // than its first item.
    void checkPopup(QWidget* popup, const QString& openedBy, int firstItemHeight)
    {
        const QScreen* screen = popup->screen() ? popup->screen() : QGuiApplication::primaryScreen();
        const QRect area = screen->geometry();
        const QRect frame = popup->frameGeometry();
        const QString what = describe(popup) + u" opened by "_s + openedBy;
        if (frame.height() > area.height() / 2 || frame.width() > area.width() / 2)
            finding(u"the popup "_s + what + u" is larger than half the screen: "_s + sizeText(frame.size())
                    + u" on a screen of "_s + sizeText(area.size()));
        if (firstItemHeight > 0 && frame.height() < firstItemHeight)
            finding(u"the popup "_s + what + u" is smaller than its first item: "_s + QString::number(frame.height())
                    + u" px high, the item "_s + QString::number(firstItemHeight));
    }

    int firstMenuItemHeight(QMenu* menu)
    {
        for (QAction* action : menu->actions()) {
            if (action->isVisible())
                return menu->actionGeometry(action).height();
        }
        return 0;
    }

    bool isCanvasLike(const QWidget* widget) const
    {
        return qobject_cast<const QGraphicsView*>(widget) || qstrcmp(widget->metaObject()->className(), "mv::CompanionSpatialCanvas") == 0;
    }

    // ---- visiting

    // Puts the crawled page back should an action have left it (a page item, "调色").
    void restoreScene()
    {
        if (!m_tab)
            return;
        QWidget* window = m_runtime->controlCenterController().window();
        if (m_runtime->controlCenterTab() != *m_tab || !window || !window->isVisible()) {
            logLine(u"back to the page"_s);
            m_runtime->controlCenterController().show(*m_tab);
            (void)QTest::qWaitForWindowExposed(m_runtime->controlCenterController().window(), deliveryTimeout);
            settle();
        }
    }

    // The crawled window in front, as the user clicks a window that another one covers (a fence
    // that was just located is raised over the control center) to bring it back.
    void bringToFront(QWidget* window)
    {
        if (!window || isDesktopLayer(window))
            return;
        window->raise();
        if (!window->isActiveWindow()) {
            window->activateWindow();
            (void)QTest::qWaitFor([window] { return window->isActiveWindow(); }, deliveryTimeout);
        }
        // The window manager may keep another window over it: a click on a free spot of it
        // brings it up, as the user would.
        const QRect frame(window->mapToGlobal(QPoint()), window->size());
        bool covered = false;
        for (int y = 1; y < 4 && !covered; ++y) {
            for (int x = 1; x < 4 && !covered; ++x) {
                const QWidget* hit = QApplication::widgetAt(frame.topLeft()
                                                            + QPoint(frame.width() * x / 4, frame.height() * y / 4));
                covered = hit && hit->window() != window;
            }
        }
        if (!covered)
            return;
        if (const std::optional<QPoint> spot = neutralPoint(window, nullptr)) {
            logLine(u"window\t"_s + describe(window) + u"\tbrought to the front by a click"_s);
            clickAt(*spot);
        }
    }

    QSet<QWidget*> visibleWindows() const
    {
        QSet<QWidget*> windows;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible())
                windows.insert(window);
        }
        return windows;
    }

    // After an action: a popup or window it opened is checked, crawled (at the first level) and
    // closed. `repeat` opens it again, for a menu's items.
    void afterAction(const QSet<QWidget*>& before, const QString& by, int depth, const std::function<void()>& repeat)
    {
        // A popup open before the action is the one being crawled.
        if (QWidget* popup = QApplication::activePopupWidget(); popup && !before.contains(popup)) {
            ++m_popupsSeen;
            if (auto* menu = qobject_cast<QMenu*>(popup)) {
                (void)QTest::qWaitForWindowExposed(menu, deliveryTimeout);
                checkPopup(menu, by, firstMenuItemHeight(menu));
                crawlMenu(menu, by, depth, repeat);
            } else if (isPopover(popup)) {
                checkPopup(popup, by, 0);
                crawlPopover(popup, by, depth, repeat);
            } else {
                checkPopup(popup, by, 0);
            }
            closePopups();
        }
        for (QWidget* window : visibleWindows()) {
            if (before.contains(window) || isPopupWindow(window) || window->windowType() == Qt::ToolTip
                || window->inherits("QComboBoxPrivateContainer") || isDesktopLayer(window))
                continue;
            ++m_windowsSeen;
            logLine(u"window\t"_s + describe(window) + u"\topened by "_s + by);
            QPointer<QWidget> opened(window);
            if (isPopover(window))
                crawlPopover(window, by, depth, repeat);
            if (opened && opened->isVisible()) {
                opened->activateWindow();
                pressEscape();
            }
            if (opened && opened->isVisible())
                opened->close();
        }
        restoreScene();
    }

    void closePopups()
    {
        // Escape closes a menu's submenus one at a time.
        for (int i = 0; i < 4 && QApplication::activePopupWidget(); ++i) {
            pressEscape();
            (void)QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }, 300);
        }
        for (int i = 0; i < 4; ++i) {
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
        }
    }

    // A popover's own controls, then a click outside it, which must close it; then the buttons
    // that close it (cancel, create), the popover opened again for each.
    void crawlPopover(QWidget* popover, const QString& by, int depth, const std::function<void()>& reopen)
    {
        QPointer<QWidget> window(popover);
        const auto scope = [window] { return window && window->isVisible() ? window.data() : nullptr; };
        logLine(u"popover\t"_s + describe(popover) + u"\topened by "_s + by);
        (void)QTest::qWaitForWindowExposed(popover, deliveryTimeout);
        if (depth > 0)
            return;
        if (!m_popoverShots.contains(popover->metaObject()->className())) {
            m_popoverShots.insert(popover->metaObject()->className());
            screenshot(m_page + u'-' + m_schemeName + u"-popover-"_s
                       + QString::fromLatin1(popover->metaObject()->className()).remove(u"mv::"_s));
        }
        checkLayout(discoverAll(popover, popover));
        crawl(scope, depth + 1, /*withClosers*/ false);
        if (!window || !window->isVisible())
            return;
        if (const std::optional<QPoint> outside = neutralPointOutside(window)) {
            logLine(u"popover\t"_s + describe(window) + u"\tclick outside"_s);
            clickAt(*outside);
            (void)QTest::qWaitFor([&] { return !window || !window->isVisible(); }, 600);
            if (window && window->isVisible())
                finding(u"the popover "_s + describe(window) + u" opened by "_s + by
                        + u" stays open after a click outside it"_s);
        } else {
            logLine(u"popover\t"_s + describe(window) + u"\tno free spot outside it to click"_s);
        }
        for (int round = 0; round < 3 && window; ++round) {
            if (!window->isVisible()) {
                if (!reopen)
                    return;
                reopen();
                if (!QTest::qWaitFor([&] { return window && window->isVisible(); }, deliveryTimeout))
                    return;
            }
            crawl(scope, depth + 1, /*withClosers*/ true);
            if (window && window->isVisible())
                return;
        }
    }

    std::optional<QPoint> neutralPointOutside(const QWidget* popover) { return neutralPoint(m_root, popover); }

    // A point of `window` that shows it, outside `popover`, over nothing that takes a click.
    std::optional<QPoint> neutralPoint(QWidget* window, const QWidget* popover)
    {
        if (!window)
            return std::nullopt;
        const QRect frame = QRect(window->mapToGlobal(QPoint()), window->size());
        for (int y = 1; y < 8; ++y) {
            for (int x = 1; x < 10; ++x) {
                const QPoint point = frame.topLeft() + QPoint(frame.width() * x / 10, frame.height() * y / 8);
                if (popover && popover->frameGeometry().adjusted(-8, -8, 8, 8).contains(point))
                    continue;
                QWidget* hit = QApplication::widgetAt(point);
                if (!hit || hit->window() != window)
                    continue;
                bool takesInput = false;
                for (const QWidget* at = hit; at && !takesInput; at = at->parentWidget()) {
                    takesInput = qobject_cast<const QAbstractButton*>(at) || qobject_cast<const QAbstractItemView*>(at)
                        || qobject_cast<const QComboBox*>(at) || qobject_cast<const QAbstractSlider*>(at)
                        || qobject_cast<const QLineEdit*>(at) || qobject_cast<const QGraphicsView*>(at)
                        || (at->focusPolicy() & Qt::ClickFocus) || isCustomControl(at);
                    if (at->isWindow())
                        break;
                }
                if (!takesInput)
                    return point;
            }
        }
        return std::nullopt;
    }

    // A menu's items, each chosen by the mouse from the menu opened again; once per menu.
    void crawlMenu(QMenu* menu, const QString& by, int depth, const std::function<void()>& repeat)
    {
        QStringList texts;
        for (QAction* action : menu->actions()) {
            if (action->isVisible() && action->isEnabled() && !action->isSeparator() && !action->menu()
                && !isQuit(action->text()))
                texts.append(action->text());
        }
        const QString key = QString::fromLatin1(menu->metaObject()->className()) + texts.join(u'|');
        logLine(u"menu\t"_s + texts.join(u" | "_s) + u"\topened by "_s + by);
        if (m_menusCrawled.contains(key) || depth > 0 || !repeat || outOfTime())
            return;
        m_menusCrawled.insert(key);
        if (!m_menuShots.contains(key)) {
            m_menuShots.insert(key);
            if (m_menuShots.size() <= 3)
                screenshot(m_page + u'-' + m_schemeName + u"-menu-"_s + QString::number(m_menuShots.size()));
        }
        closePopups();
        int chosen = 0;
        for (const QString& text : std::as_const(texts)) {
            if (chosen == itemsPerMenu)
                break;
            ++chosen;
            // What ends a thing is chosen once the rest of the window was crawled.
            if (isDestructive(text))
                m_deferred.append({repeat, text, by});
            else
                chooseMenuItem(repeat, text, by, depth);
        }
    }

    // Opens the menu again and clicks the item.
    void chooseMenuItem(const std::function<void()>& open, const QString& text, const QString& by, int depth)
    {
        open();
        (void)QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }, deliveryTimeout);
        auto* again = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!again)
            return;
        (void)QTest::qWaitForWindowExposed(again, deliveryTimeout);
        QAction* chosen = nullptr;
        for (QAction* action : again->actions()) {
            if (action->text() == text && action->isVisible() && action->isEnabled())
                chosen = action;
        }
        if (!chosen) {
            closePopups();
            return;
        }
        const QSet<QWidget*> before = visibleWindows();
        logLine(u"menu item\t"_s + text + u"\tclick (menu opened by "_s + by + u')');
        ++m_actions;
        clickAt(again->mapToGlobal(again->actionGeometry(chosen).center()));
        afterAction(before, u"menu item \""_s + text + u'"', depth + 1, {});
    }

    // The menu items put off until the end of a window's crawl.
    void chooseDeferredItems()
    {
        const QList<DeferredItem> items = std::exchange(m_deferred, {});
        for (const DeferredItem& item : items) {
            if (outOfTime())
                return;
            chooseMenuItem(item.open, item.text, item.by, 0);
            restoreScene();
        }
    }

    bool outOfTime() const { return m_clock.elapsed() > rowBudgetMs; }

    // Visits every control of the window `root` within `scope()`, found again after each action
    // (an action may show new ones), until every one was visited.
    void crawl(const std::function<QWidget*()>& scope, int depth, bool withClosers = true)
    {
        for (;;) {
            QWidget* within = scope();
            if (!within)
                return;
            const QList<Target> targets = discover(within->window(), within);
            const Target* next = nullptr;
            int left = 0;
            for (const Target& target : targets) {
                if (m_visited.contains(target.signature))
                    continue;
                if (!withClosers && target.destructive) {
                    continue;
                }
                ++left;
                if (!next)
                    next = &target;
            }
            if (!next)
                return;
            if (outOfTime()) {
                m_leftUnvisited += left;
                logLine(u"out of time, "_s + QString::number(left) + u" left"_s);
                return;
            }
            const Target target = *next;
            m_visited.insert(target.signature);
            // A control like two visited already (the same field of another rule card) adds
            // time, not coverage.
            if (++m_shapeVisits[target.shape] > 2) {
                logLine(QString::fromLatin1(kindName(target.kind)) + u'\t' + target.label
                        + u"\tnot visited: like two before"_s);
                continue;
            }
            if (depth == 0)
                bringToFront(within->window());
            if (target.widget && target.widget->isVisible() && target.widget->isEnabled())
                visit(target, depth);
            restoreScene();
        }
    }

    // A value of a control that the wheel must leave alone while the control has no focus.
    static QString valueOf(const QWidget* widget)
    {
        if (const auto* slider = qobject_cast<const QAbstractSlider*>(widget))
            return QString::number(slider->value());
        if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget))
            return spin->text();
        if (const auto* combo = qobject_cast<const QComboBox*>(widget))
            return combo->currentText();
        return {};
    }

    void unfocusedWheel(const Target& target)
    {
        const std::optional<QPoint> at = pointOf(target);
        if (!at || target.widget->hasFocus())
            return;
        const QString before = valueOf(target.widget);
        logVisit(target, u"wheel (unfocused)"_s);
        wheelAt(*at, true);
        if (target.widget && valueOf(target.widget) != before)
            finding(u"a wheel over the unfocused "_s + target.label + u" changed its value from \""_s + before
                    + u"\" to \""_s + valueOf(target.widget) + u'"');
    }

    // Wheels once down and up over every canvas of the page: a choice may have changed what
    // they show.
    void wheelCanvases(const Target& after)
    {
        QWidget* within = m_scope ? m_scope() : nullptr;
        if (!within)
            return;
        QList<QWidget*> canvases;
        for (QWidget* widget : within->findChildren<QWidget*>()) {
            if (widget->isVisible() && isCanvasLike(widget))
                canvases.append(widget);
        }
        for (const QPointer<QWidget> canvas : canvases) {
            if (!canvas)
                continue;
            bool cut = false;
            const QRect shown = reachableRect(canvas, cut);
            if (shown.isEmpty())
                continue;
            Target target{canvas, Kind::canvas, {}, {}, {}, describe(canvas), false};
            logVisit(target, u"wheel after "_s + after.label);
            wheelAt(shown.center(), true);
            if (canvas)
                wheelAt(shown.center(), false);
        }
    }

    // Where the control is clicked now: found again before every action, since the one before
    // may have scrolled, moved or hidden it.
    std::optional<QPoint> pointOf(const Target& target)
    {
        if (!target.widget || !target.widget->isVisible() || !target.widget->isEnabled())
            return std::nullopt;
        if (target.kind == Kind::item && !target.index.isValid())
            return std::nullopt;
        return reach(target);
    }

    // Opens again what an action on the control opened, for a menu's items.
    std::function<void()> again(const Target& target, uint8_t button)
    {
        return [this, target, button] {
            if (const std::optional<QPoint> at = pointOf(target))
                clickAt(*at, button);
        };
    }

    void visit(const Target& target, int depth)
    {
        if (!pointOf(target))
            return;
        const QPointer<QWidget> widget = target.widget;
        // Each action, when the control can still be reached, followed by what it opened.
        const auto act = [&](const QString& action, const std::function<void(QPoint)>& input,
                             const std::function<void()>& repeat = {}) {
            const std::optional<QPoint> at = pointOf(target);
            if (!at)
                return false;
            const QSet<QWidget*> before = visibleWindows();
            logVisit(target, action);
            input(*at);
            afterAction(before, target.label + (action == u"click"_s ? QString() : u" ("_s + action + u')'), depth,
                        repeat);
            return bool(widget);
        };
        const auto click = [this](QPoint at) { clickAt(at); };
        const auto rightClick = [this](QPoint at) { clickAt(at, XTestPointer::rightButton); };
        const auto doubleClick = [this](QPoint at) { doubleClickAt(at); };
        const auto wheel = [this](QPoint at) {
            wheelAt(at, true);
            wheelAt(at, false);
        };
        const auto drag = [this](const QPoint& by) { return [this, by](QPoint at) { dragFrom(at, at + by); }; };

        act(u"hover"_s, [this](QPoint at) { hoverAt(at); });
        switch (target.kind) {
        case Kind::combo:
            unfocusedWheel(target);
            chooseEveryComboValue(target, depth);
            break;
        case Kind::slider:
            unfocusedWheel(target);
            act(u"click"_s, click);
            act(u"drag"_s, drag(QPoint(std::max(12, widget ? widget->width() / 5 : 12), 0)));
            break;
        case Kind::spin:
            unfocusedWheel(target);
            act(u"double-click"_s, doubleClick);
            break;
        case Kind::text:
            act(u"click"_s, click);
            act(u"double-click"_s, doubleClick);
            act(u"wheel"_s, wheel);
            break;
        case Kind::item:
            act(u"click"_s, click, again(target, XTestPointer::leftButton));
            // The first items of a view open their menus; the first is also wheeled, dragged a
            // little and double-clicked.
            if (target.index.row() < 2)
                act(u"right-click"_s, rightClick, again(target, XTestPointer::rightButton));
            if (target.index.row() == 0) {
                act(u"wheel"_s, wheel);
                act(u"drag"_s, drag(QPoint(0, 14)));
                act(u"double-click"_s, doubleClick);
            }
            break;
        case Kind::labPicker:
            chooseEverySegment(target, depth);
            break;
        case Kind::companionPicker:
            chooseEveryCompanionSegment(target, depth);
            break;
        case Kind::canvas:
            act(u"wheel"_s, wheel);
            act(u"click"_s, click);
            act(u"double-click"_s, doubleClick);
            act(u"drag"_s, drag(QPoint(30, 20)));
            break;
        case Kind::button: {
            if (widget && isQuit(labelOf(widget))) {
                logVisit(target, u"not pressed: it quits"_s);
                return;
            }
            const bool isTab = widget && widget->inherits("mv::FenceTabCapsule");
            act(u"click"_s, click, again(target, XTestPointer::leftButton));
            // A tab also opens its menu and is dragged along its strip.
            if (isTab && act(u"right-click"_s, rightClick, again(target, XTestPointer::rightButton)))
                act(u"drag"_s, drag(QPoint(24, 0)));
            break;
        }
        case Kind::custom:
            act(u"click"_s, click, again(target, XTestPointer::leftButton));
            act(u"right-click"_s, rightClick, again(target, XTestPointer::rightButton));
            act(u"wheel"_s, wheel);
            if (widget && isCustomControl(widget)) {
                act(u"double-click"_s, doubleClick);
                if (widget && (isCanvasLike(widget) || widget->inherits("mv::FenceHeaderView")))
                    act(u"drag"_s, drag(QPoint(20, 12)));
            }
            break;
        }
    }

    // The values after the current one, round to it again, so that every change between
    // neighbours is made once and the control ends as it was.
    static QList<int> roundFrom(int current, int count)
    {
        QList<int> order;
        for (int step = 1; step <= count && order.size() < valuesPerPicker; ++step)
            order.append((std::max(current, 0) + step) % count);
        return order;
    }

    void chooseEveryComboValue(const Target& target, int depth)
    {
        QPointer<QComboBox> combo = qobject_cast<QComboBox*>(target.widget.data());
        if (!combo)
            return;
        bool shot = false;
        for (const int value : roundFrom(combo->currentIndex(), combo->count())) {
            const std::optional<QPoint> at = pointOf(target);
            if (!combo || !at || outOfTime())
                return;
            const QString text = combo->itemText(value);
            logVisit(target, u"choose \""_s + text + u'"');
            clickAt(*at);
            QAbstractItemView* view = combo->view();
            if (!QTest::qWaitFor([&] { return view->isVisible(); }, 3 * deliveryTimeout)) {
                finding(u"a click on "_s + target.label + u" does not open its list"_s);
                return;
            }
            QWidget* popup = view->window();
            (void)QTest::qWaitForWindowExposed(popup, deliveryTimeout);
            ++m_popupsSeen;
            const QModelIndex first = view->model()->index(0, combo->modelColumn(), combo->rootModelIndex());
            const QModelIndex index = view->model()->index(value, combo->modelColumn(), combo->rootModelIndex());
            checkPopup(popup, target.label, std::max(view->visualRect(first).height(), view->sizeHintForRow(0)));
            if (!shot) {
                shot = true;
                screenshot(m_page + u'-' + m_schemeName + u"-combo-"_s + QString::number(++m_comboShots));
            }
            view->scrollTo(index);
            settle();
            const QRect item = view->visualRect(index).intersected(view->viewport()->rect());
            const QRect global = toGlobal(view->viewport(), item);
            if (item.isEmpty() || !popup->frameGeometry().contains(global.center())) {
                finding(u"the item \""_s + text + u"\" of "_s + target.label + u" cannot be clicked in its list"_s);
                closePopups();
                continue;
            }
            clickAt(global.center());
            (void)QTest::qWaitFor([&] { return !view->isVisible(); }, deliveryTimeout);
            if (view->isVisible()) {
                finding(u"the list of "_s + target.label + u" stays open after an item is clicked"_s);
                closePopups();
            }
            if (combo && combo->currentIndex() != value)
                finding(u"choosing \""_s + text + u"\" in "_s + target.label + u" by the mouse left it at \""_s
                        + combo->currentText() + u'"');
            afterAction(visibleWindows(), target.label, depth, {});
            wheelCanvases(target);
        }
    }

    void chooseEverySegment(const Target& target, int depth)
    {
        QPointer<LabSegmentedPicker> picker = qobject_cast<LabSegmentedPicker*>(target.widget.data());
        for (const int value : roundFrom(picker->currentIndex(), int(picker->titles().size()))) {
            if (!picker || !picker->isVisible())
                return;
            const QString text = picker->titles().value(value);
            logVisit(target, u"choose \""_s + text + u'"');
            const QRect segment = toGlobal(picker, picker->segmentRect(value));
            clickAt(segment.center());
            if (picker && picker->currentIndex() != value)
                finding(u"choosing \""_s + text + u"\" in "_s + target.label + u" by the mouse left it at \""_s
                        + picker->titles().value(picker->currentIndex()) + u'"');
            afterAction(visibleWindows(), target.label, depth, {});
            wheelCanvases(target);
        }
    }

    void chooseEveryCompanionSegment(const Target& target, int depth)
    {
        QPointer<CompanionSegmentedPicker> picker = qobject_cast<CompanionSegmentedPicker*>(target.widget.data());
        for (const int value : roundFrom(picker->currentIndex(), int(picker->segments().size()))) {
            if (!picker || !picker->isVisible())
                return;
            LiquidGlassPillButton* segment = picker->segments().value(value);
            const QString text = segment->title();
            logVisit(target, u"choose \""_s + text + u'"');
            bool cut = false;
            const QRect shown = reachableRect(segment, cut);
            if (shown.isEmpty()) {
                finding(u"the segment \""_s + text + u"\" of "_s + target.label + u" cannot be reached"_s);
                continue;
            }
            clickAt(shown.center());
            if (picker && picker->currentIndex() != value)
                finding(u"choosing \""_s + text + u"\" in "_s + target.label + u" by the mouse left it at segment "_s
                        + QString::number(picker->currentIndex()));
            afterAction(visibleWindows(), target.label, depth, {});
            wheelCanvases(target);
        }
    }

    // ---- the rows

    void crawlPage(ControlCenterTab tab)
    {
        m_tab = tab;
        m_runtime->controlCenterController().show(tab);
        auto* host = qobject_cast<ControlCenterHostView*>(m_runtime->controlCenterController().window());
        if (!host || !QTest::qWaitForWindowExposed(host, 5000)) {
            finding(u"the control center does not show"_s);
            return;
        }
        m_root = host;
        // The fences stay under it, out of the way.
        QTest::qWait(250);
        if (host->size() != defaultWindowSize)
            finding(u"the control center opens at "_s + sizeText(host->size()) + u", not at "_s
                    + sizeText(defaultWindowSize));
        screenshot(m_page + u'-' + m_schemeName);
        const QPointer<ControlCenterHostView> window(host);
        // The sidebar is the same on every page: crawled with the first.
        if (tab == ControlCenterTab::workspaces)
            m_scope = [window] { return window ? static_cast<QWidget*>(window.data()) : nullptr; };
        else
            m_scope = [window] { return window ? window->view()->currentPage() : nullptr; };
        // Every control that shows is reachable; the crawl then checks again as it goes.
        checkLayout(discoverAll(host, m_scope()));
        crawl(m_scope, 0);
        chooseDeferredItems();
    }

    // The controls of a window as it opens: each can be brought into view, a button's text is
    // not cut short, and no control lies over part of another.
    void checkLayout(const QList<Target>& targets)
    {
        QList<std::pair<const Target*, QRect>> shown;
        for (const Target& target : targets) {
            if (target.kind == Kind::item || !target.widget)
                continue;
            QWidget* widget = target.widget;
            const QString size = sizeText(widget->window()->size());
            bool cut = false;
            const QRect global = reachableRect(widget, cut);
            if (global.isEmpty()) {
                finding(target.label + u" cannot be reached: it lies outside the window or its scroll area's range at "_s
                        + size);
                continue;
            }
            if (cut && !isProxied(widget))
                finding(target.label + u" is cut off: part of it lies outside the window or its scroll area's range at "_s
                        + size);
            // A button narrower than its text and symbol need shows them cut short.
            // (A symbol alone is sized by its page; a tile shortens a long file name by design.)
            const auto* button = widget->inherits("mv::FenceItemGridTile") ? nullptr
                                                                            : qobject_cast<const QAbstractButton*>(widget);
            const auto* pill = qobject_cast<const LiquidGlassPillButton*>(widget);
            const bool hasText = (button && !button->text().isEmpty()) || (pill && !pill->title().isEmpty());
            const int needs = widget->sizeHint().width();
            if (hasText && widget->width() < needs)
                finding(target.label + u" is too narrow for its text at "_s + size + u": "_s
                        + QString::number(widget->width()) + u" px, it needs "_s + QString::number(needs));
            if (!isProxied(widget)) {
                // What of it shows at rest: a tab slid under the strip's clip is not drawn there.
                const QRect visible = widget->visibleRegion().boundingRect();
                if (!visible.isEmpty())
                    shown.append({&target, QRect(widget->mapToGlobal(visible.topLeft()), visible.size())});
            }
        }
        for (qsizetype i = 0; i < shown.size(); ++i) {
            for (qsizetype j = i + 1; j < shown.size(); ++j) {
                const QWidget* a = shown[i].first->widget;
                const QWidget* b = shown[j].first->widget;
                if (a->window() != b->window() || isAncestorOf(a, b) || isAncestorOf(b, a))
                    continue;
                const QRect overlap = shown[i].second.intersected(shown[j].second);
                // Beyond the antialiased edges that neighbours may share.
                if (overlap.width() > 2 && overlap.height() > 2)
                    finding(shown[i].first->label + u" and "_s + shown[j].first->label + u" lie over each other by "_s
                            + sizeText(overlap.size()) + u" at "_s + sizeText(a->window()->size()));
            }
        }
    }

    void crawlFences()
    {
        if (QWidget* window = m_runtime->controlCenterController().window())
            window->hide();
        QList<QPointer<DesktopFencePanel>> panels;
        for (const QUuid& id : m_runtime->panelManager().shownFenceIDs()) {
            if (DesktopFencePanel* panel = m_runtime->panelManager().panel(id))
                panels.append(panel);
        }
        // In one order every run, whatever the order the panels are kept in.
        const auto titleOf = [this](const QPointer<DesktopFencePanel>& panel) {
            return m_runtime->store().fence(panel->fenceID()).value_or(FenceModel()).title;
        };
        std::sort(panels.begin(), panels.end(), [&](const auto& a, const auto& b) { return titleOf(a) < titleOf(b); });
        if (panels.isEmpty()) {
            finding(u"the seed shows no fence"_s);
            return;
        }
        for (const QPointer<DesktopFencePanel>& panel : std::as_const(panels)) {
            if (panel)
                (void)QTest::qWaitForWindowExposed(panel, 5000);
        }
        QTest::qWait(250);
        screenshot(m_page + u'-' + m_schemeName);
        for (const QPointer<DesktopFencePanel>& panel : std::as_const(panels)) {
            if (!panel || !panel->isVisible())
                continue;
            m_root = panel;
            m_scope = [panel] { return panel && panel->isVisible() ? static_cast<QWidget*>(panel.data()) : nullptr; };
            logLine(u"fence\t"_s + m_runtime->store().fence(panel->fenceID()).value_or(FenceModel()).title);
            panel->raise();
            checkLayout(discoverAll(panel, panel));
            crawl(m_scope, 0);
            chooseDeferredItems();
        }
    }

    QString m_page;
    QString m_schemeName;
    StoreFixture m_fixture;
    std::unique_ptr<MorvanteelAppRuntime> m_runtime;
    XTestPointer m_pointer;
    XTestKeyboard m_keyboard;
    InputCounter m_input;
    LinkSink m_links;
    QFile m_log;
    QTimer m_guard;
    QElapsedTimer m_clock;
    int m_modalTicks = 0;
    std::optional<ControlCenterTab> m_tab;
    QPointer<QWidget> m_root;
    std::function<QWidget*()> m_scope;
    QStringList m_findings;
    QSet<QString> m_visited;
    QHash<QString, int> m_shapeVisits;
    bool m_withDisabled = false;
    QSet<QString> m_menusCrawled;
    QSet<QString> m_menuShots;
    QSet<QByteArray> m_popoverShots;
    struct DeferredItem {
        std::function<void()> open;
        QString text;
        QString by;
    };
    QList<DeferredItem> m_deferred;
    int m_actions = 0;
    int m_popupsSeen = 0;
    int m_windowsSeen = 0;
    int m_comboShots = 0;
    int m_leftUnvisited = 0;
    bool m_coveredShot = false;
};

// One crawl in a child process of this program, on an X server of its own, from a private home.
class ChildCrawl final {
public:
    ChildCrawl(QString page, QString scheme)
        : page(std::move(page))
        , scheme(std::move(scheme))
    {
    }

    const QString page;
    const QString scheme;
    QStringList failures;
    QString summary;
    bool done = false;

    void start(const QString& display)
    {
        const QString runtime = m_home.filePath(u"run"_s);
        if (!m_home.isValid() || !QDir().mkpath(runtime)
            || !QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
            finish(u"cannot make a private home"_s);
            return;
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"DISPLAY"_s, display);
        environment.insert(u"HOME"_s, m_home.path());
        environment.insert(u"XDG_DATA_HOME"_s, m_home.filePath(u".local/share"_s));
        environment.insert(u"XDG_CONFIG_HOME"_s, m_home.filePath(u".config"_s));
        environment.insert(u"XDG_CACHE_HOME"_s, m_home.filePath(u".cache"_s));
        environment.insert(u"XDG_RUNTIME_DIR"_s, runtime);
        // No session bus: nothing of the crawl reaches another program.
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path="_s + m_home.filePath(u"no-bus"_s));
        m_process.setProcessEnvironment(environment);
        QObject::connect(&m_process, &QProcess::finished, &m_process, [this] { collect(); });
        m_process.start(QCoreApplication::applicationFilePath(), {crawlFlag, page, scheme});
        if (!m_process.waitForStarted(10000)) {
            finish(u"the crawl did not start: "_s + m_process.errorString());
            return;
        }
        m_clock.start();
    }

    // A crawl past its time is taken for hung: a segmentation signal has the sanitizer say where
    // it is, then it is killed.
    void watch()
    {
        if (done || !m_clock.isValid() || m_process.state() == QProcess::NotRunning)
            return;
        if (!m_hung && m_clock.elapsed() > childTimeoutMs) {
            m_hung = true;
            m_hungAt = lastVisit(page, scheme);
            ::kill(pid_t(m_process.processId()), SIGSEGV);
        } else if (m_hung && m_clock.elapsed() > childTimeoutMs + 15000) {
            m_process.kill();
        }
    }

private:
    void finish(const QString& failure)
    {
        failures.append(failure);
        done = true;
    }

    void collect()
    {
        const QStringList output = QString::fromUtf8(m_process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        const QByteArray errorBytes = m_process.readAllStandardError();
        // Kept whole beside the visit log: a sanitizer's report is longer than a failure line.
        QFile errorLog(QFileInfo(visitLogPath).absolutePath() + u'/' + page + u'-' + scheme + u".stderr.txt"_s);
        if (errorLog.open(QIODevice::WriteOnly | QIODevice::Truncate))
            errorLog.write(errorBytes);
        for (const QString& line : output) {
            if (line.startsWith(QLatin1StringView(findingPrefix)))
                failures.append(line.mid(int(std::strlen(findingPrefix))));
            else if (line.startsWith(QLatin1StringView(summaryPrefix)))
                summary = line.mid(int(std::strlen(summaryPrefix)));
        }
        const bool failed = m_process.exitStatus() != QProcess::NormalExit || m_process.exitCode() != 0;
        if (m_hung)
            failures.append(u"the crawl hung (stopped after "_s + QString::number(childTimeoutMs / 1000) + u" s) at: "_s
                            + m_hungAt);
        else if (failed)
            failures.append(u"the crawl ended with "_s
                            + (m_process.exitStatus() == QProcess::CrashExit
                                   ? u"a crash"_s
                                   : u"exit code "_s + QString::number(m_process.exitCode()))
                            + u" at: "_s + lastVisit(page, scheme));
        // A sanitizer's report, whatever the exit: its first lines and the frames of ours.
        QStringList report;
        for (const QString& line : QString::fromUtf8(errorBytes).split(u'\n', Qt::SkipEmptyParts)) {
            const bool ours = line.contains(u"/src/"_s) || line.contains(u"/tests/"_s);
            if (line.contains(u"Sanitizer"_s) || line.contains(u"runtime error:"_s) || line.contains(u"SUMMARY:"_s)
                || (line.trimmed().startsWith(u'#') && (ours || report.size() < 6)))
                report.append(line.trimmed());
        }
        if (!report.isEmpty())
            failures.append(u"sanitizer report (whole in "_s + page + u'-' + scheme + u".stderr.txt):\n      "_s
                            + report.mid(0, 24).join(u"\n      "_s));
        if (failed || m_hung)
            summary = page + u'/' + scheme + u": did not finish"_s;
        done = true;
    }

    QTemporaryDir m_home;
    QProcess m_process;
    QElapsedTimer m_clock;
    bool m_hung = false;
    QString m_hungAt;
};

// The test: each row is a crawl in a child process. The rows of the two schemes run side by side,
// each scheme on an X server of its own, one crawl at a time on each.
class CrawlerTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        XTestPointer pointer;
        if (!pointer.isReady())
            QSKIP("the X server offers no XTEST");
        QVERIFY(QDir().mkpath(QFileInfo(visitLogPath).absolutePath()));
        QVERIFY(QDir().mkpath(screensFolder));
        QFile log(visitLogPath);
        QVERIFY(log.open(QIODevice::WriteOnly | QIODevice::Truncate));

        const QString first = qEnvironmentVariable("DISPLAY");
        // A second server, for the second scheme; without it the rows take turns on the first.
        const QString failure = m_secondServer.start();
        const QString second = failure.isEmpty() ? m_secondServer.display() : first;
        qputenv("DISPLAY", first.toLocal8Bit());
        if (!failure.isEmpty())
            qInfo().noquote() << "one X server for both schemes:" << failure;

        for (const QString& scheme : {u"light"_s, u"dark"_s}) {
            for (const ControlCenterTab tab : allCases<ControlCenterTab>())
                m_crawls.push_back(std::make_unique<ChildCrawl>(rawValue(tab), scheme));
            m_crawls.push_back(std::make_unique<ChildCrawl>(u"fences"_s, scheme));
        }
        // One queue a server.
        QMap<QString, QList<ChildCrawl*>> queues;
        for (const auto& crawl : m_crawls)
            queues[crawl->scheme == u"dark"_s ? second : first].append(crawl.get());
        QMap<QString, ChildCrawl*> running;
        const auto allDone = [&] {
            for (const auto& crawl : m_crawls) {
                if (!crawl->done)
                    return false;
            }
            return true;
        };
        const qint64 bound = qint64(m_crawls.size()) * (childTimeoutMs + 20000);
        QElapsedTimer clock;
        clock.start();
        while (!allDone() && clock.elapsed() < bound) {
            for (auto queue = queues.begin(); queue != queues.end(); ++queue) {
                ChildCrawl* current = running.value(queue.key());
                if (current && !current->done) {
                    current->watch();
                    continue;
                }
                if (queue->isEmpty())
                    continue;
                current = queue->takeFirst();
                running.insert(queue.key(), current);
                current->start(queue.key());
            }
            QTest::qWait(50);
        }
    }

    void crawl_data()
    {
        QTest::addColumn<int>("row");
        for (int row = 0; row < int(m_crawls.size()); ++row)
            QTest::addRow("%s %s", qPrintable(m_crawls[row]->page), qPrintable(m_crawls[row]->scheme)) << row;
    }

    // Nothing of the checks failed, nothing crashed, no sanitizer spoke.
    void crawl()
    {
        QFETCH(int, row);
        const ChildCrawl& crawl = *m_crawls[row];
        QVERIFY2(crawl.done, "the crawl did not end");
        // Whole, one a line: a failure message is cut short.
        for (const QString& failure : crawl.failures)
            qInfo().noquote() << "FAILED" << failure;
        QVERIFY2(crawl.failures.isEmpty(), qPrintable(QString::number(crawl.failures.size()) + u" failures, listed above"_s));
    }

    void cleanupTestCase()
    {
        for (const auto& crawl : m_crawls)
            qInfo().noquote() << "crawled" << crawl->summary;
        qInfo().noquote() << "visit log:" << visitLogPath;
    }

private:
    XvfbSession m_secondServer;
    std::vector<std::unique_ptr<ChildCrawl>> m_crawls;
};

int main(int argc, char** argv)
{
    // The child: one crawl on the parent's X server.
    if (argc == 4 && QString::fromLocal8Bit(argv[1]) == crawlFlag) {
        const QString page = QString::fromLocal8Bit(argv[2]);
        const ColorScheme scheme = QString::fromLocal8Bit(argv[3]) == u"dark"_s ? ColorScheme::dark : ColorScheme::light;
        int count = 1;
        QApplication app(count, argv);
        app.setAttribute(Qt::AA_Use96Dpi, true);
        QStandardPaths::setTestModeEnabled(true);
        installGlassLook(app);
        // The desktop's scheme comes with the palette, read as the windows are made.
        QApplication::setPalette(paletteFor(scheme));
        QApplication::setQuitOnLastWindowClosed(false);
        if (page != u"fences"_s && !fromRawValue<ControlCenterTab>(page)) {
            std::printf("%sno page %s\n", findingPrefix, argv[2]);
            return 1;
        }
        Crawler crawler(page, scheme);
        return crawler.run();
    }

    XvfbSession session;
    if (!session.startOrSaySkipped())
        return XvfbSession::skipExitCode;
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    CrawlerTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_crawler.moc"
