/*
 * Tests the curated fence tab: how the add popover's fields become items, how the popover opens,
 * closes and browses, how tiles track the store, what the per-tile menu does, and how a launch
 * target is routed. The Curated fixture puts one curated fence in the active workspace of a
 * two-workspace store and wraps it in a MacFenceContentView. It also swaps in FakeDesktopServices
 * and CommandSpies, so every URL open, program start or command request is recorded rather than
 * carried out. Pure helpers (CuratedTabView::newItem, CuratedLaunch::plan,
 * CuratedGridColumns::fit, splitDesktopExec, desktopEntryCommand) are checked directly from data
 * tables. Widget tests drive the view with synthetic mouse and key events and read results back
 * from the store.
 */
#include "core/store/support/StoreFixture.h"
#include "design/DesignEnvironment.h"
#include "design/FenceItemGridTile.h"
#include "design/LiquidGlassBadge.h"
#include "design/LiquidGlassButton.h"
#include "design/LiquidGlassPillButton.h"
#include "desktop/commands/support/CommandSpies.h"
#include "desktop/content/CuratedAddItemPopover.h"
#include "desktop/content/CuratedItemLauncher.h"
#include "desktop/content/CuratedItemListView.h"
#include "desktop/content/CuratedItemModel.h"
#include "desktop/content/CuratedTabView.h"
#include "desktop/content/MacFenceContentView.h"
#include "platform/gui/SystemDesktopServices.h"
#include "support/FakeDesktopServices.h"
#include "support/WidgetProbes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

using namespace mv;
using namespace Qt::StringLiterals;

// Registered so FenceItemKind can serve as a QTest data column and a QFETCH type.
Q_DECLARE_METATYPE(mv::FenceItemKind)

namespace {

// Each call makes a fresh id, so two items with equal titles and targets are still distinct; the
// symbol is always globe and the remaining optional fields are left empty.
FenceItem item(const QString& title, const QString& target, FenceItemKind kind = FenceItemKind::url,
               bool pinned = false)
{
    return {newUuid(), title, std::nullopt, kind, target, u"globe"_s, std::nullopt, pinned, std::nullopt};
}

// The given items replace the tab's item list wholesale, so their order here is the stored order
// the tests index into.
FenceTab curatedTab(const QList<FenceItem>& items)
{
    FenceTab tab = plainTab(FenceKind::curated, u"启动台"_s);
    tab.items = items;
    return tab;
}

// A curated fence of the active workspace shown in a fence content view, with every road out
// of the tab recorded instead of taken.
struct Curated : TwoWorkspaceStore {
    DesignEnvironment environment;
    FakeDesktopServices services;
    FenceModel fence;
    // A reference into the fake, so tests read the recorded URL opens directly; startedPrograms
    // does the same for program starts.
    QList<QUrl>& openedURLs = services.opened;
    QList<FakeDesktopServices::Start>& startedPrograms = services.started;
    DesktopCommands commands;
    // CommandSpies is built from commands, so commands must stay declared above it; members are
    // constructed in declaration order.
    CommandSpies asked{commands};
    // Declared last so it is destroyed first, before the commands, services and environment it was
    // given.
    std::unique_ptr<MacFenceContentView> view;

    // Density defaults to grid. The tint is set to mint so that appearance tests can see a later
    // change. The fence is saved with updateFence before the view exists, so the view reads the
    // styled fence from the store.
    explicit Curated(const QList<FenceItem>& items, FenceDisplayDensity density = FenceDisplayDensity::grid)
    {
        fence = appendFence(desk, u"快捷"_s, {curatedTab(items)});
        fence.style.displayDensity = density;
        fence.style.tint = FenceTintPalette::mint;
        store->updateFence(fence);
        view = std::make_unique<MacFenceContentView>(*store, fence.id, commands, services, environment);
        // A fixed size gives the grid a known width, so tile rectangles are laid out and non-empty
        // before a test clicks them.
        view->resize(360, 420);
    }

    [[nodiscard]] bool show()
    {
        view->show();
        // Returns whether the window got exposed; callers wrap it in QVERIFY, and [[nodiscard]]
        // flags a call that ignores it.
        return QTest::qWaitForWindowExposed(view.get());
    }

    CuratedTabView* tab() const { return view->curatedTab(); }
    CuratedAddItemPopover* popover() const { return tab()->popover(); }
    // Reads from the store rather than the model, so tests see what was actually saved; it assumes
    // the fence exists and its curated tab is first.
    QList<FenceItem> storedItems() const { return store->fence(fence.id)->tabs.first().items; }
    bool nothingLeft() const
    {
        // True only when no URL was opened, no program started and no command requested.
        return openedURLs.isEmpty() && startedPrograms.isEmpty() && asked.isEmpty();
    }

    bool runMenuItem(const QUuid& itemID, const QString& text) const
    {
        // The unique_ptr owns the menu and deletes it on return; a null menu (for an item that no
        // longer exists) makes this return false without triggering anything.
        const std::unique_ptr<QMenu> menu(tab()->createItemMenu(itemID, nullptr));
        QAction* action = menu ? menuItem(menu.get(), text) : nullptr;
        if (!action)
            return false;
        action->trigger();
        QCoreApplication::processEvents(); // the menu's actions run after it has closed
        return true;
    }

    void type(QLineEdit* field, const QString& text) const
    {
        // Focus first so the key events reach the field; selectAll makes the typed text replace
        // earlier content instead of appending to it.
        field->setFocus();
        field->selectAll();
        // Key by key as a keyboard types it; keyClicks takes Latin-1 only.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
};

} // namespace

class TestCuratedTabView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Test mode points QStandardPaths at test-only locations, so the store written by these tests
    // stays out of the user's real data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // -- new items from the popover's fields --------------------------------------------------

