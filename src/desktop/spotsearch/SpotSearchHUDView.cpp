/*
 * Builds the SpotSearch panel content: a search bar (symbol, field, clear button, workspace
 * badge), a stacked body showing either the hit list or an empty-state message, and a footer of
 * key hints with a result count. Each user edit of the field goes through applyQuery to refresh,
 * which asks the store's spotSearch for hits, fills the model and re-tints the glass and rows from
 * the active workspace. Store signals only schedule one queued refresh per turn of the loop. The
 * selected index is held here and handed to the delegate for drawing. Keys reach handleKey through
 * the field's event filter or the view itself, and a chosen hit leaves through the
 * onActivateResult callback.
 */
#include "desktop/spotsearch/SpotSearchHUDView.h"

#include "core/store/MorvanteelStore.h"
#include "design/DesignFonts.h"
#include "design/GlassTextLabel.h"
#include "design/LiquidGlassTokens.h"
#include "design/SymbolIcons.h"
#include "desktop/commands/DesktopCommands.h"
#include "desktop/spotsearch/SpotSearchResultDelegate.h"
#include "desktop/spotsearch/SpotSearchResultsModel.h"

#include <QAbstractButton>
#include <QEasingCurve>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace mv {

namespace {

// The radius and glass opacity feed liquidGlassSurface in refresh; the footer size is shared by
// every hint symbol, hint text and the count label.
constexpr double surfaceCornerRadius = 24;
constexpr double surfaceGlassOpacity = 0.85;
constexpr qreal footerFontSize = 10.5;
// Unlike a fence, the panel floats over ordinary windows, whose text and colours would show
// through the glass: a near-solid wash under it keeps its rows readable over any of them.
constexpr double surfaceWashOpacity = 0.96;

// The system's ease-out pacing.
QEasingCurve easeOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // Starting at (0, 0) with control points (0, 0) and (0.58, 1) to the end (1, 1), progress
    // rises fast and flattens into the target.
    curve.addCubicBezierSegment(QPointF(0.0, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    return curve;
}

// A symbol that acts as a plain button: no background, never takes the focus from the field.
class SymbolPlainButton final : public QAbstractButton {
public:
    SymbolPlainButton(const QString& symbolName, qreal fontSize, QWidget* parent)
        : QAbstractButton(parent)
        , m_symbolName(symbolName)
        , m_side(SymbolIcons::sideForFontSize(fontSize))
    {
        // A click on the symbol must leave the keyboard focus in the search field, so typing
        // continues after clearing.
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    void setColor(const QColor& color)
    {
        if (m_color == color)
            return;
        m_color = color;
        update();
    }

    // The side follows the font size and may be fractional; rounding up keeps the symbol whole,
    // e.g. a side of 14.3 gives a 15 by 15 hint.
    QSize sizeHint() const override { return QSize(int(std::ceil(m_side)), int(std::ceil(m_side))); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // While pressed the colour is drawn darker by a factor of 1.3, the only pressed feedback
        // this button has.
        SymbolIcons::paint(painter, QRectF(rect()), m_symbolName, m_side, isDown() ? m_color.darker(130) : m_color);
    }

private:
    QString m_symbolName;
    qreal m_side;
    QColor m_color = Qt::gray;
};

// A hairline across the panel, in the separator colour at `opacity`.
class DividerLine final : public QWidget {
public:
    DividerLine(DesignEnvironment& environment, double opacity, QWidget* parent)
        : QWidget(parent)
        , m_environment(environment)
        , m_opacity(opacity)
    {
        // One pixel high and stretched across, so the layout gives it the panel's full width.
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The line lets clicks pass to whatever lies beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const ColorScheme scheme = m_environment.colorScheme();
        // The separator colour is the primary colour at a tenth.
        painter.fillRect(rect(), withOpacity(GlassPalette::primary(scheme), 0.1 * m_opacity));
    }

private:
    DesignEnvironment& m_environment;
    double m_opacity;
};

// The list of hits: no focus of its own (the keys belong to the field), no selection of its
// own (the highlight is the view's), transparent over the glass, inset like the stack it stands
// for: 12 left and right, 10 top and bottom.
class ResultsListView final : public QListView {
public:
    explicit ResultsListView(QWidget* parent)
        : QListView(parent)
    {
        setViewportMargins(12, 10, 12, 10);
        setFrameShape(QFrame::NoFrame);
        setFocusPolicy(Qt::NoFocus);
        setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setSelectionMode(QAbstractItemView::NoSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Every row is taken to be as tall as the first, so the list measures one row instead of
        // all of them.
        setUniformItemSizes(true);
        // Items are laid out again whenever the list is resized.
        setResizeMode(QListView::Adjust);
        // The list receives pointer moves with no button held, so rows can react to hover.
        setMouseTracking(true);
        setAutoFillBackground(false);
        viewport()->setAutoFillBackground(false);
    }
};

} // namespace

// ---- field

SpotSearchField::SpotSearchField(QWidget* parent)
    : QLineEdit(parent)
{
}

void SpotSearchField::inputMethodEvent(QInputMethodEvent* event)
{
    QLineEdit::inputMethodEvent(event);
    // The base class handles the event first; a non-empty preedit, such as unconverted pinyin,
    // marks composition as running, and a commit with empty preedit ends it.
    m_isComposing = !event->preeditString().isEmpty();
}

void SpotSearchField::replaceText(const QString& text)
{
    // Nothing to do when the text already matches and no composition could leave pending input
    // behind.
    if (this->text() == text && !m_isComposing)
        return;
    if (m_isComposing) {
        // Resetting the input method drops the pending preedit, so it cannot be committed into the
        // text set below.
        QGuiApplication::inputMethod()->reset();
        m_isComposing = false;
    }
    // setText does not emit textEdited, so callers must apply the query themselves, as clearQuery
    // and reset do.
    setText(text);
}

// ---- view

SpotSearchHUDView::SpotSearchHUDView(MorvanteelStore& store, DesktopCommands& commands,
                                     DesignEnvironment& environment, QWidget* parent)
    : LiquidGlassSurfaceFrame(environment, parent)
    , m_store(store)
    , m_commands(commands)
{
    setFixedSize(fixedWidth, fixedHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Search bar.
    auto* bar = new QHBoxLayout();
    bar->setContentsMargins(16, 14, 16, 14);
    bar->setSpacing(10);
    m_searchSymbol = new GlassSymbolMark(QStringLiteral("magnifyingglass"), 17, this);
    m_searchSymbol->setObjectName(QStringLiteral("searchSymbol"));
    bar->addWidget(m_searchSymbol, 0, Qt::AlignVCenter);
    m_field = new SpotSearchField(this);
    m_field->setObjectName(QStringLiteral("searchField"));
    m_field->setPlaceholderText(QStringLiteral("SpotSearch：搜索围栏、传送门文件、待办、便签或命令…"));
    m_field->setAccessibleName(m_field->placeholderText());
    m_field->setFrame(false);
    m_field->setFont(designFont(16, QFont::Medium));
    // Lets eventFilter see the field's key presses before the field acts on them.
    m_field->installEventFilter(this);
    bar->addWidget(m_field, 1);
    auto* clear = new SymbolPlainButton(QStringLiteral("xmark.circle.fill"), 14, this);
    m_clearButton = clear;
    m_clearButton->setObjectName(QStringLiteral("clearButton"));
    m_clearButton->setAccessibleName(QStringLiteral("清除"));
    // Hidden until refresh finds a non-empty query.
    m_clearButton->hide();
    bar->addWidget(m_clearButton, 0, Qt::AlignVCenter);
    m_workspaceBadge = new LiquidGlassBadge(environment, QString(), FenceTintPalette::cerulean, std::nullopt, this);
    m_workspaceBadge->setObjectName(QStringLiteral("workspaceBadge"));
    // Hidden until refresh finds an active workspace.
    m_workspaceBadge->hide();
    bar->addWidget(m_workspaceBadge, 0, Qt::AlignVCenter);
    column->addLayout(bar);
    // textEdited fires only for user edits, so replaceText never loops back into applyQuery.
    connect(m_field, &QLineEdit::textEdited, this, &SpotSearchHUDView::applyQuery);
    // Return in the field acts only through this signal; handleKey refuses Return while the field
    // has focus so it is not acted on twice.
    connect(m_field, &QLineEdit::returnPressed, this, &SpotSearchHUDView::activateSelection);
    connect(m_clearButton, &QAbstractButton::clicked, this, &SpotSearchHUDView::clearQuery);

    // The separator alpha becomes 0.1 × 0.25, so this line is the primary colour at 2.5 percent.
    column->addWidget(new DividerLine(environment, 0.25, this));

    // Hits, or the empty state.
    m_body = new QStackedWidget(this);
    m_body->setObjectName(QStringLiteral("body"));
    m_model = new SpotSearchResultsModel(this);
    m_list = new ResultsListView(m_body);
    m_list->setObjectName(QStringLiteral("resultList"));
    m_list->setModel(m_model);
    m_delegate = new SpotSearchResultDelegate(environment, this);
    // Clicks on a row and on its preview button come back from the delegate by row number.
    m_delegate->onActivateRow = [this](int row) { activateRow(row); };
    m_delegate->onPreviewRow = [this](int row) { previewRow(row); };
    m_list->setItemDelegate(m_delegate);
    m_body->addWidget(m_list);

    m_emptyState = new QWidget(m_body);
    m_emptyState->setObjectName(QStringLiteral("emptyState"));
    auto* emptyColumn = new QVBoxLayout(m_emptyState);
    emptyColumn->setContentsMargins(16, 0, 16, 0);
    emptyColumn->setSpacing(8);
    emptyColumn->addStretch(1);
    m_emptySymbol = new GlassSymbolMark(QStringLiteral("sparkles.rectangle.stack"), 30, m_emptyState);
    m_emptySymbol->setObjectName(QStringLiteral("emptySymbol"));
    emptyColumn->addWidget(m_emptySymbol, 0, Qt::AlignHCenter);
    m_emptyText = new GlassTextLabel(m_emptyState);
    m_emptyText->setObjectName(QStringLiteral("emptyText"));
    m_emptyText->setFont(designFont(13.5, QFont::Medium));
    m_emptyText->setAlignment(Qt::AlignCenter);
    // A long query wraps rather than hiding the end of the sentence.
    m_emptyText->setMaximumLines(2);
    // Reserves two line heights so a wrapped query does not push the layout, e.g. a 18.3 pixel
    // line reserves ceil(36.6) = 37 pixels.
    m_emptyText->setMinimumHeight(int(std::ceil(2 * QFontMetricsF(m_emptyText->textFont()).height())));
    emptyColumn->addWidget(m_emptyText);
    emptyColumn->addStretch(1);
    m_body->addWidget(m_emptyState);
    column->addWidget(m_body, 1);

    // Slightly fainter than the top line: 0.1 × 0.2 gives 2 percent of the primary colour.
    column->addWidget(new DividerLine(environment, 0.2, this));

    // Footer.
    auto* footer = new QHBoxLayout();
    footer->setContentsMargins(16, 9, 16, 9);
    footer->setSpacing(14);
    const struct {
        const char* symbol;
        QString text;
    } hints[] = {
        {"arrow.up.arrow.down", QStringLiteral("↑↓ 选择")},
        {"return", QStringLiteral("↵ 定位 / 打开 / 切换待办")},
        {"escape", QStringLiteral("⎋ 关闭")},
    };
    for (const auto& hint : hints) {
        auto* label = new QHBoxLayout();
        label->setSpacing(4);
        auto* symbol = new GlassSymbolMark(QString::fromLatin1(hint.symbol), footerFontSize, this);
        auto* text = new GlassTextLabel(this);
        text->setFont(designFont(footerFontSize, QFont::Medium));
        text->setText(hint.text);
        label->addWidget(symbol, 0, Qt::AlignVCenter);
        label->addWidget(text, 0, Qt::AlignVCenter);
        footer->addLayout(label);
        m_footerSymbols.append(symbol);
        // Kept so refreshColors can recolour every hint when the colour scheme changes.
        m_footerTexts.append(text);
    }
    footer->addStretch(1);
    m_footerCount = new GlassTextLabel(this);
    m_footerCount->setObjectName(QStringLiteral("footerCount"));
    m_footerCount->setFont(designFont(footerFontSize, QFont::Medium));
    m_footerCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    footer->addWidget(m_footerCount);
    // The count shares the hint texts' list, so it is recoloured with them.
    m_footerTexts.append(m_footerCount);
    column->addLayout(footer);

    // What the search and the tint are made of.
    connect(&m_store, &MorvanteelStore::fencesChanged, this, &SpotSearchHUDView::scheduleRefresh);
    connect(&m_store, &MorvanteelStore::workspacesChanged, this, &SpotSearchHUDView::scheduleRefresh);
    connect(&m_store, &MorvanteelStore::activeWorkspaceIDChanged, this, &SpotSearchHUDView::scheduleRefresh);
    // Portal folders still being read at start-up are searched once they are.
    connect(&m_store, &MorvanteelStore::portalListingsWarmed, this, &SpotSearchHUDView::scheduleRefresh);
    // A design change only recolours; the hits themselves are not searched again.
    connect(&environment, &DesignEnvironment::changed, this, &SpotSearchHUDView::refreshColors);
    // Fills the view at once with the hits for the empty query.
    refresh();
}

SpotSearchHUDView::~SpotSearchHUDView() = default;

const QList<SpotSearchResult>& SpotSearchHUDView::results() const
{
    return m_model->results();
}

QString SpotSearchHUDView::emptyStateText(const QString& query)
{
    return QStringLiteral("未找到与“") + query + QStringLiteral("”相关的围栏项目");
}

QString SpotSearchHUDView::footerCountText(qsizetype count)
{
    return QStringLiteral("共 ") + QString::number(count) + QStringLiteral(" 条结果");
}

// Reads back the label, so it reflects the last refresh rather than the current query.
QString SpotSearchHUDView::emptyStateText() const
{
    return m_emptyText->text();
}

QString SpotSearchHUDView::footerCountText() const
{
    return m_footerCount->text();
}

void SpotSearchHUDView::reset()
{
    // Any running scroll is stopped before the scroll position is set directly below.
    if (QPropertyAnimation* running = m_scrollAnimation)
        running->stop();
    m_field->replaceText(QString());
    m_query.clear();
    // The selection goes back to the first hit and the list jumps there without animation.
    m_selectedIndex = 0;
    refresh();
    scrollToSelected(false);
    // After the view is installed and its window shown.
    const QPointer<SpotSearchField> field(m_field);
    // The focus call is queued and guarded by a QPointer, so it runs after the caller has shown
    // the window and does nothing if the field is gone.
    QMetaObject::invokeMethod(
        this,
        [field] {
            if (field)
                field->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}

void SpotSearchHUDView::paintEvent(QPaintEvent* event)
{
    const DesignEnvironment& design = environment();
    // With reduced transparency the wash is skipped and only the base class paints.
    if (!design.reduceTransparency()) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Setting the fallback fill to full opacity first makes the wash's alpha exactly 0.96, not
        // 0.96 times the fill's own alpha.
        const QColor base = withOpacity(modifier().fallbackFillColor(design.colorScheme()), 1.0);
        painter.fillPath(modifier().shape.path(QRectF(rect())), withOpacity(base, surfaceWashOpacity));
    }
    LiquidGlassSurfaceFrame::paintEvent(event);
}

void SpotSearchHUDView::refresh()
{
    m_model->setResults(m_store.spotSearch(m_query));
    const qsizetype count = m_model->results().size();
    // The static_cast gives both branches one type; zero hits show the empty state, anything else
    // the list.
    m_body->setCurrentWidget(count == 0 ? m_emptyState : static_cast<QWidget*>(m_list));
    // The empty text is kept current even while the list is showing, so it is right whenever the
    // body switches.
    m_emptyText->setText(emptyStateText(m_query));
    m_footerCount->setText(footerCountText(count));
    m_clearButton->setVisible(!m_query.isEmpty());

    const std::optional<WorkspaceProfile> workspace = m_store.activeWorkspace();
    // Without an active workspace the surface uses the crystal tint while the rows use cerulean.
    LiquidGlassSurfaceModifier surface = liquidGlassSurface(
        workspace ? workspace->accentTint : FenceTintPalette::crystal, surfaceCornerRadius, surfaceGlassOpacity,
        /*interactive*/ true, /*isCapsule*/ false, /*isHighlighted*/ false);
    // setModifier is called only when the surface actually differs from the current one.
    if (!(surface == modifier()))
        setModifier(surface);
    m_rowTint = workspace ? workspace->accentTint : FenceTintPalette::cerulean;
    // The badge keeps its last contents when there is no workspace; it is only hidden.
    if (workspace) {
        m_workspaceBadge->setText(workspace->name);
        m_workspaceBadge->setTint(workspace->accentTint);
        m_workspaceBadge->setSystemImage(workspace->symbolName);
    }
    m_workspaceBadge->setVisible(workspace.has_value());
    m_delegate->setTint(m_rowTint);
    m_delegate->setSelectedRow(m_selectedIndex);
    refreshColors();
    // Repaints the rows so the delegate's new tint and selected row show.
    m_list->viewport()->update();
}

void SpotSearchHUDView::refreshColors()
{
    const ColorScheme scheme = environment().colorScheme();
    const QColor secondary = GlassPalette::secondaryForeground(scheme);
    // The magnifying glass takes the same tint as the rows.
    m_searchSymbol->setColor(swiftUIColor(m_rowTint));
    QPalette palette = m_field->palette();
    // A transparent base lets the glass show through the field.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, GlassPalette::primaryForeground(scheme));
    palette.setColor(QPalette::PlaceholderText, secondary);
    // Setting a palette that is unchanged would only cause needless change events.
    if (palette != m_field->palette())
        m_field->setPalette(palette);
    // The clear button is held as a plain button; it is always the SymbolPlainButton made in the
    // constructor.
    static_cast<SymbolPlainButton*>(m_clearButton)->setColor(secondary);
    m_emptySymbol->setColor(secondary);
    m_emptyText->setColor(secondary);
    for (GlassSymbolMark* symbol : std::as_const(m_footerSymbols))
        symbol->setColor(secondary);
    for (GlassTextLabel* text : std::as_const(m_footerTexts))
        text->setColor(secondary);
}

void SpotSearchHUDView::scheduleRefresh()
{
    // Several store signals in one turn of the loop lead to a single refresh.
    if (m_refreshScheduled)
        return;
    m_refreshScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_refreshScheduled = false;
            // A hidden view is searched afresh when it is shown again.
            if (isVisible())
                refresh();
        },
        Qt::QueuedConnection);
}

void SpotSearchHUDView::applyQuery(const QString& query)
{
    m_query = query;
    // A new query always starts at the first hit.
    m_selectedIndex = 0;
    refresh();
    scrollToSelected(false);
}

void SpotSearchHUDView::clearQuery()
{
    m_field->replaceText(QString());
    // Needed explicitly because replaceText emits no textEdited.
    applyQuery(QString());
}

void SpotSearchHUDView::setSelectedIndex(int index)
{
    // Reselecting the same row neither repaints nor scrolls.
    if (index == m_selectedIndex)
        return;
    m_selectedIndex = index;
    m_delegate->setSelectedRow(index);
    m_list->viewport()->update();
    scrollToSelected(true);
}

bool SpotSearchHUDView::moveSelectionDown()
{
    const int count = int(m_model->results().size());
    if (count == 0)
        return false;
    // The index stops at the last hit; e.g. with 5 hits and index 4 it stays 4, yet the key still
    // counts as handled.
    setSelectedIndex(std::min(m_selectedIndex + 1, count - 1));
    return true;
}

bool SpotSearchHUDView::moveSelectionUp()
{
    if (m_model->results().isEmpty())
        return false;
    // Stops at 0; an empty list leaves the key unhandled.
    setSelectedIndex(std::max(m_selectedIndex - 1, 0));
    return true;
}

bool SpotSearchHUDView::activateSelection()
{
    const SpotSearchResult* hit = m_model->result(m_selectedIndex);
    // Without a hit at the index, Return goes unhandled and the caller may pass it on.
    if (!hit)
        return false;
    // Copies: acting may search again, and the callback may replace itself.
    const SpotSearchResult chosen = *hit;
    const auto activate = onActivateResult;
    if (activate)
        activate(chosen);
    return true;
}

// The list's own mouse handler is still running: the act comes on the next turn of the loop.
void SpotSearchHUDView::activateRow(int row)
{
    const SpotSearchResult* hit = m_model->result(row);
    if (!hit)
        return;
    // The clicked row becomes the selection at once, so it shows highlighted before the queued
    // act.
    setSelectedIndex(row);
    // A copy is captured because the model may change before the queued call runs.
    const SpotSearchResult chosen = *hit;
    QMetaObject::invokeMethod(
        this,
        [this, chosen] {
            const auto activate = onActivateResult;
            if (activate)
                activate(chosen);
        },
        Qt::QueuedConnection);
}

void SpotSearchHUDView::previewRow(int row)
{
    const SpotSearchResult* hit = m_model->result(row);
    // Rows that cannot be previewed ignore the button.
    if (!hit || !SpotSearchResultsModel::isPreviewable(*hit))
        return;
    // URL and title are copied out for the queued call, since the model row may be replaced before
    // it runs.
    const QUrl url = *hit->targetURL;
    const QString title = hit->title;
    QMetaObject::invokeMethod(
        this, [&commands = m_commands, url, title] { commands.presentPreview(url, title); }, Qt::QueuedConnection);
}

void SpotSearchHUDView::scrollToSelected(bool animated)
{
    if (QPropertyAnimation* running = m_scrollAnimation)
        running->stop();
    const QModelIndex index = m_model->index(m_selectedIndex);
    if (!index.isValid())
        return;
    QScrollBar* bar = m_list->verticalScrollBar();
    const QRect row = m_list->visualRect(index);
    // Aims to centre the row: e.g. scroll value 100, row centre at y 300, viewport 200 high gives
    // 100 + 300 − 100 = 300, then clamped to the bar's range.
    const int target = std::clamp(bar->value() + row.center().y() - m_list->viewport()->height() / 2,
                                  bar->minimum(), bar->maximum());
    // Already there: no scroll and no animation.
    if (target == bar->value())
        return;
    // Jumps straight to the target when no animation is asked for, the view is hidden, or motion
    // is reduced.
    if (!animated || !isVisible() || environment().reduceMotion()) {
        bar->setValue(target);
        return;
    }
    // Animates the scroll bar's value from wherever it is now; the animation deletes itself when
    // it finishes or is stopped.
    auto* animation = new QPropertyAnimation(bar, QByteArrayLiteral("value"), this);
    animation->setDuration(scrollAnimationMs);
    animation->setEasingCurve(easeOut());
    animation->setEndValue(target);
    m_scrollAnimation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

QRect SpotSearchHUDView::rowRect(int row) const
{
    // In the list viewport's coordinates; a row out of range gives an empty rect.
    return m_list->visualRect(m_model->index(row));
}

QRect SpotSearchHUDView::previewButtonRect(int row) const
{
    const QModelIndex index = m_model->index(row);
    if (!index.isValid())
        return {};
    // The button's place follows from the row's rect, its category label and whether it is
    // previewable.
    const SpotSearchRowGeometry g = SpotSearchRowGeometry::compute(
        QRectF(m_list->visualRect(index)), index.data(SpotSearchResultsModel::CategoryLabelRole).toString(),
        index.data(SpotSearchResultsModel::PreviewableRole).toBool());
    return g.previewButton.toAlignedRect();
}

bool SpotSearchHUDView::handleKey(QKeyEvent* event, bool fromField)
{
    // Any Ctrl, Alt or Meta combination is left to others; Shift alone does not block the keys
    // below.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (event->key()) {
    case Qt::Key_Down:
        return moveSelectionDown();
    case Qt::Key_Up:
        return moveSelectionUp();
    // Escape is always consumed, even when nobody listens to onDismiss.
    case Qt::Key_Escape: {
        const auto dismiss = onDismiss;
        if (dismiss)
            dismiss();
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // In the field Return arrives as its returnPressed; a Return the field passes on after
        // that must not act a second time.
        return fromField || m_field->hasFocus() ? false : activateSelection();
    default:
        return false;
    }
}

// The field would take Up and Down (and, on some platforms, move its cursor with them) before
// the view saw them.
bool SpotSearchHUDView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Return and Enter go on to the field so its returnPressed fires; other keys the view
        // handles stop here.
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter && handleKey(key, true)) {
            key->accept();
            return true;
        }
    }
    return LiquidGlassSurfaceFrame::eventFilter(watched, event);
}

void SpotSearchHUDView::keyPressEvent(QKeyEvent* event)
{
    // Keys that reach the view itself, not through the field, are handled the same way, with
    // fromField false.
    if (handleKey(event, false)) {
        event->accept();
        return;
    }
    LiquidGlassSurfaceFrame::keyPressEvent(event);
}

} // namespace mv
