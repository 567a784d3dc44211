/*
 * Builds and drives the body of a portal tab: a toolbar row, a breadcrumb bar made on demand, and
 * a stacked widget that switches between a state page (missing or empty folder) and a list view
 * over a model of the browser's entries. Data comes in through the browser's signals:
 * refreshFromStore reads the fence and active tab from the store, and refresh pushes the filter,
 * sort help, breadcrumbs, appearance and listing into the widgets before it picks a state. User
 * actions go out in three ways: settings go through changeTab or setDensity into the store,
 * navigation and selection go to the browser, and file operations go to the desktop services. Work
 * that can outlive the view, such as pickers, drags and trash callbacks, checks a QPointer before
 * it touches the view again.
 */
#include "desktop/content/PortalTabView.h"

#include "base/FilePaths.h"
#include "core/models/PlatformWords.h"
#include "core/store/MorvanteelStore.h"
#include "design/DesignFonts.h"
#include "design/GlassSymbolMark.h"
#include "design/GlassTextLabel.h"
#include "design/LiquidGlassButton.h"
#include "design/LiquidGlassPillButton.h"
#include "design/LiquidGlassTokens.h"
#include "desktop/commands/DesktopCommands.h"
#include "design/SymbolIcons.h"
#include "desktop/content/FenceDropHandling.h"
#include "desktop/content/PortalBreadcrumbBar.h"
#include "desktop/content/PortalBrowser.h"
#include "desktop/content/PortalEntryListView.h"
#include "desktop/content/PortalEntryModel.h"
#include "desktop/content/PortalFilterField.h"

#include <QActionGroup>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace mv {

namespace {

// The label for a crumb is the URL's last path component. When the URL has none, for example when
// its path ends in a slash, the label is its standardized path, or its display string when no
// standardized path can be made.
QString folderName(const QUrl& url)
{
    const QString name = url.fileName();
    return name.isEmpty() ? filepaths::standardizedPath(url).value_or(url.toDisplayString()) : name;
}

// A square 24×24 button that shows only a symbol, with an object name so it can be found by name.
LiquidGlassButton* makeMenuButton(DesignEnvironment& environment, const QString& symbol, const QString& name,
                                  QWidget* parent)
{
    auto* button = new LiquidGlassButton(environment, parent);
    button->setObjectName(name);
    button->setSymbolName(symbol);
    button->setSymbolFont(10.5, QFont::DemiBold);
    button->setFixedFrame(QSize(24, 24));
    return button;
}

// The symbol shows in the colour of the menu's text.
void setSymbol(QAction* action, const QMenu* menu, const QString& symbol)
{
    // The colour is read from the menu's palette when the action is made. The symbol's name is
    // also kept on the action as the property "symbolName".
    action->setIcon(SymbolIcons::tintedIcon(symbol, menu->palette().color(QPalette::Text)));
    action->setProperty("symbolName", symbol);
}

QAction* addSymbolAction(QMenu* into, const QString& text, const QString& symbol)
{
    QAction* action = into->addAction(text);
    setSymbol(action, into, symbol);
    return action;
}

} // namespace

// The text passes through withPlatformWords, so the platform's own wording replaces the generic
// words.
QString PortalTabView::emptyFolderText()
{
    return withPlatformWords(QStringLiteral("拖拽访达文件到这里自动归入"));
}

QString PortalTabView::sortHelp(FenceSortMode mode)
{
    return QStringLiteral("排序方式：") + displayName(mode);
}

QString PortalTabView::trashFailedStatus(const QString& name, const QString& reason)
{
    // The name fills %1 before the reason is appended. A '%' inside the reason or the name is
    // therefore never read as a placeholder.
    return withPlatformWords(QStringLiteral("未能将“%1”移到废纸篓：")).arg(name) + reason;
}

