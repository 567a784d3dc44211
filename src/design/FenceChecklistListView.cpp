/*
 * A checklist panel: an add field and button on top, a stack showing either the task list or an
 * empty state, and a footer counting done tasks. The view never edits tasks itself. Adding,
 * toggling and deleting go out through onAddTask, onToggleTask and onDeleteTask, and the owner
 * sends the new list back through setTasks. FenceChecklistRowGeometry::compute lays out each row
 * the same way for sizing, painting, hit testing and rowGeometry. Two transitions animate an added
 * row and a toggled circle, repainting the viewport on every step. refresh reapplies text,
 * colours, lock and page after any change to tasks, tint, lock or environment.
 */
#include "design/FenceChecklistListView.h"

#include "design/CachedPainting.h"
#include "design/DesignFonts.h"
#include "design/FenceChecklistModel.h"
#include "design/GlassSymbolMark.h"
#include "design/GlassTextLabel.h"
#include "design/GlassTransition.h"
#include "design/LiquidGlassPillButton.h"
#include "design/LiquidGlassShapeKind.h"
#include "design/LiquidGlassTokens.h"
#include "design/SymbolIcons.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace mv {

namespace {

// Shared by rowHeight and the delegate's paint, so the line breaks that are measured match the
// ones that are drawn.
QFont titleFont()
{
    return designFont(FenceChecklistRowGeometry::titleFontSize, QFont::Medium);
}

// The list of rows, inset like the stack it stands for: 12 left and right, 10 at the bottom.
class ChecklistRowsView final : public QListView {
public:
    explicit ChecklistRowsView(QWidget* parent)
        : QListView(parent)
    {
        setViewportMargins(12, 0, 12, 10);
        setFrameShape(QFrame::NoFrame);
        setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setSelectionMode(QAbstractItemView::NoSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Rows differ in height (one or two title lines, flag, lock), so the view asks for a size
        // hint per row.
        setUniformItemSizes(false);
        setMouseTracking(true);
        setAutoFillBackground(false);
        viewport()->setAutoFillBackground(false);
        // Adjust lays the items out again when the view resizes, so sizeHint is asked at the new
        // viewport width and the titles rewrap.
        setResizeMode(QListView::Adjust);
    }

    // Set by the checklist view and called with the current index; a null one makes the key do
    // nothing.
    std::function<void(const QModelIndex&)> onSpace;
    std::function<void(const QModelIndex&)> onDelete;

protected:
    // Space toggles only with no modifiers; Delete or Backspace delete with any modifiers. Both
    // are consumed even when no callback is set, so they never reach QListView. Other keys
    // navigate as usual.
    void keyPressEvent(QKeyEvent* event) override
    {
        const QModelIndex current = currentIndex();
        if (current.isValid() && event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
            if (onSpace)
                onSpace(current);
            return;
        }
        if (current.isValid() && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)) {
            if (onDelete)
                onDelete(current);
            return;
        }
        QListView::keyPressEvent(event);
    }

    void paintEvent(QPaintEvent* event) override
    {
        // The glass behind shows through: no base fill.
        QListView::paintEvent(event);
    }
};

// The rounded add field: a tinted plus, then the text field.
class AddFieldCapsule final : public QWidget {
public:
    AddFieldCapsule(DesignEnvironment& environment, QWidget* parent)
        : QWidget(parent)
        , m_environment(environment)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme scheme = m_environment.colorScheme();
        const QRectF bounds(rect());
        // The outline is a 0.6-pixel pen on a path inset by 0.3, half the pen, so the whole stroke
        // stays inside the widget instead of being clipped at its edge.
        painter.fillPath(LiquidGlassShapeKind::capsule().path(bounds), withOpacity(GlassPalette::primary(scheme), 0.06));
        painter.setPen(QPen(withOpacity(GlassPalette::primary(scheme), 0.1), 0.6));
        painter.drawPath(LiquidGlassShapeKind::capsule().path(bounds.adjusted(0.3, 0.3, -0.3, -0.3)));
    }

private:
    DesignEnvironment& m_environment;
};

} // namespace

// ---- geometry

