#pragma once

#include <QWidget>

namespace mv {

class PortalBrowser;

// What a fence panel hosts: the content of one fence, which follows the store by itself. The
// panel manager tells it only whether a rolled-up fence is shown unrolled under the pointer,
// asks its portal browsing for the entry that Space previews, and rolls the fence up or down
// when it asks.
class FencePanelContent : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

    virtual void setHoverUnrolled(bool unrolled) = 0;
    // The browsing of the fence's portal tab; none for content that browses no folder.
    virtual PortalBrowser* portalBrowser() const { return nullptr; }

Q_SIGNALS:
    // The user asked to roll the fence up, or down again: the panel manager decides how, as it
    // knows whether the pointer is over the fence.
    void collapseToggleRequested();
};

} // namespace mv
