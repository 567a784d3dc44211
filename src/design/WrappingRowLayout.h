#pragma once

#include <QLayout>
#include <QList>

namespace mv {

// A row of controls that goes on in a new row below where the next one would not fit whole:
// no control is squeezed below its size hint, so no title is cut while there is height to
// give. Items added as trailing stand at the right end of their row (the row's spacer) and
// come after the leading ones; leading items that grow sideways share the room a row leaves.
// An item wider than the whole width (a group that wraps in turn) gets the whole width. Each
// row is as tall as its tallest item, at the item's width; items are centred in it.
class WrappingRowLayout final : public QLayout {
public:
    WrappingRowLayout(int horizontalSpacing, int verticalSpacing, QWidget* parent = nullptr);
    ~WrappingRowLayout() override;

    // Leading items are added with addWidget or addItem.
    void addTrailingWidget(QWidget* widget);

    // QLayout
    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override { return int(m_items.size()); }
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

private:
    struct Entry {
        QLayoutItem* item;
        bool trailing;
    };

    // Places the items in `rect` when `apply`; the height used either way.
    int arrange(const QRect& rect, bool apply) const;

    int m_horizontalSpacing;
    int m_verticalSpacing;
    QList<Entry> m_items;
};

} // namespace mv