FenceChecklistRowGeometry FenceChecklistRowGeometry::compute(const QRectF& rowRect, bool flagged, bool locked)
{
    FenceChecklistRowGeometry g;
    // The bottom rowGap pixels stay empty as spacing between plates. The height is clamped at 0
    // for rows shorter than the gap.
    g.background = QRectF(rowRect.left(), rowRect.top(), rowRect.width(), std::max<qreal>(0, rowRect.height() - rowGap));
    // Insets of 10 across and 7 down. rowHeight adds 14 for the two 7-pixel insets, so the two
    // must change together.
    const QRectF content = g.background.adjusted(10, 7, -10, -7);
    const qreal toggleSide = SymbolIcons::sideForFontSize(toggleFontSize);
    g.toggle = QRectF(content.left(), g.background.center().y() - toggleSide / 2, toggleSide, toggleSide);
    qreal right = content.right();
    // Buttons are placed from right to left, 8 pixels apart: delete unless locked, then flag if
    // flagged, and the title gets the rest. If every symbol side were 16 in a 300-wide row at x 0:
    // delete 274–290, flag 250–266, toggle 10–26, title 34–242 (width 208).
    if (!locked) {
        const qreal side = SymbolIcons::sideForFontSize(deleteFontSize);
        g.deleteButton = QRectF(right - side, g.background.center().y() - side / 2, side, side);
        right = g.deleteButton.left() - 8;
    }
    if (flagged) {
        const qreal side = SymbolIcons::sideForFontSize(flagFontSize);
        g.flag = QRectF(right - side, g.background.center().y() - side / 2, side, side);
        right = g.flag.left() - 8;
    }
    const qreal titleLeft = g.toggle.right() + 8;
    // Clamped so that a very narrow row gets an empty title rather than a negative width.
    g.title = QRectF(titleLeft, content.top(), std::max<qreal>(0, right - titleLeft), content.height());
    return g;
}

qreal FenceChecklistRowGeometry::rowHeight(const QString& title, qreal width, bool flagged, bool locked)
{
    // Only the title's width is needed. It depends on width, flag and lock but not on height, so
    // any probe height will do.
    const FenceChecklistRowGeometry probe = compute(QRectF(0, 0, width, 100), flagged, locked);
    const QFontMetricsF metrics(titleFont());
    // At least one line, so an empty title still gets one line's height.
    const qsizetype lines = std::max<qsizetype>(1, layoutTextLines(title, titleFont(), probe.title.width(), 2).size());
    const qreal content = std::max(SymbolIcons::sideForFontSize(toggleFontSize), metrics.height() * qreal(lines));
    // Rounded up so the integer size hint never cuts off the row.
    return std::ceil(content + 14 + rowGap);
}

// ---- delegate

FenceChecklistDelegate::FenceChecklistDelegate(FenceChecklistListView* view)
    : QStyledItemDelegate(view)
    , m_view(view)
{
}

QSize FenceChecklistDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Rows span the viewport, at least 80 wide, whatever option says; the height is worked out at
    // that width.
    const qreal width = std::max(80, m_view->listView()->viewport()->width());
    Q_UNUSED(option);
    const qreal height = FenceChecklistRowGeometry::rowHeight(index.data(Qt::DisplayRole).toString(), width,
                                                              index.data(FenceChecklistModel::FlaggedRole).toBool(),
                                                              m_view->isLocked());
    return QSize(int(width), int(height));
}

void FenceChecklistDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const DesignEnvironment& environment = m_view->environment();
    const ColorScheme scheme = environment.colorScheme();
    const QUuid id = index.data(FenceChecklistModel::TaskIDRole).toUuid();
    const bool completed = index.data(FenceChecklistModel::CompletedRole).toBool();
    const bool flagged = index.data(FenceChecklistModel::FlaggedRole).toBool();
    const QString title = index.data(Qt::DisplayRole).toString();
    // The same compute call as in editorEvent and rowGeometry, so what is drawn is where clicks
    // land.
    const FenceChecklistRowGeometry g = FenceChecklistRowGeometry::compute(QRectF(option.rect), flagged, m_view->isLocked());
    const QColor tintColor = swiftUIColor(m_view->tint());

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    // A task added in the running add animation slides and fades in; under reduce motion it only fades.
    const GlassTransition& adding = *m_view->m_addTransition;
    // Only tasks that setTasks marked while the add transition ran take part. Opacity follows
    // progress clamped to 0..1, while the slide uses it unclamped: at p 0.5 the row is half faded
    // and drawn 4 pixels above its place, reaching it at p 1.
    if (adding.isRunning() && m_view->m_appearingTaskIDs.contains(id)) {
        const qreal p = adding.progress();
        painter->setOpacity(std::clamp<qreal>(p, 0, 1));
        if (adding.lastKind() != GlassAnimationKind::reducedCrossfade)
            painter->translate(0, (1.0 - p) * -8.0);
    }

    // The row's glass is alike for every row of one look.
    const bool focused = option.state & QStyle::State_HasFocus && m_view->listView()->hasFocus();
    // The key holds everything the plate's drawing reads besides its size, which paintCached adds:
    // scheme, completed, and the tint only when focused. Unfocused rows therefore share one
    // picture whatever the tint.
    const QString plateKey = QStringLiteral("mv-checklist-row:%1:%2:%3")
                                 .arg(int(scheme))
                                 .arg(int(completed))
                                 .arg(focused ? QString::number(tintColor.rgba(), 16) : QString());
    paintCached(*painter, g.background, plateKey, [&](QPainter& painter, const QRectF& plate) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        const LiquidGlassShapeKind shape = LiquidGlassShapeKind::roundedRect(11);
        painter.fillPath(shape.path(plate), withOpacity(GlassPalette::primary(scheme), completed ? 0.035 : 0.075));
        if (focused)
            painter.fillPath(shape.path(plate), withOpacity(tintColor, 0.10));
        painter.setPen(QPen(withOpacity(GlassPalette::primary(scheme), 0.08), 0.6));
        // Radius and rectangle both shrink by 0.3, half the 0.6 pen, so the outline stays
        // concentric with the fill and inside the plate.
        painter.drawPath(LiquidGlassShapeKind::roundedRect(11 - 0.3).path(plate.adjusted(0.3, 0.3, -0.3, -0.3)));
        painter.restore();
    });

    // Toggle circle; the toggled task's circle changes with the toggle animation.
    const qreal toggleSide = SymbolIcons::sideForFontSize(FenceChecklistRowGeometry::toggleFontSize);
    const QString symbol = completed ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle");
    const QColor symbolColor = completed ? tintColor : GlassPalette::secondaryForeground(scheme);
    const GlassTransition& toggling = *m_view->m_toggleTransition;
    // Only the row whose ID toggle last recorded animates.
    if (toggling.isRunning() && id == m_view->m_toggledTaskID) {
        const qreal p = toggling.progress();
        // The previous symbol fades out as the new one fades in, both scaled by the opacity
        // already set, so a row that is also fading in from an add keeps that fade. The opacity is
        // then put back.
        if (toggling.lastKind() == GlassAnimationKind::reducedCrossfade) {
            const QString before = completed ? QStringLiteral("circle") : QStringLiteral("checkmark.circle.fill");
            const QColor beforeColor = completed ? GlassPalette::secondaryForeground(scheme) : tintColor;
            const qreal opacity = painter->opacity();
            painter->setOpacity(opacity * (1.0 - p));
            SymbolIcons::paint(*painter, g.toggle, before, toggleSide, beforeColor);
            painter->setOpacity(opacity * p);
            SymbolIcons::paint(*painter, g.toggle, symbol, toggleSide, symbolColor);
            painter->setOpacity(opacity);
        } else {
            painter->save();
            // Otherwise the new symbol grows about the toggle's centre from 0.7 to full size, for
            // example 0.85 at p 0.5.
            const qreal scale = 0.7 + 0.3 * p;
            painter->translate(g.toggle.center());
            painter->scale(scale, scale);
            painter->translate(-g.toggle.center());
            SymbolIcons::paint(*painter, g.toggle, symbol, toggleSide, symbolColor);
            painter->restore();
        }
    } else {
        SymbolIcons::paint(*painter, g.toggle, symbol, toggleSide, symbolColor);
    }

    QFont font = titleFont();
    font.setStrikeOut(completed);
    painter->setFont(font);
    painter->setPen(completed ? GlassPalette::secondaryForeground(scheme) : GlassPalette::primaryForeground(scheme));
    // The lines are stacked as one block centred on the title's middle. For example, two 16-high
    // lines in a title centred at 27 start at y 11 and 27.
    const QStringList lines = layoutTextLines(title, font, g.title.width(), 2);
    const QFontMetricsF metrics(font);
    qreal y = g.title.center().y() - metrics.height() * qreal(lines.size()) / 2.0;
    for (const QString& line : lines) {
        painter->drawText(QRectF(g.title.left(), y, g.title.width(), metrics.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += metrics.height();
    }

    // compute leaves these rectangles empty when it does not place them, so flag and delete are
    // drawn only for flagged or unlocked rows.
    if (!g.flag.isEmpty())
        SymbolIcons::paint(*painter, g.flag, QStringLiteral("flag.fill"), g.flag.width(), GlassPalette::systemOrange(scheme));
    if (!g.deleteButton.isEmpty())
        SymbolIcons::paint(*painter, g.deleteButton, QStringLiteral("xmark.circle.fill"), g.deleteButton.width(),
                           withOpacity(GlassPalette::secondaryForeground(scheme), 0.75));
    painter->restore();
}

bool FenceChecklistDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                         const QModelIndex& index)
{
    // Both the release and the second click of a double click act. Presses and moves fall through
    // so the list keeps its own handling.
    if (event->type() != QEvent::MouseButtonRelease && event->type() != QEvent::MouseButtonDblClick)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const bool flagged = index.data(FenceChecklistModel::FlaggedRole).toBool();
    const FenceChecklistRowGeometry g = FenceChecklistRowGeometry::compute(QRectF(option.rect), flagged, m_view->isLocked());
    const QPointF position = mouse->position();
    const QUuid id = index.data(FenceChecklistModel::TaskIDRole).toUuid();
    // The second click of a double click is a tap of its own.
    if (!g.deleteButton.isEmpty() && g.deleteButton.adjusted(-3, -3, 3, 3).contains(position)) {
        // The delete area, 3 pixels larger on every side, is tested before the plate that contains
        // it. A click in the rowGap strip below the plate does nothing.
        m_view->remove(id);
        return true;
    }
    // Toggling is not blocked by the lock, so a locked list can still be ticked off.
    if (g.background.contains(position)) {
        m_view->toggle(id);
        return true;
    }
    return false;
}

