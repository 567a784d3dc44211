#include "desktop/controlcenter/CompanionSpatialCanvas.h"

#include "desktop/controlcenter/CompanionFenceCard.h"

#include <QAbstractButton>
#include <QChildEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>

#include <algorithm>
#include <cmath>

namespace mv {

namespace {

// Text fields keep their own pointer use: selecting text is no drag.
bool takesTextSelection(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w))
            return true;
        if (qobject_cast<CompanionFenceCard*>(w))
            return false;
    }
    return false;
}

} // namespace

CompanionSpatialCanvas::CompanionSpatialCanvas(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("companionSpatialCanvas"));
    setAutoFillBackground(false);
    resize(minimumSize.toSize());
}

QRectF CompanionSpatialCanvas::cardRect(const FenceModel& fence)
{
    const FenceFrameRect& frame = fence.canvasFrame;
    const double width = std::max(frame.width, minimumCardWidth);
    const double height = fence.isCollapsed ? rolledUpHeight : std::max(frame.height, minimumCardHeight);
    return QRectF(frame.x, frame.y, width, height);
}

void CompanionSpatialCanvas::placeCards(const QList<FenceModel>& fences, const QHash<QUuid, CompanionFenceCard*>& cards)
{
    QList<Placed> placed;
    for (const FenceModel& fence : fences) {
        CompanionFenceCard* card = cards.value(fence.id);
        if (!card)
            continue;
        if (card->parentWidget() != this) {
            card->setParent(this);
            watch(card);
        }
        card->raise();
        placed.append({fence.id, cardRect(fence), card});
    }
    m_placed = std::move(placed);
    // A drag whose fence has gone ends with it; its release finds nothing to write.
    for (auto it = m_dragOffsets.begin(); it != m_dragOffsets.end();) {
        const bool shown = std::any_of(m_placed.cbegin(), m_placed.cend(), [&](const Placed& p) { return p.id == it.key(); });
        it = shown ? std::next(it) : m_dragOffsets.erase(it);
    }
    if (m_isDragging && !m_dragOffsets.contains(m_pressedFence))
        m_isDragging = false;
    layoutPlaced();
}

void CompanionSpatialCanvas::layoutPlaced()
{
    double right = minimumSize.width();
    double bottom = minimumSize.height();
    for (const Placed& p : std::as_const(m_placed)) {
        // A card the grid holds now is not placed here.
        if (!p.card || p.card->parentWidget() != this)
            continue;
        const QRectF rect = p.rect.translated(m_dragOffsets.value(p.id));
        p.card->setGeometry(rect.toAlignedRect());
        p.card->show();
        right = std::max(right, rect.right() + margin);
        bottom = std::max(bottom, rect.bottom() + margin);
    }
    const QSize size(int(std::ceil(right)), int(std::ceil(bottom)));
    if (this->size() != size)
        resize(size);
}

void CompanionSpatialCanvas::watch(QWidget* widget)
{
    widget->installEventFilter(this);
    for (QObject* child : widget->children()) {
        if (child->isWidgetType())
            watch(static_cast<QWidget*>(child));
    }
}

void CompanionSpatialCanvas::unwatch(QWidget* widget)
{
    widget->removeEventFilter(this);
    for (QObject* child : widget->children()) {
        if (child->isWidgetType())
            unwatch(static_cast<QWidget*>(child));
    }
}

CompanionFenceCard* CompanionSpatialCanvas::cardOf(QWidget* widget, QPointF* offset) const
{
    // Walks up to the canvas itself: a widget that is not (or no longer) inside it has no card
    // here, and nothing of it is mapped.
    CompanionFenceCard* card = nullptr;
    QPointF position;
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (w == this) {
            if (card && offset)
                *offset = position;
            return card;
        }
        if (!card)
            card = qobject_cast<CompanionFenceCard*>(w);
        position += QPointF(w->pos());
    }
    return nullptr;
}

void CompanionSpatialCanvas::cardLeft(QWidget* widget)
{
    unwatch(widget);
    // A drag of a card the grid took ends here, without a drop.
    if (auto* card = qobject_cast<CompanionFenceCard*>(widget); card && card->fenceID() == m_pressedFence) {
        m_dragOffsets.remove(m_pressedFence);
        m_pressedFence = QUuid();
        m_isDragging = false;
    }
}

bool CompanionSpatialCanvas::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::ChildAdded:
    case QEvent::ChildPolished: {
        // Widgets made later inside a card (tab capsules, a note's editor) are dragged by as
        // well, or keep their own pointer use. A widget's children made while it is built
        // are seen when they are polished.
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType() && cardOf(widget))
            watch(static_cast<QWidget*>(child));
        return false;
    }
    case QEvent::ParentChange:
        // A card taken by the grid, or a widget taken out of a card: the canvas lets it go.
        if (!cardOf(widget))
            cardLeft(widget);
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        return handleMouse(widget, static_cast<QMouseEvent*>(event));
    default:
        return false;
    }
}

bool CompanionSpatialCanvas::handleMouse(QWidget* widget, QMouseEvent* mouse)
{
    QPointF offset;
    CompanionFenceCard* card = cardOf(widget, &offset);
    if (!card)
        return false;
    // Positions in canvas points through the parent chain: right also where the canvas is
    // drawn scaled.
    const QPointF point = offset + mouse->position();
    switch (mouse->type()) {
    case QEvent::MouseButtonPress: {
        if (mouse->button() != Qt::LeftButton)
            return false;
        if (takesTextSelection(widget)) {
            // A press a text field takes, even one handed on to it, selects; it drags nothing.
            m_pressedFence = QUuid();
            m_isDragging = false;
            return false;
        }
        // The press comes up from the widget under the pointer to the card; the first to see
        // it has its exact position.
        const bool seen = m_pressedFence == card->fenceID() && m_pressTime == mouse->timestamp();
        if (!seen) {
            m_pressedFence = card->fenceID();
            m_pressPoint = point;
            m_pressTime = mouse->timestamp();
            m_isDragging = false;
        }
        if (widget != card)
            return false;
        // No widget of the card took the press, which came up to the card: the card takes it.
        // Where the canvas is drawn through a graphics proxy, only a taken press gives the
        // pointer to the card, so that the moves of the drag reach it with the button held.
        mouse->accept();
        return true;
    }
    case QEvent::MouseMove: {
        if (m_pressedFence.isNull() || !(mouse->buttons() & Qt::LeftButton))
            return false;
        const QPointF translation = point - m_pressPoint;
        if (!m_isDragging) {
            if (std::hypot(translation.x(), translation.y()) < dragThreshold)
                return false;
            m_isDragging = true;
            // What was pressed is dragged now, not clicked.
            if (auto* button = qobject_cast<QAbstractButton*>(widget))
                button->setDown(false);
        }
        m_dragOffsets.insert(m_pressedFence, translation);
        layoutPlaced();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (mouse->button() != Qt::LeftButton || m_pressedFence.isNull())
            return false;
        const QUuid fence = m_pressedFence;
        const bool dragged = m_isDragging;
        m_pressedFence = QUuid();
        m_isDragging = false;
        if (!dragged)
            return false;
        const QPointF translation = point - m_pressPoint;
        // The store's new frame places the card from now on, without the offset.
        const bool known = m_dragOffsets.remove(fence);
        if (onDrop && known)
            onDrop(fence, translation);
        layoutPlaced();
        return true;
    }
    default:
        return false;
    }
}

} // namespace mv