    void newItemFromFields_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("target");
        QTest::addColumn<FenceItemKind>("kind");
        // made says whether newItem should return an item; the want columns are checked only when
        // it does.
        QTest::addColumn<bool>("made");
        QTest::addColumn<QString>("wantTitle");
        QTest::addColumn<QString>("wantTarget");
        QTest::addColumn<QString>("wantLabel");
        QTest::addColumn<QString>("wantSymbol");
        // Both fields are trimmed of whitespace and newlines; a blank title takes the target;
        // a blank target makes nothing; the kind gives the label (subtitle and badge) and symbol.
        QTest::newRow("blank title, padded url") << u"   "_s << u"  https://example.org/a \n"_s << FenceItemKind::url
                                                 << true << u"https://example.org/a"_s << u"https://example.org/a"_s
                                                 << u"网页链接"_s << u"globe"_s;
        // The title's padding is trimmed, and the tilde in the target is stored as typed, not
        // expanded.
        QTest::newRow("titled file") << u" 设计文档 "_s << u"~/Documents/plan.pdf"_s << FenceItemKind::file << true
                                     << u"设计文档"_s << u"~/Documents/plan.pdf"_s << u"文件"_s << u"doc.fill"_s;
        QTest::newRow("app") << u"编辑器"_s << u"/usr/bin/editor"_s << FenceItemKind::app << true << u"编辑器"_s
                             << u"/usr/bin/editor"_s << u"应用"_s << u"app.badge.checkmark.fill"_s;
        // A null title takes the target, just as a blank one does.
        QTest::newRow("shortcut") << QString() << u"shortcuts://run"_s << FenceItemKind::shortcut << true
                                  << u"shortcuts://run"_s << u"shortcuts://run"_s << u"快捷指令"_s << u"bolt.fill"_s;
        // Tabs and newlines count as blank, so this target makes no item at all.
        QTest::newRow("blank target") << u"名称"_s << u" \t\n "_s << FenceItemKind::url << false << QString()
                                      << QString() << QString() << QString();
        // Anything else goes in untested: it need not parse or exist.
        QTest::newRow("not a url") << QString() << u"not a url"_s << FenceItemKind::url << true << u"not a url"_s
                                   << u"not a url"_s << u"网页链接"_s << u"globe"_s;
    }

    void newItemFromFields()
    {
        QFETCH(QString, title);
        QFETCH(QString, target);
        QFETCH(FenceItemKind, kind);
        QFETCH(bool, made);
        // The id is passed in, so the test can check that the item keeps it instead of making its
        // own.
        const QUuid id = newUuid();
        const std::optional<FenceItem> made_ = CuratedTabView::newItem(title, target, kind, id);
        QCOMPARE(made_.has_value(), made);
        if (!made)
            return;
        QCOMPARE(made_->id, id);
        QTEST(made_->title, "wantTitle");
        QTEST(made_->target, "wantTarget");
        QCOMPARE(made_->kind, kind);
        // The label is checked twice because newItem fills both the subtitle and the badge text
        // with the same kind label.
        QTEST(made_->subtitle.value_or(QString()), "wantLabel");
        QTEST(made_->badgeText.value_or(QString()), "wantLabel");
        QTEST(made_->symbolName, "wantSymbol");
        // A new item is never pinned and has no last-opened time.
        QVERIFY(!made_->isPinned);
        QVERIFY(!made_->lastOpenedAt);
    }

    // -- the popover --------------------------------------------------------------------------

    void addingThroughThePopover()
    {
        Curated f({item(u"首页"_s, u"https://example.org"_s)});
        QVERIFY(f.show());
        // The badge counts stored items; after the add below it must show the new total of two.
        QCOMPARE(f.tab()->countBadge()->text(), u"1 个快捷入口"_s);
        QTest::mouseClick(f.tab()->addButton(), Qt::LeftButton);
        QVERIFY(f.tab()->isShowingAddItemPopover());
        // A freshly opened popover starts on the url kind.
        QCOMPARE(f.popover()->kind(), FenceItemKind::url);

        QTest::mouseClick(f.popover()->segmentButton(FenceItemKind::app), Qt::LeftButton);
        QCOMPARE(f.popover()->kind(), FenceItemKind::app);
        f.type(f.popover()->titleField(), u"编辑器"_s);
        // Padded on purpose, so the stored target shows that trimming also happens on the popover
        // path.
        f.type(f.popover()->targetField(), u" /usr/bin/editor "_s);
        QTest::mouseClick(f.popover()->addButton(), Qt::LeftButton);

        // Appended after what was there, the fields emptied and the popover closed.
        const QList<FenceItem> items = f.storedItems();
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(0).title, u"首页"_s);
        QCOMPARE(items.at(1).title, u"编辑器"_s);
        QCOMPARE(items.at(1).target, u"/usr/bin/editor"_s);
        QCOMPARE(items.at(1).kind, FenceItemKind::app);
        QVERIFY(!f.tab()->isShowingAddItemPopover());
        QCOMPARE(f.tab()->countBadge()->text(), u"2 个快捷入口"_s);
        // Saved at once.
        QVERIFY(f.stateOnDisk().contains("editor"));

        // The next popover opens with the last kind and empty fields.
        QTest::mouseClick(f.tab()->addButton(), Qt::LeftButton);
        QVERIFY(f.tab()->isShowingAddItemPopover());
        // The kind carries over to the next opening, while the fields are emptied after a
        // successful add (compare cancelKeepsTheFields).
        QCOMPARE(f.popover()->kind(), FenceItemKind::app);
        QVERIFY(f.popover()->titleField()->text().isEmpty());
        QVERIFY(f.popover()->targetField()->text().isEmpty());
    }

    void blankTargetAddsNothing()
    {
        Curated f({});
        QVERIFY(f.show());
        f.tab()->setShowingAddItemPopover(true);
        f.type(f.popover()->titleField(), u"名称"_s);
        f.type(f.popover()->targetField(), u"   "_s);
        // The spy is attached after typing, so only the add click can produce a counted change.
        QSignalSpy changes(f.store.get(), &MorvanteelStore::fencesChanged);
        QTest::mouseClick(f.popover()->addButton(), Qt::LeftButton);
        QCOMPARE(changes.count(), 0);
        QVERIFY(f.storedItems().isEmpty());
        // The popover stays open and keeps the typed title, so only the target needs correcting.
        QVERIFY(f.tab()->isShowingAddItemPopover());
        QCOMPARE(f.popover()->titleField()->text(), u"名称"_s);
    }

    void cancelKeepsTheFields()
    {
        Curated f({});
        QVERIFY(f.show());
        f.tab()->setShowingAddItemPopover(true);
        f.type(f.popover()->titleField(), u"日报"_s);
        f.type(f.popover()->targetField(), u"https://example.org/daily"_s);
        // Cancel closes the popover without adding; unlike a successful add, it leaves the fields
        // as typed for the next opening.
        QTest::mouseClick(f.popover()->cancelButton(), Qt::LeftButton);
        QVERIFY(!f.tab()->isShowingAddItemPopover());
        QVERIFY(f.storedItems().isEmpty());
        f.tab()->setShowingAddItemPopover(true);
        QCOMPARE(f.popover()->titleField()->text(), u"日报"_s);
        QCOMPARE(f.popover()->targetField()->text(), u"https://example.org/daily"_s);
    }

    void browseAndPlaceholderByKind_data()
    {
        QTest::addColumn<FenceItemKind>("kind");
        QTest::addColumn<bool>("browse");
        QTest::addColumn<QString>("placeholder");
        // Files and apps can be browsed for; only a web link asks for an address.
        QTest::newRow("url") << FenceItemKind::url << false << u"https://..."_s;
        QTest::newRow("file") << FenceItemKind::file << true << u"/路径 或 URL Scheme"_s;
        QTest::newRow("app") << FenceItemKind::app << true << u"/路径 或 URL Scheme"_s;
        // A shortcut gets no browse button but shares the path placeholder with file and app.
        QTest::newRow("shortcut") << FenceItemKind::shortcut << false << u"/路径 或 URL Scheme"_s;
    }

    void browseAndPlaceholderByKind()
    {
        QFETCH(FenceItemKind, kind);
        Curated f({});
        QVERIFY(f.show());
        f.tab()->setShowingAddItemPopover(true);
        // Switching the segment is what updates browse visibility and placeholder, so the click
        // must come before the checks.
        QTest::mouseClick(f.popover()->segmentButton(kind), Qt::LeftButton);
        QTEST(f.popover()->browseButton()->isVisible(), "browse");
        QTEST(f.popover()->targetField()->placeholderText(), "placeholder");
    }

    void theSegmentsInOrder()
    {
        QStringList labels;
        // kindSegments pairs each kind with its label; this fixes both the set and the
        // left-to-right order of the segment buttons.
        for (const auto& [kind, label] : CuratedAddItemPopover::kindSegments())
            labels.append(label);
        QCOMPARE(labels, (QStringList{u"网页链接"_s, u"文件/文件夹"_s, u"应用"_s, u"快捷指令"_s}));
    }

    void browsingFillsTargetAndBlankTitle_data()
    {
        QTest::addColumn<FenceItemKind>("kind");
        QTest::addColumn<QString>("typedTitle");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("wantTitle");
        // The chosen path's last part names the item only while no title is typed; a folder
        // chosen under "文件/文件夹" stays of kind file.
        QTest::newRow("file, no title") << FenceItemKind::file << QString() << u"/srv/docs/plan.pdf"_s << u"plan.pdf"_s;
        QTest::newRow("file, blank title") << FenceItemKind::file << u"  "_s << u"/srv/docs/plan.pdf"_s
                                           << u"plan.pdf"_s;
        QTest::newRow("file, typed title") << FenceItemKind::file << u"计划"_s << u"/srv/docs/plan.pdf"_s << u"计划"_s;
        // With a trailing slash, the title is the folder's name, not an empty last part.
        QTest::newRow("folder") << FenceItemKind::file << QString() << u"/srv/docs/"_s << u"docs"_s;
        QTest::newRow("app") << FenceItemKind::app << QString() << u"/usr/share/applications/editor.desktop"_s
                             << u"editor.desktop"_s;
    }

    // "浏览…" in the open popover: the chooser runs with the popover out of its way (a popup
    // would close under the dialog), and the popover is back afterwards with the fields filled,
    // or as they were when the chooser was cancelled.
    void browsingFillsTargetAndBlankTitle()
    {
        QFETCH(FenceItemKind, kind);
        QFETCH(QString, typedTitle);
        QFETCH(QString, chosen);
        Curated f({});
        QVERIFY(f.show());
        QTest::mouseClick(f.tab()->addButton(), Qt::LeftButton);
        QVERIFY(f.tab()->isShowingAddItemPopover());
        QTest::mouseClick(f.popover()->segmentButton(kind), Qt::LeftButton);
        // Only rows with a title type anything, so an empty typedTitle leaves the field untouched,
        // while the blank-title row types spaces.
        if (!typedTitle.isEmpty())
            f.type(f.popover()->titleField(), typedTitle);
        QList<bool> shownWhileChoosing;
        QWidget* chooserParent = nullptr;
        f.services.chosenPath = chosen;
        // The fake calls this while the question is pending. It records whether the popover was
        // visible then and which widget parents the dialog.
        f.services.whileChoosing = [&](const FakeDesktopServices::Question& question) {
            shownWhileChoosing << f.popover()->isVisible();
            chooserParent = question.parent;
        };
        QTest::mouseClick(f.popover()->browseButton(), Qt::LeftButton);
        // QTRY waits for the browse to finish through the event loop; a single false means exactly
        // one question was asked, with the popover hidden during it.
        QTRY_COMPARE(shownWhileChoosing, QList<bool>{false});
        // The tab, not the popover, parents the dialog, because the popover is hidden while the
        // chooser runs.
        QCOMPARE(chooserParent, static_cast<QWidget*>(f.tab()));
        // The dialog that takes a file or a folder, titled for the popover.
        const FakeDesktopServices::Question& asked = f.services.questions.first();
        QVERIFY(asked.dialog == FakeDesktopServices::Dialog::fileOrFolder);
        QCOMPARE(asked.title, CuratedAddItemPopover::browseDialogTitle);
        QCOMPARE(asked.acceptText, CuratedAddItemPopover::browseAcceptText);
        QCOMPARE(f.popover()->targetField()->text(), chosen);
        QTEST(f.popover()->titleField()->text(), "wantTitle");
        QCOMPARE(f.popover()->kind(), kind);
        QVERIFY(f.tab()->isShowingAddItemPopover());

        // Cancelled: nothing changes, and the popover is still there to go on with.
        f.services.chosenPath = std::nullopt;
        QTest::mouseClick(f.popover()->browseButton(), Qt::LeftButton);
        // A second entry shows the cancelled question ran; the target must still hold the first
        // choice.
        QTRY_COMPARE(shownWhileChoosing.size(), 2);
        QCOMPARE(f.popover()->targetField()->text(), chosen);
        QVERIFY(f.tab()->isShowingAddItemPopover());

        // What was chosen is what "添加" adds.
        QTest::mouseClick(f.popover()->addButton(), Qt::LeftButton);
        QCOMPARE(f.storedItems().size(), 1);
        QCOMPARE(f.storedItems().first().target, chosen);
        QCOMPARE(f.storedItems().first().kind, kind);
        QVERIFY(!f.tab()->isShowingAddItemPopover());
    }

    // The dialog behind "浏览…" gives back one file, or one folder accepted where it stands
    // rather than entered; nothing when cancelled. Answered as a user would: once the dialog is
    // the active window (focus in its name field), the name is typed in and the button pressed.
    // Qt's selectFile() is no stand-in for that: with the name field focused it leaves the field
    // as it was and clears the list's selection, so the dialog took nothing whenever it had
    // been activated before the answer came.
    void theFileDialogTakesAFileOrAFolder_data()
    {
        QTest::addColumn<QString>("select"); // relative to the test folder
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("chosen"); // empty: none
        QTest::newRow("file") << u"plan.txt"_s << true << u"plan.txt"_s;
        QTest::newRow("folder") << u"项目"_s << true << u"项目"_s;
        // The cancelled row still types a name but presses the reject button, and expects no path
        // back.
        QTest::newRow("cancelled") << u"plan.txt"_s << false << QString();
    }

    void theFileDialogTakesAFileOrAFolder()
    {
        QFETCH(QString, select);
        QFETCH(bool, accept);
        QFETCH(QString, chosen);
        // A fresh folder holding a subfolder and a file, so both kinds of answer have something
        // real to pick.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkdir(u"项目"_s));
        QVERIFY(StoreFixture::writeFile(dir.filePath(u"plan.txt"_s), "x", false));

        QPointer<QFileDialog> seen;
        QString acceptText;
        QString focused;
        bool pressed = false;
        // The dialog runs its own event loop inside chooseFileOrFolder, so this timer's slot is
        // the only test code that runs while it is open.
        QTimer answer;
        // Polled every 10 ms; the tick count below is measured in these intervals.
        answer.setInterval(10);
        // Counts ticks after the answer has been given, to detect a dialog that never closes.
        int ticksAfterAnswer = 0;
        connect(&answer, &QTimer::timeout, this, [&] {
            // Early ticks return until a file dialog is the active modal window, so the answer
            // comes only once the dialog holds focus.
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isActiveWindow())
                return;
            if (seen) {
                // Still open long after its answer (it entered the folder, or took nothing):
                // closed, so that the comparison below fails rather than the test hanging.
                if (++ticksAfterAnswer > 50)
                    static_cast<QDialog*>(dialog)->reject();
                return;
            }
            // A QPointer, so it turns null when the dialog is deleted; the check after the call
            // relies on that.
            seen = dialog;
            acceptText = dialog->labelText(QFileDialog::Accept);
            // Pointed at the test folder so the typed relative name resolves inside it.
            dialog->setDirectory(dir.path());
            // Found by the dialog's child object names. If either is missing, nothing is pressed,
            // later ticks only count toward the reject, and the test fails on pressed.
            auto* field = dialog->findChild<QLineEdit*>(u"fileNameEdit"_s);
            auto* buttons = dialog->findChild<QDialogButtonBox*>(u"buttonBox"_s);
            if (!field || !buttons)
                return;
            // Recorded before typing; the test then requires that the name field held focus when
            // the answer was given.
            focused = QApplication::focusWidget() == field ? u"name field"_s : u"elsewhere"_s;
            // Typed as an input method commits it, which is how "项目" is typed.
            QInputMethodEvent typed;
            typed.setCommitString(select);
            // Sent synchronously, so the field holds the name before any button is clicked.
            QApplication::sendEvent(field, &typed);
            for (QAbstractButton* button : buttons->buttons()) {
                const QDialogButtonBox::ButtonRole role = buttons->buttonRole(button);
                // Only an enabled button with the wanted role is pressed; if none qualifies,
                // pressed stays false and the test fails.
                if (role == (accept ? QDialogButtonBox::AcceptRole : QDialogButtonBox::RejectRole) && button->isEnabled()) {
                    pressed = true;
                    QTest::mouseClick(button, Qt::LeftButton);
                    return;
                }
            }
        });
        answer.start();
        // A parent for the dialog on the stack; it is never shown.
        QWidget parent;
        // Blocks until the timer answers the dialog or rejects it.
        const std::optional<QString> got = platform::SystemDesktopServices().chooseFileOrFolder(
            &parent, CuratedAddItemPopover::browseDialogTitle, CuratedAddItemPopover::browseAcceptText);
        answer.stop();
        QVERIFY(seen.isNull()); // gone with its answer
        QCOMPARE(focused, u"name field"_s);
        QVERIFY(pressed);
        QCOMPARE(acceptText, CuratedAddItemPopover::browseAcceptText);
        // An accepted answer comes back as an absolute path in the temporary folder; the folder
        // row gets the folder itself, not something inside it.
        QCOMPARE(got.value_or(QString()), chosen.isEmpty() ? QString() : dir.filePath(chosen));
    }

    // -- the tiles ----------------------------------------------------------------------------

    void tilesFollowTheStoreInPlace()
    {
        const FenceItem a = item(u"甲"_s, u"https://a.example"_s);
        // b is pinned yet stays at row 1, so pinning does not move an item to the front of the
        // model.
        const FenceItem b = item(u"乙"_s, u"https://b.example"_s, FenceItemKind::url, true);
        Curated f({a, b});
        QVERIFY(f.show());
        CuratedItemModel* model = f.tab()->itemModel();
        const CuratedItemListView* list = f.tab()->itemList();
        QCOMPARE(f.view->curatedList(), list);
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(list->tileFor(model->index(1, 0)).title(), u"乙"_s);

        // The model must report adds and removals as row changes, not resets; the persistent index
        // below depends on that.
        QSignalSpy resets(model, &QAbstractItemModel::modelReset);
        const QPersistentModelIndex second = model->index(1, 0);
        f.store->addItem(item(u"丙"_s, u"https://c.example"_s), f.fence.id);
        // The rows go from [甲, 乙] to [甲, 乙, 丙] and then to [乙, 丙].
        f.store->removeItem(a.id, f.fence.id);
        QCOMPARE(resets.count(), 0);
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(second.row(), 0); // "乙" moved up with its index
        QCOMPARE(model->index(1, 0).data().toString(), u"丙"_s);
        QCOMPARE(f.tab()->countBadge()->text(), u"2 个快捷入口"_s);
        QCOMPARE(f.view->curatedTab(), f.tab());

        // A folder item is drawn as a directory; nothing is ever drawn selected.
        f.store->addItem(item(u"资料"_s, u"/srv"_s, FenceItemKind::folder), f.fence.id);
        // The folder item is appended third, at row 2.
        QVERIFY(list->tileFor(model->index(2, 0)).isDirectory());
        QVERIFY(!list->tileFor(model->index(1, 0)).isDirectory());
        QVERIFY(!list->tileFor(model->index(0, 0)).isSelected());
    }

    void appearanceFollowsTheFence()
    {
        Curated f({item(u"甲"_s, u"https://a.example"_s)});
        QVERIFY(f.show());
        CuratedItemListView* list = f.tab()->itemList();
        // A grid: tiles side by side, wrapping into rows.
        QCOMPARE(list->flow(), QListView::LeftToRight);
        QVERIFY(list->isWrapping());
        QCOMPARE(list->tint(), FenceTintPalette::mint);
        FenceModel fence = *f.store->fence(f.fence.id);
        fence.style.displayDensity = FenceDisplayDensity::compactList;
        // Density, icon scale and tint change in one update; the same list widget must pick up all
        // three without being replaced.
        fence.style.iconScale = 0.5;
        fence.style.tint = FenceTintPalette::amber;
        f.store->updateFence(fence);
        QCOMPARE(f.tab()->itemList(), list);
        QCOMPARE(list->density(), FenceDisplayDensity::compactList);
        QCOMPARE(list->flow(), QListView::TopToBottom);
        QVERIFY(!list->isWrapping());
        QCOMPARE(list->iconScale(), 0.5);
        QCOMPARE(list->tint(), FenceTintPalette::amber);
        // The tile drawn for a row must take the list's density too, so both layout and drawing
        // switch.
        QCOMPARE(list->tileFor(f.tab()->itemModel()->index(0, 0)).density(), FenceDisplayDensity::compactList);
    }

    void emptyTabShowsZero()
    {
        Curated f({});
        QVERIFY(f.show());
        QCOMPARE(f.tab()->countBadge()->text(), u"0 个快捷入口"_s);
        QCOMPARE(f.tab()->itemModel()->rowCount(), 0);
    }

    void gridColumns_data()
    {
        QTest::addColumn<double>("iconScale");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        // Columns are max(iconScale × 84, 72) to 28 more.
        QTest::newRow("1.0") << 1.0 << 84.0 << 112.0;
        // 0.5 × 84 = 42 is below 72, so the floor applies: columns run from 72 to 100.
        QTest::newRow("0.5") << 0.5 << 72.0 << 100.0;
        // 1.4 × 84 = 117.6 is above the floor, so columns run from 117.6 to 145.6.
        QTest::newRow("1.4") << 1.4 << 117.6 << 145.6;
    }

    void gridColumns()
    {
        QFETCH(double, iconScale);
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        // The widths run from one narrower than any minimum column (50) up to a wide one (1000).
        for (const qreal width : {50.0, 200.0, 336.0, 1000.0}) {
            const CuratedGridColumns columns = CuratedGridColumns::fit(width, iconScale);
            QVERIFY(qFuzzyCompare(columns.minimumWidth, minimum));
            QVERIFY(qFuzzyCompare(columns.maximumWidth, maximum));
            // The 1e-9 slack absorbs floating-point error in the fitted width.
            QVERIFY(columns.width >= minimum - 1e-9 && columns.width <= maximum + 1e-9);
            // The columns with their spacing must fit only when one minimum column fits; at width
            // 50 a single column overflows.
            if (width >= minimum)
                QVERIFY(columns.count * columns.width + (columns.count - 1) * CuratedGridColumns::spacing <= width + 1e-9);
        }
    }

    void clickOnATileLaunchesIt()
    {
        Curated f({item(u"首页"_s, u"https://example.org/home"_s), item(u"文档"_s, u"https://example.org/docs"_s)});
        QVERIFY(f.show());
        CuratedItemListView* list = f.tab()->itemList();
        // Row 1 is used so that a click landing on the first tile would open the wrong URL and
        // fail.
        const QRect tile = list->tileRect(f.tab()->itemModel()->index(1, 0));
        QVERIFY(!tile.isEmpty());
        // tileRect is in viewport coordinates, so the click goes to the viewport, not to the list
        // itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, tile.center());
        // QTRY, because the launch may complete through the event loop after the click returns.
        QTRY_COMPARE(f.openedURLs, QList<QUrl>{QUrl(u"https://example.org/docs"_s)});
        // Launching writes nothing.
        QVERIFY(!f.storedItems().at(1).lastOpenedAt);
    }

    void tileMenu_data()
    {
        QTest::addColumn<bool>("pinned");
        QTest::addColumn<QStringList>("texts");
        // The — entry stands where the separator is; the symbol list below skips separators, so it
        // has three entries for four texts.
        QTest::newRow("unpinned") << false << QStringList{u"打开"_s, u"置顶快捷项"_s, u"—"_s, u"移除入口"_s};
        QTest::newRow("pinned") << true << QStringList{u"打开"_s, u"取消置顶"_s, u"—"_s, u"移除入口"_s};
    }

    void tileMenu()
    {
        QFETCH(bool, pinned);
        const FenceItem first = item(u"甲"_s, u"https://a.example"_s, FenceItemKind::url, pinned);
        const FenceItem second = item(u"乙"_s, u"https://b.example"_s);
        Curated f({first, second});
        const std::unique_ptr<QMenu> menu(f.tab()->createItemMenu(first.id, nullptr));
        QVERIFY(menu);
        QTEST(menuTexts(menu.get()), "texts");
        // The remove action is marked through a dynamic property on the action, not through its
        // text.
        QVERIFY(menuItem(menu.get(), u"移除入口"_s)->property("destructive").toBool());
        QStringList symbols;
        for (const QAction* action : menu->actions()) {
            if (!action->isSeparator())
                symbols.append(action->property("symbolName").toString());
        }
        QCOMPARE(symbols, (QStringList{u"arrow.up.forward.app"_s, pinned ? u"pin.slash"_s : u"pin"_s, u"trash"_s}));

        // The pin flips and the order stays.
        QVERIFY(f.runMenuItem(first.id, pinned ? u"取消置顶"_s : u"置顶快捷项"_s));
        QCOMPARE(f.storedItems().at(0).id, first.id);
        QCOMPARE(f.storedItems().at(0).isPinned, !pinned);
        QCOMPARE(f.storedItems().at(1).isPinned, false);

        // Each runMenuItem builds a fresh menu for the id, so this sees the pin state just saved.
        QVERIFY(f.runMenuItem(first.id, u"打开"_s));
        QCOMPARE(f.openedURLs, QList<QUrl>{QUrl(u"https://a.example"_s)});

        QVERIFY(f.runMenuItem(first.id, u"移除入口"_s));
        QCOMPARE(f.storedItems().size(), 1);
        QCOMPARE(f.storedItems().at(0).id, second.id);
        QCOMPARE(f.tab()->countBadge()->text(), u"1 个快捷入口"_s);
        // Gone: no menu.
        QVERIFY(!f.tab()->createItemMenu(first.id, nullptr));
    }

    void menuOnAnItemGoneSinceDoesNothing()
    {
        const FenceItem gone = item(u"甲"_s, u"https://a.example"_s);
        Curated f({gone});
        // The menu is built while the item exists, and the item is then removed under it.
        const std::unique_ptr<QMenu> menu(f.tab()->createItemMenu(gone.id, nullptr));
        QVERIFY(menu);
        f.store->removeItem(gone.id, f.fence.id);
        // The spy is attached after the removal, so only the stale actions could add to it.
        QSignalSpy changes(f.store.get(), &MorvanteelStore::fencesChanged);
        menuItem(menu.get(), u"置顶快捷项"_s)->trigger();
        menuItem(menu.get(), u"打开"_s)->trigger();
        // The actions may defer their work to the event loop, so it is pumped before checking that
        // nothing happened.
        QCoreApplication::processEvents();
        QCOMPARE(changes.count(), 0);
        QVERIFY(f.openedURLs.isEmpty());
    }

    // -- launching ----------------------------------------------------------------------------

    void ownLinksActInPlace()
    {
        Curated f({});
        const QUuid fenceID = f.fence.id;
        // launch takes an item directly, so no tile is needed for this routing.
        f.tab()->launch(item(u"搜"_s, MorvanteelDeepLink::spotSearch().urlString()));
        // As the fence's search action, the link toggles the panel.
        QCOMPARE(f.asked.spotSearchToggled.count(), 1);
        // Only a toggle is requested; the show request is never used for this link.
        QVERIFY(f.asked.spotSearchShown.isEmpty());
        f.tab()->launch(item(u"整理"_s, MorvanteelDeepLink::smartTidy().urlString()));
        // pages() lists the control center pages asked for; the tidy link asks for smartRules.
        QCOMPARE(f.asked.pages(), QList<std::optional<ControlCenterTab>>{ControlCenterTab::smartRules});
        QVERIFY(f.openedURLs.isEmpty());

        f.tab()->launch(item(u"围栏"_s, MorvanteelDeepLink::openFence(fenceID).urlString()));
        QCOMPARE(f.store->selectedFenceID(), std::optional<QUuid>(fenceID));
        // f.archive is the fixture's other workspace, so following the link must make it active.
        f.tab()->launch(item(u"归档"_s, MorvanteelDeepLink::switchWorkspace(f.archive).urlString()));
        QCOMPARE(f.store->activeWorkspaceID(), f.archive);
        QVERIFY(f.openedURLs.isEmpty() && f.startedPrograms.isEmpty());
    }

    // Nothing reaches the system or the program; a target that cannot be run says so.
    void targetsThatDoNothing_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("status"); // empty: none
        // The uuids are random and name nothing; the row needs only that no action and no status
        // result.
        QTest::newRow("run item") << MorvanteelDeepLink::runItem(newUuid(), newUuid()).urlString() << QString();
        QTest::newRow("toggle task") << MorvanteelDeepLink::toggleTask(newUuid(), newUuid()).urlString() << QString();
        QTest::newRow("invalid url") << u"not a url"_s << u"无法打开“not a url”：不是绝对路径或网址"_s;
    }

    void targetsThatDoNothing()
    {
        QFETCH(QString, target);
        QFETCH(QString, status);
        Curated f({});
        QSignalSpy changes(f.store.get(), &MorvanteelStore::fencesChanged);
        f.tab()->launch(item(u"x"_s, target));
        QVERIFY(f.nothingLeft());
        QCOMPARE(changes.count(), 0);
        // value_or turns "no status" into an empty string, which matches the empty status column.
        QCOMPARE(f.store->lastStatusMessage().value_or(QString()), status);
    }

    void otherOwnLinksGoToTheDeepLinkHandler()
    {
        Curated f({});
        const QUrl unknown(u"morvanteel://not-a-verb/x"_s);
        // Not through the desktop, which would start a second instance only to forward it back.
        f.tab()->launch(item(u"x"_s, unknown.toString()));
        QCOMPARE(f.asked.deepLinks(), QList<QUrl>{unknown});
        QVERIFY(f.openedURLs.isEmpty());
    }

    void launchPlans_data()
    {
        QTest::addColumn<QString>("target"); // "$DIR" is the test folder
        QTest::addColumn<FenceItemKind>("kind");
        QTest::addColumn<QString>("step");   // "open URL", "start PROGRAM ARGS…" or "refuse STATUS"
        // Read at run time, since the expected URL depends on the account running the tests.
        const QString home = QDir::homePath();
        // A path opens as a file; "~" is the home folder. Only an app item starts an
        // executable file; any item starts a desktop entry it can read, and opens the rest.
        QTest::newRow("tilde path") << u"~"_s << FenceItemKind::folder << u"open "_s + QUrl::fromLocalFile(home).toString();
        // A file moved, renamed or deleted since the item was made: said, by name.
        QTest::newRow("missing file") << u"$DIR/moved.txt"_s << FenceItemKind::file
                                      << u"refuse 无法打开“$DIR/moved.txt”：找不到这个文件，它可能已被移动、改名或删除"_s;
        // notes.txt is a file, so no path can pass through it; this is reported the same way as a
        // missing file.
        QTest::newRow("missing folder on the way") << u"$DIR/notes.txt/x"_s << FenceItemKind::file
                                                   << u"refuse 无法打开“$DIR/notes.txt/x”：找不到这个文件，它可能已被移动、改名或删除"_s;
        QTest::newRow("web link") << u"https://example.org/a?b=1"_s << FenceItemKind::url
                                  << u"open https://example.org/a?b=1"_s;
        QTest::newRow("scheme") << u"shortcuts://run-shortcut?name=x"_s << FenceItemKind::shortcut
                                << u"open shortcuts://run-shortcut?name=x"_s;
        QTest::newRow("relative text") << u"not a url"_s << FenceItemKind::url
                                       << u"refuse 无法打开“not a url”：不是绝对路径或网址"_s;
        QTest::newRow("bare name") << u"notes.txt"_s << FenceItemKind::file
                                   << u"refuse 无法打开“notes.txt”：不是绝对路径或网址"_s;
        // With nothing to name, the status names the item by its title x instead.
        QTest::newRow("empty") << QString() << FenceItemKind::url << u"refuse 无法打开“x”：没有填写路径或网址"_s;
        QTest::newRow("blank") << u"  "_s << FenceItemKind::url << u"refuse 无法打开“x”：没有填写路径或网址"_s;
        QTest::newRow("app executable") << u"$DIR/tool"_s << FenceItemKind::app << u"start $DIR/tool"_s;
        // The same executable an app item starts is only opened when the item is a file.
        QTest::newRow("file executable") << u"$DIR/tool"_s << FenceItemKind::file << u"open file://$DIR/tool"_s;
        QTest::newRow("app not executable") << u"$DIR/notes.txt"_s << FenceItemKind::app
                                            << u"open file://$DIR/notes.txt"_s;
        QTest::newRow("app missing") << u"$DIR/gone"_s << FenceItemKind::app
                                     << u"refuse 无法打开“$DIR/gone”：找不到这个文件，它可能已被移动、改名或删除"_s;
        // A readable desktop entry starts even for a file item; %U is dropped from the Exec line.
        QTest::newRow("desktop entry") << u"$DIR/editor.desktop"_s << FenceItemKind::file
                                       << u"start editor --new-window"_s;
        // Terminal=true gives no command from desktopEntryCommand, so the entry is opened instead.
        QTest::newRow("terminal entry") << u"$DIR/term.desktop"_s << FenceItemKind::app
                                        << u"open file://$DIR/term.desktop"_s;
    }

    void launchPlans()
    {
        QFETCH(QString, target);
        QFETCH(FenceItemKind, kind);
        QFETCH(QString, step);
        QTemporaryDir dir;
        // The last argument marks the file executable: tool gets true and notes.txt false, which
        // gives the two app rows their different outcomes.
        QVERIFY(StoreFixture::writeFile(dir.filePath(u"tool"_s), "#!/bin/sh\n", true));
        QVERIFY(StoreFixture::writeFile(dir.filePath(u"notes.txt"_s), "x", false));
        QVERIFY(StoreFixture::writeFile(dir.filePath(u"editor.desktop"_s),
                         "[Desktop Entry]\nType=Application\nName=Editor\nExec=editor --new-window %U\n", false));
        QVERIFY(StoreFixture::writeFile(dir.filePath(u"term.desktop"_s),
                         "[Desktop Entry]\nType=Application\nExec=top\nTerminal=true\n", false));
        // The table writes paths under $DIR; the same substitution goes into the target and the
        // expected step so they compare.
        target.replace(u"$DIR"_s, dir.path());
        step.replace(u"$DIR"_s, dir.path());

        // plan only decides and carries nothing out, so no fixture or services are needed.
        const CuratedLaunch::Step planned = CuratedLaunch::plan(item(u"x"_s, target, kind));
        QString got;
        // The step holds one of three alternatives; an unmatched one leaves got empty and the
        // comparison fails.
        if (const auto* open = std::get_if<CuratedLaunch::OpenURL>(&planned))
            got = u"open "_s + open->url.toString();
        else if (const auto* start = std::get_if<CuratedLaunch::StartProgram>(&planned))
            got = (QStringList{u"start"_s, start->program} + start->arguments).join(u' ');
        else if (const auto* refused = std::get_if<CuratedLaunch::Refused>(&planned))
            got = u"refuse "_s + refused->status;
        QCOMPARE(got, step);
    }

    void launchStartsThroughTheOpener()
    {
        QTemporaryDir dir;
        // %c becomes the Name and %f vanishes, so the arguments come out as --title Viewer.
        QVERIFY(StoreFixture::writeFile(dir.filePath(u"viewer.desktop"_s),
                         "[Desktop Entry]\nType=Application\nExec=/usr/bin/viewer --title %c %f\nName=Viewer\n"
                         "Path=/srv/work\n",
                         false));
        Curated f({});
        f.tab()->launch(item(u"看图"_s, dir.filePath(u"viewer.desktop"_s), FenceItemKind::app));
        QCOMPARE(f.startedPrograms.size(), 1);
        QCOMPARE(f.startedPrograms.first().program, u"/usr/bin/viewer"_s);
        QCOMPARE(f.startedPrograms.first().arguments, (QStringList{u"--title"_s, u"Viewer"_s}));
        // The entry's Path key becomes the working directory.
        QCOMPARE(f.startedPrograms.first().workingDirectory, u"/srv/work"_s);
        QVERIFY(f.openedURLs.isEmpty());
    }

    // -- desktop entries ----------------------------------------------------------------------

    void splitDesktopExec_data()
    {
        QTest::addColumn<QString>("exec");
        QTest::addColumn<QStringList>("arguments"); // {"<none>"} when it cannot be read
        const QStringList none{u"<none>"_s};
        // Spaces split; double quotes hold one argument in which \" \` \$ \\ stand for the
        // character; file and URL codes vanish, %% is %, %c the name, %k the entry, %i the icon.
        QTest::newRow("plain") << u"app --flag"_s << QStringList{u"app"_s, u"--flag"_s};
        QTest::newRow("field codes dropped") << u"app %U --x %f"_s << QStringList{u"app"_s, u"--x"_s};
        // A code inside a word is removed, and the rest of the word stays as one argument.
        QTest::newRow("code inside an argument") << u"app --file=%f"_s << QStringList{u"app"_s, u"--file="_s};
        QTest::newRow("percent") << u"app 100%%"_s << QStringList{u"app"_s, u"100%"_s};
        QTest::newRow("name, entry, icon") << u"app %c %k %i"_s
                                           << QStringList{u"app"_s, u"Name"_s, u"/e.desktop"_s, u"--icon"_s, u"ic"_s};
        QTest::newRow("quoted") << u"\"/opt/My App/run\" \"a b\""_s << QStringList{u"/opt/My App/run"_s, u"a b"_s};
        // Without C++ escaping, the Exec line is: app "say \"hi\" \$HOME \\".
        QTest::newRow("escapes in quotes") << u"app \"say \\\"hi\\\" \\$HOME \\\\\""_s
                                           << QStringList{u"app"_s, u"say \"hi\" $HOME \\"_s};
        // An empty quoted pair yields one empty argument, while extra spaces yield none.
        QTest::newRow("empty quoted") << u"app \"\""_s << QStringList{u"app"_s, QString()};
        QTest::newRow("extra spaces") << u"  app   x  "_s << QStringList{u"app"_s, u"x"_s};
        // What only a shell would read is not started without one.
        QTest::newRow("pipe") << u"app | tee log"_s << none;
        QTest::newRow("semicolon") << u"app;rm x"_s << none;
        QTest::newRow("single quotes") << u"sh -c 'x'"_s << none;
        QTest::newRow("variable") << u"app $HOME"_s << none;
        QTest::newRow("open quote") << u"app \"x"_s << none;
        // Inside quotes only the four listed escapes are allowed, so \n is rejected.
        QTest::newRow("bad escape in quotes") << u"app \"\\n\""_s << none;
        QTest::newRow("unknown code") << u"app %z"_s << none;
        QTest::newRow("lone percent") << u"app %"_s << none;
        QTest::newRow("empty") << QString() << none;
        // What is left after the code is dropped is empty, so there is no program and the line is
        // rejected.
        QTest::newRow("only a code") << u"%U"_s << none;
    }

    void splitDesktopExec()
    {
        QFETCH(QString, exec);
        // A fixed name, icon and entry path let the %c, %i and %k rows check what they expand to.
        const std::optional<QStringList> split = mv::splitDesktopExec(exec, u"Name"_s, u"ic"_s, u"/e.desktop"_s);
        QTEST(split.value_or(QStringList{u"<none>"_s}), "arguments");
    }

    void desktopEntryCommand_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("command"); // program and arguments joined by "|", or "<none>"
        // Only the [Desktop Entry] group counts; its Exec is string-unescaped first.
        QTest::newRow("application") << QByteArray("# c\n[Desktop Entry]\nType = Application\nExec = app %F\n")
                                     << u"app"_s;
        QTest::newRow("escaped space") << QByteArray("[Desktop Entry]\nType=Application\nExec=app a\\sb\n")
                                       << u"app|a|b"_s; // unescaped first, so the space splits
        QTest::newRow("action group ignored")
            << QByteArray("[Desktop Entry]\nType=Application\nExec=app\n[Desktop Action new]\nExec=app --new\n")
            << u"app"_s;
        // An Exec key in an earlier group does not count.
        QTest::newRow("exec only in another group")
            << QByteArray("[Other]\nExec=app\n[Desktop Entry]\nType=Application\n") << u"<none>"_s;
        // A Link entry gives no command.
        QTest::newRow("link") << QByteArray("[Desktop Entry]\nType=Link\nURL=https://example.org\n") << u"<none>"_s;
        QTest::newRow("terminal") << QByteArray("[Desktop Entry]\nType=Application\nExec=top\nTerminal=true\n")
                                  << u"<none>"_s;
        // The program must be an absolute path; a relative one gives no command.
        QTest::newRow("relative program") << QByteArray("[Desktop Entry]\nType=Application\nExec=bin/app\n")
                                          << u"<none>"_s;
        QTest::newRow("no exec") << QByteArray("[Desktop Entry]\nType=Application\n") << u"<none>"_s;
    }

    void desktopEntryCommand()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QString, command);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"e.desktop"_s);
        QVERIFY(StoreFixture::writeFile(path, contents, false));
        const std::optional<CuratedLaunch::StartProgram> start = mv::desktopEntryCommand(path);
        // Joined with | so that spaces and empty arguments stay visible in the comparison.
        const QString got = start ? (QStringList{start->program} + start->arguments).join(u'|') : u"<none>"_s;
        QCOMPARE(got, command);
    }
};

// QTEST_MAIN creates a full QApplication, which the widget tests need.
QTEST_MAIN(TestCuratedTabView)
#include "tst_curatedtabview.moc"