// ---- view

FenceChecklistListView::FenceChecklistListView(DesignEnvironment& environment, QWidget* parent)
    : QWidget(parent)
    , m_environment(environment)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    // Add row.
    auto* addRow = new QHBoxLayout();
    addRow->setContentsMargins(12, 0, 12, 0);
    addRow->setSpacing(6);
    m_addCapsule = new AddFieldCapsule(environment, this);
    m_addCapsule->setObjectName(QStringLiteral("addFieldCapsule"));
    auto* capsuleRow = new QHBoxLayout(m_addCapsule);
    capsuleRow->setContentsMargins(10, 6, 10, 6);
    capsuleRow->setSpacing(6);
    auto* plus = new GlassSymbolMark(QStringLiteral("plus.circle.fill"), 13, m_addCapsule);
    plus->setObjectName(QStringLiteral("addFieldSymbol"));
    capsuleRow->addWidget(plus, 0, Qt::AlignVCenter);
    m_addField = new QLineEdit(m_addCapsule);
    m_addField->setObjectName(QStringLiteral("addField"));
    m_addField->setPlaceholderText(QStringLiteral("添加新待办事项…"));
    m_addField->setAccessibleName(QStringLiteral("添加新待办事项…"));
    m_addField->setFrame(false);
    m_addField->setFont(designFont(12.5));
    capsuleRow->addWidget(m_addField, 1);
    addRow->addWidget(m_addCapsule, 1);
    m_addButton = new LiquidGlassPillButton(environment, QString(), QStringLiteral("plus"), m_tint, this);
    m_addButton->setObjectName(QStringLiteral("addTaskButton"));
    m_addButton->setProminent(true);
    m_addButton->setCompact(true);
    // The button and the field's Return key both go through submitNewTask.
    m_addButton->action = [this] { submitNewTask(); };
    addRow->addWidget(m_addButton, 0, Qt::AlignVCenter);
    column->addLayout(addRow);
    // textEdited fires only on user edits, not on clear(), so code that changes the text must call
    // refreshAddButton itself, as submitNewTask does.
    connect(m_addField, &QLineEdit::textEdited, this, &FenceChecklistListView::refreshAddButton);
    connect(m_addField, &QLineEdit::returnPressed, this, &FenceChecklistListView::submitNewTask);

    // Body.
    m_body = new QStackedWidget(this);
    m_body->setObjectName(QStringLiteral("body"));
    m_model = new FenceChecklistModel(this);
    auto* rows = new ChecklistRowsView(m_body);
    m_list = rows;
    m_list->setObjectName(QStringLiteral("taskList"));
    m_list->setModel(m_model);
    // The delegate reads this view's environment, lock, tint and transition state each time it
    // paints.
    m_delegate = new FenceChecklistDelegate(this);
    m_list->setItemDelegate(m_delegate);
    rows->onSpace = [this](const QModelIndex& index) {
        toggle(index.data(FenceChecklistModel::TaskIDRole).toUuid());
    };
    // The Delete key respects the lock here, and remove checks it again.
    rows->onDelete = [this](const QModelIndex& index) {
        if (!m_isLocked)
            remove(index.data(FenceChecklistModel::TaskIDRole).toUuid());
    };
    m_body->addWidget(m_list);

    m_emptyState = new QWidget(m_body);
    m_emptyState->setObjectName(QStringLiteral("emptyState"));
    auto* emptyColumn = new QVBoxLayout(m_emptyState);
    emptyColumn->setContentsMargins(0, 0, 0, 0);
    emptyColumn->setSpacing(6);
    // Expanding spacers above and below centre the symbol and the text vertically, with at least 8
    // pixels on each side.
    emptyColumn->addSpacerItem(new QSpacerItem(0, 8, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto* emptySymbol = new GlassSymbolMark(QStringLiteral("checklist.checked"), 24, m_emptyState);
    emptySymbol->setObjectName(QStringLiteral("emptySymbol"));
    emptyColumn->addWidget(emptySymbol, 0, Qt::AlignHCenter);
    auto* emptyText = new GlassTextLabel(m_emptyState);
    emptyText->setObjectName(QStringLiteral("emptyText"));
    emptyText->setFont(designFont(12.5, QFont::Medium));
    emptyText->setText(QStringLiteral("暂无待办任务"));
    emptyText->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyText, 0, Qt::AlignHCenter);
    emptyColumn->addSpacerItem(new QSpacerItem(0, 8, QSizePolicy::Minimum, QSizePolicy::Expanding));
    m_body->addWidget(m_emptyState);
    column->addWidget(m_body, 1);

    // Footer.
    auto* footerRow = new QHBoxLayout();
    footerRow->setContentsMargins(14, 0, 14, 8);
    m_footer = new GlassTextLabel(this);
    m_footer->setObjectName(QStringLiteral("footer"));
    m_footer->setFont(designFont(10.5, QFont::Medium));
    footerRow->addWidget(m_footer);
    footerRow->addStretch(1);
    column->addLayout(footerRow);

    m_addTransition = new GlassTransition(this);
    m_toggleTransition = new GlassTransition(this);
    // Each step of either transition repaints the rows, because the delegate reads progress only
    // while painting.
    connect(m_addTransition, &GlassTransition::progressChanged, m_list->viewport(), qOverload<>(&QWidget::update));
    connect(m_toggleTransition, &GlassTransition::progressChanged, m_list->viewport(), qOverload<>(&QWidget::update));
    connect(&m_environment, &DesignEnvironment::changed, this, &FenceChecklistListView::refresh);
    // Sets the footer, the colours and the page shown before the first display.
    refresh();
}

