#pragma once

#include "core/models/FenceModels.h"
#include "core/store/FileMoveOutcome.h"

#include <QList>
#include <QObject>
#include <QUrl>
#include <QUuid>

#include <optional>

class QDragEnterEvent;
class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;
class QEvent;
class QMimeData;

namespace mv {

class MorvanteelStore;
class PortalBrowser;

// Files dragged onto a fence: moved into the folder its portal tab shows (or into the folder
// tile under the pointer), or added to its curated tab as quick-launch items. Notes and
// checklist tabs take nothing, nor does a drag that carries no local file.
//
// It decides at enter and at every move, so that only a drag it will take highlights the fence,
// and it tells the drag source Move only when files really moved: a source told Move may treat
// its files as gone. The fence content hands it to the views it makes, which give it their drag
// events (takeDropsOf(), or forward() where a view adds the folder tile under the pointer) and
// need to know nothing else of the fence around them. It holds the
// drop highlight; the fence content shows it.
class FenceDropHandling final : public QObject {
    Q_OBJECT
public:
    // What a drop does now.
    enum class Route {
        refused,         // nothing to take: no local file, no active tab, notes or checklist
        intoShownFolder, // the portal tab's folder shown (the store refuses an unbound tab)
        intoFolder,      // an explicit folder: the folder tile under the pointer
        addToCurated,    // items of the curated tab
    };

    FenceDropHandling(MorvanteelStore& store, PortalBrowser& browser, QObject* parent = nullptr);
    ~FenceDropHandling() override;

    // QObject: the drag events of the widgets whose drops it takes.
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Hands a drag event to `handling`; without one (a view outside a fence) it is refused.
    // `folderTile` is the folder entry under the pointer, if any.
    static void forward(FenceDropHandling* handling, QEvent* event,
                        const std::optional<QUrl>& folderTile = std::nullopt);

    // Takes every drag event of `widget` (which accepts drops) as forward() would, before the
    // widget sees it.
    void takeDropsOf(QWidget& widget);

    // The local file URLs the drag carries, in order; others are left out.
    static QList<QUrl> localFileURLs(const QMimeData* mime);
    // The quick-launch item a dropped file makes: named after the file, its folder below; an
    // app by its extension (any case), else a folder when a folder is there, else a file.
    static FenceItem droppedItem(const QUrl& url, const QUuid& id);

    Route route(const QList<QUrl>& urls, const std::optional<QUrl>& folderTile) const;

    void dragEnter(QDragEnterEvent* event, const std::optional<QUrl>& folderTile);
    void dragMove(QDragMoveEvent* event, const std::optional<QUrl>& folderTile);
    void dragLeave(QDragLeaveEvent* event);
    void drop(QDropEvent* event, const std::optional<QUrl>& folderTile);

    // The drop itself, whatever delivered it. The answer for the drag source: Move when files
    // moved, Link or Copy (of `possible`) when items were added, Ignore when nothing was done.
    Qt::DropAction handleDroppedFiles(const QList<QUrl>& urls, const std::optional<QUrl>& folderTile,
                                      Qt::DropActions possible = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
    // A move into `directory` through the store; the listing is shown anew at once when
    // anything moved.
    FileMoveOutcome moveFiles(const QList<QUrl>& urls, const QUrl& toExplicitDirectory);

    // Whether a drag that will be taken hovers the fence: the fence is highlighted.
    bool isDropTargeted() const { return m_isDropTargeted; }
    void setDropTargeted(bool targeted);

Q_SIGNALS:
    // A drag that will be taken came over the fence, or has left it.
    void dropTargetedChanged(bool targeted);

private:
    // The action a drag would be answered with now; Ignore when it is refused.
    Qt::DropAction proposedAction(const QMimeData* mime, Qt::DropActions possible,
                                  const std::optional<QUrl>& folderTile) const;
    // Accepts or refuses an enter or a move, and highlights accordingly.
    void answer(QDragMoveEvent* event, const std::optional<QUrl>& folderTile);
    // Shows the listing anew when the store's move moved anything, the part of a batch that
    // stopped too, before any folder event does.
    FileMoveOutcome relisted(FileMoveOutcome outcome);
    static Qt::DropAction answerFor(const FileMoveOutcome& outcome);

    MorvanteelStore& m_store;
    PortalBrowser& m_browser;
    bool m_isDropTargeted = false;
};

} // namespace mv