PortalTabView::PortalTabView(MorvanteelStore& store, PortalBrowser& browser, DesktopCommands& commands,
                             platform::DesktopServices& services, DesignEnvironment& environment,
                             FenceDropHandling* drops, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_browser(browser)
    , m_commands(commands)
    , m_services(services)
    , m_environment(environment)
    , m_drops(drops)
{
    // The widget always accepts drops. Only when a drop handler is given does that handler take
    // them over.
    setAcceptDrops(true);
    if (m_drops)
        m_drops->takeDropsOf(*this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(6);

    // Toolbar.
    auto* toolbar = new QWidget(this);
    toolbar->setObjectName(QStringLiteral("portalToolbar"));
    auto* toolbarRow = new QHBoxLayout(toolbar);
    toolbarRow->setContentsMargins(12, 0, 12, 0);
    toolbarRow->setSpacing(6);
    m_filter = new PortalFilterField(environment, toolbar);
    m_filter->setObjectName(QStringLiteral("portalFilter"));
    // changeTab drops the edit without notice when the fence is gone or its active tab is no
    // longer a portal tab.
    m_filter->onTextEdited = [this](const QString& text) {
        // Every keystroke is saved; the watcher lists the folder anew with it.
        changeTab([&text](FenceTab& tab) { tab.portalFilter = text; });
    };
    m_filter->onClear = [this] { changeTab([](FenceTab& tab) { tab.portalFilter.clear(); }); };
    toolbarRow->addWidget(m_filter, 1, Qt::AlignVCenter);

    m_sortButton = makeMenuButton(environment, QStringLiteral("arrow.up.arrow.down"), QStringLiteral("portalSortButton"),
                                  toolbar);
    toolbarRow->addWidget(m_sortButton, 0, Qt::AlignVCenter);
    // The menu is built anew on each click from the store's current fence, so its checkmark
    // matches the tab as it is now. openMenu ignores the nullptr that comes back when the fence or
    // its tab is gone.
    connect(m_sortButton, &QAbstractButton::clicked, this,
            [this] { openMenu(createSortMenu(this), m_sortButton); });

    m_viewSettingsButton = makeMenuButton(environment, QStringLiteral("slider.horizontal.3"),
                                          QStringLiteral("portalViewSettingsButton"), toolbar);
    m_viewSettingsButton->setToolTip(viewSettingsHelp);
    m_viewSettingsButton->setAccessibleName(viewSettingsHelp);
    toolbarRow->addWidget(m_viewSettingsButton, 0, Qt::AlignVCenter);
    connect(m_viewSettingsButton, &QAbstractButton::clicked, this,
            [this] { openMenu(createViewSettingsMenu(this), m_viewSettingsButton); });
    column->addWidget(toolbar);

    // The breadcrumbs, while a subfolder is shown, go below the toolbar (see breadcrumbBar).

    // The states: missing or empty, or the entries.
    m_states = new QStackedWidget(this);
    m_states->setObjectName(QStringLiteral("portalStates"));

    m_statePage = new QWidget(m_states);
    m_statePage->setObjectName(QStringLiteral("portalStatePage"));
    m_stateColumn = new QVBoxLayout(m_statePage);
    m_stateColumn->setContentsMargins(0, 0, 0, 0);
    m_stateColumn->addStretch(1);
    // Both symbols sit in the same column. showState makes exactly one of them visible, depending
    // on the state.
    m_missingSymbol = new GlassSymbolMark(QStringLiteral("folder.badge.questionmark"), 28, m_statePage);
    m_missingSymbol->setObjectName(QStringLiteral("portalMissingSymbol"));
    m_stateColumn->addWidget(m_missingSymbol, 0, Qt::AlignHCenter);
    m_emptySymbol = new GlassSymbolMark(QStringLiteral("tray"), 24, m_statePage);
    m_emptySymbol->setObjectName(QStringLiteral("portalEmptySymbol"));
    m_stateColumn->addWidget(m_emptySymbol, 0, Qt::AlignHCenter);
    m_stateLabel = new GlassTextLabel(m_statePage);
    m_stateLabel->setObjectName(QStringLiteral("portalState"));
    m_stateLabel->setAlignment(Qt::AlignCenter);
    // Long texts wrap over at most three lines instead of stretching the page.
    m_stateLabel->setMaximumLines(3);
    m_stateColumn->addWidget(m_stateLabel);
    m_chooseFolderButton = new LiquidGlassPillButton(environment, chooseFolderTitle, QStringLiteral("folder.badge.plus"),
                                                     FenceTintPalette::crystal, m_statePage);
    m_chooseFolderButton->setObjectName(QStringLiteral("portalChooseFolder"));
    m_chooseFolderButton->setProminent(true);
    m_chooseFolderButton->setCompact(true);
    // After the click has been handled: the picker runs a loop of its own.
    m_chooseFolderButton->action = [this] {
        // The call is queued, so the picker starts only after the button has finished handling its
        // click.
        QMetaObject::invokeMethod(this, &PortalTabView::choosePortalFolder, Qt::QueuedConnection);
    };
    m_stateColumn->addWidget(m_chooseFolderButton, 0, Qt::AlignHCenter);
    m_stateColumn->addStretch(1);
    // Both pages are chosen with setCurrentWidget, so the order in which they are added does not
    // matter.
    m_states->addWidget(m_statePage);

    m_model = new PortalEntryModel(this);
    m_list = new PortalEntryListView(environment, drops, m_states);
    m_list->setObjectName(QStringLiteral("portalEntries"));
    m_list->setModel(m_model);
    m_list->onEntryPressed = [this](const QModelIndex& index) { entryPressed(index); };
    m_list->onEntryActivated = [this](const QModelIndex& index) { entryActivated(index); };
    // The entry is copied before dragEntry runs. The drag runs a loop of its own, during which the
    // model's rows may change under a pointer into them.
    m_list->onEntryDragStarted = [this](const QModelIndex& index, const QPointF& position, const QSizeF& tileSize) {
        if (const PortalFileEntry* entry = m_model->entry(index))
            dragEntry(PortalFileEntry(*entry), position, tileSize);
    };
    m_list->onEntryContextMenu = [this](const QModelIndex& index, const QPoint& at) { showEntryMenu(index, at); };
    m_states->addWidget(m_list);
    column->addWidget(m_states, 1);

    // Listing and breadcrumb changes both rerun the whole refresh. showListing returns early when
    // the listing number is unchanged, so a breadcrumb-only change costs no rows.
    connect(&m_browser, &PortalBrowser::listingChanged, this, &PortalTabView::refreshFromStore);
    connect(&m_browser, &PortalBrowser::breadcrumbsChanged, this, &PortalTabView::refreshFromStore);
    // A selection changes the tiles' highlight alone: the listing stays as it is.
    connect(&m_browser, &PortalBrowser::selectionChanged, this,
            [this] { m_list->setSelectedEntryID(m_browser.selectedEntryID()); });
}

PortalTabView::~PortalTabView() = default;

ColorScheme PortalTabView::scheme() const
{
    return m_environment.colorScheme();
}

std::optional<FenceModel> PortalTabView::currentFence() const
{
    // The fence is looked up by the browser's fence ID. The result is nullopt once the store no
    // longer holds that fence.
    return m_store.fence(m_browser.fenceID());
}

std::optional<FenceModel> PortalTabView::currentFenceWithTab() const
{
    std::optional<FenceModel> fence = currentFence();
    // Returning nullopt here lets callers dereference activeTab() without checking it again.
    if (!fence || !fence->activeTab())
        return std::nullopt;
    return fence;
}

// -- showing the store and the listing ----------------------------------------------------------

void PortalTabView::refreshFromStore()
{
    const std::optional<FenceModel> fence = currentFenceWithTab();
    // While the active tab is not a portal tab, none of the shown widgets are updated.
    if (fence && fence->activeTab()->kind == FenceKind::portal)
        refresh(*fence, *fence->activeTab());
}

void PortalTabView::refresh(const FenceModel& fence, const FenceTab& tab)
{
    m_filter->setFilterText(tab.portalFilter);
    const QString help = sortHelp(tab.sortMode);
    // The tooltip and the accessible name are written only when the sort help text actually
    // changes.
    if (m_sortButton->toolTip() != help) {
        m_sortButton->setToolTip(help);
        m_sortButton->setAccessibleName(help);
    }
    refreshBreadcrumbs(fence);

    m_list->setAppearance(fence.style.displayDensity, fence.style.iconScale, fence.style.tint);
    // The rows are brought up to date before the selection is applied, so the highlight falls on
    // the current rows.
    showListing();
    m_list->setSelectedEntryID(m_browser.selectedEntryID());

    // A missing folder wins over an empty one: a missing folder with no entries shows the missing
    // state.
    State state = State::entries;
    if (m_browser.isListingMissing())
        state = State::missing;
    else if (m_browser.listedEntries().isEmpty())
        state = State::empty;
    showState(state, fence, tab);
}

void PortalTabView::showListing()
{
    // The changes since the listing shown, as they were made, where they are known: a long
    // listing with a few changes costs the rows that changed, not every row.
    const quint64 number = m_browser.listingNumber();
    // The listing with this number is already shown, so there is nothing to do.
    if (m_shownListing && *m_shownListing == number)
        return;
    using Changes = QList<PortalEntryModel::Change>;
    // With no listing shown yet there is nothing to compare against. The browser may also return
    // nullopt for an old number. Either way the model is reset in full. Example: if the rows show
    // listing 7 and the browser is at 9, the changes since 7 are applied in order.
    const std::optional<QList<LiveFolderListing::Change>> changes =
        m_shownListing ? m_browser.listingChangesSince(*m_shownListing) : std::nullopt;
    // The number is recorded before either path runs, so the next call compares against this
    // listing.
    m_shownListing = number;
    if (!changes) {
        m_model->setEntries(m_browser.listedEntries());
        return;
    }
    Changes steps;
    steps.reserve(changes->size());
    // Each change keeps its left and came fields and its place in the sequence.
    for (const LiveFolderListing::Change& change : *changes)
        steps.append({change.left, change.came});
    // The final entries go along with the steps, so the model ends on exactly the browser's
    // listing.
    m_model->applyChanges(steps, m_browser.listedEntries());
}

PortalBreadcrumbBar* PortalTabView::breadcrumbBar() const
{
    // Once built, the same bar is returned on every later call.
    if (m_breadcrumbs)
        return m_breadcrumbs;
    // Made when a subfolder is first entered: most portals are never browsed into.
    auto* self = const_cast<PortalTabView*>(this);
    m_breadcrumbs = new PortalBreadcrumbBar(m_environment, self);
    m_breadcrumbs->setObjectName(QStringLiteral("portalBreadcrumbs"));
    // The callbacks hold a raw pointer to the view. This is bounded by Qt ownership: the bar is
    // the view's child and is destroyed with it.
    m_breadcrumbs->onBack = [self] { self->m_browser.goUp(); };
    m_breadcrumbs->onRoot = [self] { self->m_browser.goToRoot(); };
    m_breadcrumbs->onCrumb = [self](int index) { self->m_browser.goToCrumb(index); };
    m_breadcrumbs->hide();
    // Between the toolbar and the states.
    auto* column = static_cast<QVBoxLayout*>(self->layout());
    // Inserting at the index of m_states places the bar just before the states, which puts it
    // right after the toolbar.
    column->insertWidget(column->indexOf(m_states), m_breadcrumbs);
    return m_breadcrumbs;
}

void PortalTabView::refreshBreadcrumbs(const FenceModel& fence)
{
    const QList<QUrl>& trail = m_browser.breadcrumbURLs();
    const std::optional<QUrl> root = m_browser.rootPortalURL();
    // The bar is shown only when the trail has entries and the root is known. It is built only on
    // that path.
    const bool shown = !trail.isEmpty() && root.has_value();
    if (shown) {
        QStringList names;
        for (const QUrl& url : trail)
            names.append(folderName(url));
        breadcrumbBar()->setTrail(folderName(*root), names, fence.style.tint);
    }
    // A bar that was never built needs no hiding.
    if (m_breadcrumbs)
        m_breadcrumbs->setVisible(shown);
}

void PortalTabView::showState(State state, const FenceModel& fence, const FenceTab& tab)
{
    m_state = state;
    // On the entries page, the state widgets keep whatever was last set on them.
    if (state == State::entries) {
        m_states->setCurrentWidget(m_list);
        return;
    }
    const ColorScheme colors = scheme();
    const bool missing = state == State::missing;
    // The filter counts as set only when it holds more than spaces.
    const bool hasFilter = !tab.portalFilter.trimmed().isEmpty();
    m_missingSymbol->setVisible(missing);
    m_missingSymbol->setColor(GlassPalette::secondaryForeground(colors));
    m_emptySymbol->setVisible(!missing);
    m_emptySymbol->setSymbolName(hasFilter ? QStringLiteral("magnifyingglass") : QStringLiteral("tray"));
    m_emptySymbol->setColor(GlassPalette::secondaryForeground(colors));
    m_chooseFolderButton->setVisible(missing);
    m_chooseFolderButton->setTint(fence.style.tint);
    // The missing state uses spacing 8 and no side margins. The empty state uses spacing 6 with 16
    // on each side, so its longer text wraps inside.
    m_stateColumn->setSpacing(missing ? 8 : 6);
    m_stateColumn->setContentsMargins(missing ? 0 : 16, 0, missing ? 0 : 16, 0);
    if (missing) {
        m_stateLabel->setText(missingText);
        m_stateLabel->setFont(designFont(12.5, QFont::DemiBold));
        m_stateLabel->setColor(GlassPalette::primaryForeground(colors));
    } else {
        // The empty state with a filter reports that nothing matched. Without a filter it invites
        // drops.
        m_stateLabel->setText(hasFilter ? noMatchText : emptyFolderText());
        m_stateLabel->setFont(designFont(12, QFont::Medium));
        m_stateLabel->setColor(GlassPalette::secondaryForeground(colors));
    }
    m_states->setCurrentWidget(m_statePage);
}

QString PortalTabView::stateSymbolName() const
{
    // The entries state has no symbol and falls through to an empty string.
    switch (m_state) {
    case State::missing:
        return m_missingSymbol->symbolName();
    case State::empty:
        return m_emptySymbol->symbolName();
    case State::entries:
        break;
    }
    return {};
}

// -- writing through the store -------------------------------------------------------------

void PortalTabView::changeTab(const std::function<void(FenceTab&)>& change)
{
    // Read at the moment of the action: a menu may outlive the tab it was opened for.
    const std::optional<FenceModel> fence = currentFenceWithTab();
    // The change is dropped when the fence is gone or its active tab is not a portal tab.
    if (!fence || fence->activeTab()->kind != FenceKind::portal)
        return;
    m_store.updateActiveTab(fence->id, change);
}

void PortalTabView::setDensity(FenceDisplayDensity density)
{
    // The density belongs to the fence: one field of the fence as it is now.
    std::optional<FenceModel> fence = currentFence();
    // Nothing is written when the fence is gone or already has this density.
    if (!fence || fence->style.displayDensity == density)
        return;
    // The whole fence is written back. It is the copy just read, with only the density changed.
    fence->style.displayDensity = density;
    m_store.updateFence(*fence);
}

void PortalTabView::choosePortalFolder()
{
    // The QPointer tells whether the view was deleted while the picker's loop ran.
    const QPointer<PortalTabView> self(this);
    const std::optional<QString> chosen = m_services.chooseFolder(window(), {}, {}, bindPrompt);
    // The picker's loop may have outlived this view, or the fence.
    if (!self || !chosen)
        return;
    // A relative answer never binds against the working folder.
    const std::optional<QString> standardized = filepaths::standardizedPath(*chosen);
    // A chosen path that cannot be standardized binds nothing.
    if (!standardized)
        return;
    const QString path = *standardized;
    // The fence is read again after the picker, because it may have changed or gone while the
    // picker was open.
    const std::optional<FenceModel> fence = currentFenceWithTab();
    if (!fence)
        return;
    // No bookmarks on this desktop: the path alone binds, and an earlier bookmark goes.
    m_store.updateActiveTab(fence->id, [&path](FenceTab& tab) {
        tab.portalPath = path;
        tab.portalBookmarkBase64.reset();
    });
    // The store's update can emit signals that delete the view, so the guard is checked again.
    if (!self)
        return;
    // The same folder bound again is no new path for the browser: leave the trail here too.
    m_browser.goToRoot();
    // goToRoot can also end with the view gone, so syncWatch runs only while the view still lives.
    if (self)
        m_browser.syncWatch();
}

// -- entries --------------------------------------------------------------------------------

void PortalTabView::entryPressed(const QModelIndex& index)
{
    // A copy is passed, so the entry stays valid even if the model's rows change while it is
    // handled.
    if (const PortalFileEntry* entry = m_model->entry(index))
        selectEntry(PortalFileEntry(*entry));
}

void PortalTabView::entryActivated(const QModelIndex& index)
{
    if (const PortalFileEntry* entry = m_model->entry(index))
        activateEntry(PortalFileEntry(*entry));
}

void PortalTabView::selectEntry(const PortalFileEntry& entry)
{
    m_browser.selectEntry(entry);
}

void PortalTabView::activateEntry(const PortalFileEntry& entry)
{
    // Only folders go to the browser. Everything else goes to the desktop's open.
    if (!entry.isDirectory) {
        // The selection and the trail stay; a file that cannot be opened fails silently.
        m_services.open(entry.url);
        return;
    }
    m_browser.enterFolder(entry.url);
}

bool PortalTabView::togglePreviewOfSelection()
{
    // This is nullopt when nothing is selected, or when the selection is no longer in the listing.
    const std::optional<PortalFileEntry> entry = m_browser.listedSelection();
    if (!entry)
        return false;
    m_commands.togglePreview(entry->url);
    return true;
}

// -- an entry's file actions -------------------------------------------------------------------

QList<PortalFenceTarget> PortalTabView::otherPortalFences() const
{
    QList<PortalFenceTarget> targets;
    // Targets follow the order of the store's active fences. Fences without an active tab are
    // skipped.
    for (const FenceModel& fence : m_store.activeFences()) {
        const FenceTab* tab = fence.activeTab();
        if (fence.id != m_browser.fenceID() && tab && tab->kind == FenceKind::portal)
            targets.append({fence.id, fence.title});
    }
    return targets;
}

NativeFileContextActions PortalTabView::contextActions(const PortalFileEntry& entry)
{
    // Each action runs while this view lives (the menu runs them with it as the context).
    NativeFileContextActions actions;
    actions.isDirectory = entry.isDirectory;
    actions.targetFences = otherPortalFences();
    // Each callback holds its own copy of the entry, so it stays valid after the model's rows
    // change.
    actions.onQuickLook = [this, entry] {
        // Held apart from the view: selecting may take the view away, the commands stay.
        DesktopCommands& commands = m_commands;
        selectEntry(entry);
        commands.presentPreview(entry.url, entry.displayName);
    };
    actions.onOpen = [this, entry] { activateEntry(entry); };
    actions.onRevealInFinder = [this, entry] { m_services.reveal(entry.url); };
    actions.onMoveToFence = [this, entry](const QUuid& fenceID) { moveEntryToFence(entry, fenceID); };
    actions.onTrash = [this, entry] { trashEntry(entry); };
    return actions;
}

QMenu* PortalTabView::createEntryMenu(const PortalFileEntry& entry, QWidget* parent)
{
    // This view is the context of the menu's actions, so no action runs once the view is gone.
    return nativefilebridge::createContextMenu(contextActions(entry), this, parent);
}

void PortalTabView::showEntryMenu(const QModelIndex& index, const QPoint& globalPosition)
{
    const PortalFileEntry* entry = m_model->entry(index);
    if (!entry)
        return;
    // popup returns at once. WA_DeleteOnClose frees the menu when it closes.
    QMenu* menu = createEntryMenu(PortalFileEntry(*entry), this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPosition);
}

void PortalTabView::moveEntryToFence(const PortalFileEntry& entry, const QUuid& fenceID)
{
    const QPointer<PortalTabView> self(this);
    // Undoable, with the store's status; the file lands in that fence's bound folder.
    static_cast<void>(m_store.moveFiles({entry.url}, fenceID));
    if (self)
        m_browser.rescan();
}

void PortalTabView::trashEntry(const PortalFileEntry& entry)
{
    const QPointer<PortalTabView> self(this);
    // Recorded for undo even when this view has gone meanwhile: the trash happened all the same.
    const QPointer<MorvanteelStore> store(&m_store);
    const std::optional<QString> path = filepaths::standardizedPath(entry.url);
    // The callback holds only copies and guards, because it may run after the view and the entry's
    // row are gone.
    const auto done = [self, store, path, name = entry.displayName,
                       id = entry.id()](const Result<platform::TrashedItem, QString>& trashed) {
        // A success is recorded only when the path could be standardized. A failure sets the
        // status message instead. A success with no path records nothing.
        if (store && trashed && path)
            store->recordTrashed(*path, trashed.value());
        else if (store && !trashed)
            store->setLastStatusMessage(trashFailedStatus(name, trashed.error()));
        // The selection is cleared only while it is still the trashed entry, not some entry
        // selected since.
        if (self && self->m_browser.selectedEntryID() == id)
            self->m_browser.clearSelection();
        if (self)
            self->m_browser.rescan();
    };
    m_services.moveToTrash(entry.url, done);
}

void PortalTabView::dragEntry(const PortalFileEntry& entry, const QPointF& position, const QSizeF& tileSize)
{
    platform::FileDrag file;
    file.url = entry.url;
    // The device pixel ratio keeps the drag image sharp on high-density screens.
    const qreal ratio = devicePixelRatioF();
    file.pixmap = SymbolIcons::pixmap(entry.symbolName, nativefilebridge::dragImageSide,
                                      GlassPalette::primaryForeground(scheme()), ratio);
    file.hotSpot = nativefilebridge::dragHotSpot(position, tileSize);
    // The drag runs a loop of its own, which may take this view and its fence away. Whatever
    // the receiver did, nothing is done here: a file it moved shows gone through the watcher.
    m_services.dragFile(m_list, file);
}

void PortalTabView::keyPressEvent(QKeyEvent* event)
{
    // Only a plain Space that actually toggled a preview is consumed. Any other key, or Space with
    // nothing to preview, goes to the base class.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier && togglePreviewOfSelection()) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// -- menus ----------------------------------------------------------------------------------

void PortalTabView::openMenu(QMenu* menu, QWidget* button)
{
    if (!menu)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu opens at the bottom-left corner of its button.
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

QMenu* PortalTabView::createSortMenu(QWidget* parent)
{
    const std::optional<FenceModel> fence = currentFenceWithTab();
    if (!fence)
        return nullptr;
    auto* menu = new QMenu(parent);
    // Every sort mode is listed, and the tab's current mode carries the checkmark.
    for (const FenceSortMode mode : allCases<FenceSortMode>()) {
        QAction* action = menu->addAction(displayName(mode));
        if (mode == fence->activeTab()->sortMode)
            setSymbol(action, menu, QStringLiteral("checkmark"));
        // Queued, with this view as the context: the menu has closed before the store changes,
        // and nothing runs once the view is gone. Choosing the manual order only selects it.
        connect(
            action, &QAction::triggered, this,
            [this, mode] { changeTab([mode](FenceTab& changed) { changed.sortMode = mode; }); },
            Qt::QueuedConnection);
    }
    return menu;
}

QMenu* PortalTabView::createViewSettingsMenu(QWidget* parent)
{
    const std::optional<FenceModel> fence = currentFenceWithTab();
    if (!fence)
        return nullptr;
    const FenceTab* tab = fence->activeTab();
    auto* menu = new QMenu(parent);

    QMenu* density = menu->addMenu(QStringLiteral("视图密度"));
    // The exclusive group is parented to the submenu, so it is freed together with the menu.
    auto* densities = new QActionGroup(density);
    densities->setExclusive(true);
    for (const FenceDisplayDensity option : allCases<FenceDisplayDensity>()) {
        // The grid option gets the grid symbol, and every other density gets the list symbol.
        const QString symbol =
            option == FenceDisplayDensity::grid ? QStringLiteral("square.grid.2x2") : QStringLiteral("list.bullet");
        QAction* action = addSymbolAction(density, displayName(option), symbol);
        action->setCheckable(true);
        action->setChecked(option == fence->style.displayDensity);
        densities->addAction(action);
        connect(action, &QAction::triggered, this, [this, option] { setDensity(option); }, Qt::QueuedConnection);
    }
    menu->addSeparator();

    QAction* hidden = menu->addAction(QStringLiteral("显示隐藏文件"));
    hidden->setCheckable(true);
    // The check mark shows the tab as read when the menu was built. triggered then passes in the
    // new checked state.
    hidden->setChecked(tab->showHiddenFiles);
    connect(
        hidden, &QAction::triggered, this,
        [this](bool checked) { changeTab([checked](FenceTab& changed) { changed.showHiddenFiles = checked; }); },
        Qt::QueuedConnection);
    QAction* extensions = menu->addAction(QStringLiteral("显示文件扩展名"));
    extensions->setCheckable(true);
    extensions->setChecked(tab->showExtensions);
    connect(
        extensions, &QAction::triggered, this,
        [this](bool checked) { changeTab([checked](FenceTab& changed) { changed.showExtensions = checked; }); },
        Qt::QueuedConnection);
    menu->addSeparator();

    QAction* bind = addSymbolAction(menu, QStringLiteral("绑定文件夹…"), QStringLiteral("folder.badge.plus"));
    // The call is queued, so the picker's own loop starts only after the menu has closed.
    connect(bind, &QAction::triggered, this, &PortalTabView::choosePortalFolder, Qt::QueuedConnection);
    // The item for opening the folder appears only while the browser reports a current folder.
    if (const std::optional<QUrl> shown = m_browser.currentPortalURL()) {
        QAction* open = addSymbolAction(menu, withPlatformWords(QStringLiteral("在访达中打开")),
                                     QStringLiteral("arrow.up.forward.square"));
        // The folder shown when the menu was opened; one that has vanished fails silently.
        const QUrl folder = *shown;
        connect(
            open, &QAction::triggered, this,
            [this, folder] { m_services.open(folder); },
            Qt::QueuedConnection);
    }
    return menu;
}

} // namespace mv