FenceChecklistListView::~FenceChecklistListView() = default;

const QList<FenceChecklistTask>& FenceChecklistListView::tasks() const
{
    return m_model->tasks();
}

void FenceChecklistListView::setTasks(const QList<FenceChecklistTask>& tasks)
{
    // An identical list changes nothing and skips the model reset and refresh.
    if (tasks == m_model->tasks())
        return;
    // While an add animation runs, each ID missing from the old rows is marked to fade in. This
    // must come before m_model->setTasks, since rowOf looks at the current rows. After the
    // transition stops, the next update clears the marks.
    if (m_addTransition->isRunning()) {
        for (const FenceChecklistTask& task : tasks) {
            if (m_model->rowOf(task.id) < 0)
                m_appearingTaskIDs.insert(task.id);
        }
    } else {
        m_appearingTaskIDs.clear();
    }
    m_model->setTasks(tasks);
    refresh();
}

void FenceChecklistListView::setTint(FenceTintPalette tint)
{
    if (m_tint == tint)
        return;
    m_tint = tint;
    refresh();
}

void FenceChecklistListView::setLocked(bool locked)
{
    if (m_isLocked == locked)
        return;
    m_isLocked = locked;
    // Row heights and button layout change with the lock.
    m_list->doItemsLayout();
    refresh();
}

QString FenceChecklistListView::footerText() const
{
    return m_footer->text();
}

FenceChecklistRowGeometry FenceChecklistListView::rowGeometry(int row) const
{
    // A row out of range gives the default, empty geometry. The rectangle is in viewport
    // coordinates, like the delegate's option.rect.
    const QModelIndex index = m_model->index(row);
    const FenceChecklistTask* task = m_model->task(row);
    if (!task)
        return {};
    return FenceChecklistRowGeometry::compute(QRectF(m_list->visualRect(index)), task->isFlagged, m_isLocked);
}

void FenceChecklistListView::refresh()
{
    const DesignEnvironment& environment = this->environment();
    const ColorScheme scheme = environment.colorScheme();
    const auto& tasks = m_model->tasks();
    // The footer shows done over total, for example "已完成 3 / 5" with three of five tasks
    // completed.
    const auto done = std::count_if(tasks.begin(), tasks.end(), [](const FenceChecklistTask& t) { return t.isCompleted; });
    m_footer->setText(QStringLiteral("已完成 ") + QString::number(done) + QStringLiteral(" / ")
                      + QString::number(tasks.size()));
    m_footer->setColor(GlassPalette::secondaryForeground(scheme));
    // With no tasks, the empty-state page replaces the list.
    m_body->setCurrentWidget(tasks.isEmpty() ? m_emptyState : static_cast<QWidget*>(m_list));
    // findChild returns the first match; the empty state and the capsule each hold one symbol
    // mark.
    if (auto* symbol = m_emptyState->findChild<GlassSymbolMark*>())
        symbol->setColor(GlassPalette::secondaryForeground(scheme));
    if (auto* text = m_emptyState->findChild<GlassTextLabel*>())
        text->setColor(GlassPalette::secondaryForeground(scheme));
    if (auto* plus = m_addCapsule->findChild<GlassSymbolMark*>())
        plus->setColor(swiftUIColor(m_tint));
    QPalette palette = m_addField->palette();
    // A transparent base lets the capsule's fill show through the field.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, GlassPalette::primaryForeground(scheme));
    palette.setColor(QPalette::PlaceholderText, GlassPalette::secondaryForeground(scheme));
    m_addField->setPalette(palette);
    m_addField->setEnabled(!m_isLocked);
    m_addButton->setTint(m_tint);
    refreshAddButton();
    m_addCapsule->update();
    m_list->viewport()->update();
}

void FenceChecklistListView::refreshAddButton()
{
    // Disabled while locked or while the text is empty or only white space.
    m_addButton->setDisabled(m_isLocked || m_addField->text().trimmed().isEmpty());
}

void FenceChecklistListView::submitNewTask()
{
    const QString trimmed = m_addField->text().trimmed();
    if (trimmed.isEmpty() || m_isLocked)
        return; // the field keeps its text, white space included
    // The transition starts before onAddTask, so a setTasks call made from inside it sees the
    // transition running and marks the new task to fade in.
    m_addTransition->run(GlassSpringPreset::adaptive(GlassSpringPreset::uiDefault(), m_environment));
    // If onAddTask destroys this view, the guard becomes null and nothing more is touched.
    QPointer<FenceChecklistListView> guard(this);
    if (onAddTask)
        onAddTask(trimmed);
    if (!guard)
        return;
    m_addField->clear();
    refreshAddButton();
}

void FenceChecklistListView::toggle(const QUuid& id)
{
    // Recorded before the transition and the callback, so the repaints either one causes animate
    // this row.
    m_toggledTaskID = id;
    m_toggleTransition->run(GlassSpringPreset::adaptive(GlassSpringPreset::quickPress(), m_environment));
    if (onToggleTask)
        onToggleTask(id);
}

void FenceChecklistListView::remove(const QUuid& id)
{
    // A locked list deletes nothing, whether by key, click or direct call.
    if (m_isLocked)
        return;
    if (onDeleteTask)
        onDeleteTask(id);
}

} // namespace mv
