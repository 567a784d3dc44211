/*
 * Tests the appearance page. LabFixture builds a seeded store through StoreFixture, shows an
 * AppearanceLabTabView over it, and changes fence styles or global preferences through the store.
 * Tests check the value formats of labels, slider ends, the fixed texts, when the idle row shows,
 * and that picking a fence moves every control. They also check that each control writes only its
 * own field, that a wheel over an unfocused control scrolls the page, swatch retaps, the wallpaper
 * block and the preview's collapse. Most tests compare savedStateWrites and stateOnDisk before and
 * after, so the exact number of saves is part of what is tested. The last test saves pictures of
 * the page to the build folder.
 */
#include "core/models/JsonCodec.h"
#include "core/store/support/StoreFixture.h"
#include "design/DesignEnvironment.h"
#include "design/FenceHeaderView.h"
#include "design/FenceItemGridTile.h"
#include "design/FenceRollUpPillView.h"
#include "design/GlassTextLabel.h"
#include "desktop/commands/DesktopCommands.h"
#include "desktop/controlcenter/AppearanceLabTabView.h"
#include "desktop/controlcenter/BackupCardView.h"
#include "desktop/controlcenter/ControlCenterPages.h"
#include "desktop/controlcenter/ControlCenterView.h"
#include "desktop/controlcenter/FenceLabSectionView.h"
#include "desktop/controlcenter/GlobalPhysicsCardView.h"
#include "desktop/controlcenter/LabControls.h"
#include "desktop/controlcenter/QuickControlSwitch.h"
#include "desktop/panels/DesktopPanelManager.h"
#include "support/FakeDesktopServices.h"

#include <QComboBox>
#include <QDir>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest>

#include <memory>

using namespace mv;
using namespace Qt::StringLiterals;

namespace {

// A seeded store on a temporary folder and the appearance page over it, shown.
struct LabFixture : StoreFixture {
    // The store is declared first and the page last. Members are destroyed in reverse order, so
    // the page goes before the store it reads.
    std::unique_ptr<MorvanteelStore> store = makeStore();
    DesignEnvironment environment;
    FakeDesktopServices services;
    std::unique_ptr<AppearanceLabTabView> page;

    // Passing false leaves the page unbuilt, so a test can change the store first and then call
    // open().
    explicit LabFixture(bool showPage = true)
    {
        if (showPage)
            open();
    }

    void open()
    {
        page = std::make_unique<AppearanceLabTabView>(*store, services, environment);
        page->resize(1100, 900);
        page->show();
        // Ends the whole run when the page is not exposed, since no later step could work.
        if (!QTest::qWaitForWindowExposed(page.get()))
            qFatal("the appearance page was not exposed");
    }

    GlobalPhysicsCardView* global() const { return page->globalCard(); }
    FenceLabSectionView* lab() const { return page->fenceLab(); }

    // first() and second() need at least two active fences in the seeded store.
    FenceModel first() const { return store->activeFences().at(0); }
    FenceModel second() const { return store->activeFences().at(1); }
    // value() needs the id to name a stored fence.
    FenceModel stored(const QUuid& id) const { return store->fence(id).value(); }

    // The first active fence with `change` made to its style, stored and saved.
    void restyle(const QUuid& id, const std::function<void(FenceStyleConfig&)>& change) const
    {
        // Reads the fence fresh from the store and changes only its style, so other fields changed
        // since, such as a moved frame, are kept.
        FenceModel fence = stored(id);
        change(fence.style);
        store->updateFence(fence);
    }

    void setPreference(const std::function<void(GlobalPreferences&)>& change) const
    {
        GlobalPreferences preferences = store->preferences();
        change(preferences);
        // The preferences go in through restoreWith and are then saved explicitly.
        QVERIFY(restoreWith(*store, [&](auto& state) { state.preferences = preferences; }));
        store->save();
    }

    // Steps through the picker with the arrow keys, one row at a time, so each step goes through
    // the picker as a user's would. For example, going from row 0 to row 1 takes one Down.
    void choosePickerRow(int row) const
    {
        QComboBox* picker = lab()->fencePicker();
        picker->setFocus();
        while (picker->currentIndex() < row)
            QTest::keyClick(picker, Qt::Key_Down);
        while (picker->currentIndex() > row)
            QTest::keyClick(picker, Qt::Key_Up);
    }
};

// Which label a labelFormats row checks.
enum class LabLabel { gap, threshold, opacity, corner, iconScale, idle };

} // namespace

// Delivers an input event as the window system does: spontaneous, so that the application
// hands a wheel turn that a control leaves on to the control's parents.
bool qt_sendSpontaneousEvent(QObject* receiver, QEvent* event)
{
    return QCoreApplication::sendSpontaneousEvent(receiver, event);
}

namespace {

// One notch of a mouse wheel over the middle of `control`, down (towards the page's end) or up.
void turnWheel(QWidget* control, bool down)
{
    // Aims at the centre in the control's own coordinates. In Qt's angle delta, 120 is one notch,
    // and negative is towards the user, which scrolls down.
    const QPointF at = QRectF(control->rect()).center();
    QWheelEvent wheel(at, control->mapToGlobal(at), QPoint(), QPoint(0, down ? -120 : 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    qt_sendSpontaneousEvent(control, &wheel);
}

} // namespace

// Lets LabLabel serve as a QTest data column.
Q_DECLARE_METATYPE(LabLabel)

class AppearanceLabTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Standard paths go to test locations, keeping the tests away from the user's own files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // -- what the controls show ------------------------------------------------------------

    void labelFormats_data()
    {
        // Points are the whole part, never rounded; fractions are percentages without places;
        // the scale has two places.
        QTest::addColumn<LabLabel>("label");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("gap at its least") << LabLabel::gap << 4.0 << u"磁吸间距 (4 pt)"_s;
        QTest::newRow("gap at its most") << LabLabel::gap << 32.0 << u"磁吸间距 (32 pt)"_s;
        // 12.9 shows as 12: the whole part, not the rounded value.
        QTest::newRow("gap between") << LabLabel::gap << 12.9 << u"磁吸间距 (12 pt)"_s;
        QTest::newRow("threshold at its most") << LabLabel::threshold << 30.0 << u"磁吸阈值 (30 pt)"_s;
        QTest::newRow("opacity at its least") << LabLabel::opacity << 0.35 << u"35%"_s;
        QTest::newRow("opacity at its most") << LabLabel::opacity << 1.0 << u"100%"_s;
        QTest::newRow("opacity neutral") << LabLabel::opacity << 0.72 << u"72%"_s;
        QTest::newRow("corner 10.7") << LabLabel::corner << 10.7 << u"10 pt"_s;
        QTest::newRow("icon scale at its most") << LabLabel::iconScale << 1.35 << u"1.35x"_s;
        QTest::newRow("icon scale neutral") << LabLabel::iconScale << 1.0 << u"1.00x"_s;
        QTest::newRow("idle opacity") << LabLabel::idle << 0.5 << u"50%"_s;
    }

    void labelFormats()
    {
        QFETCH(LabLabel, label);
        QFETCH(double, value);
        QFETCH(QString, text);

        LabFixture f;
        const QUuid id = f.first().id;
        // Global fade on, so the idle-opacity row and its label show.
        f.setPreference([](GlobalPreferences& preferences) { preferences.chameleonGlobalEnabled = true; });
        GlassTextLabel* shown = nullptr;
        switch (label) {
        case LabLabel::gap:
            f.setPreference([value](GlobalPreferences& preferences) { preferences.snapGap = value; });
            shown = f.global()->gapLabel();
            break;
        case LabLabel::threshold:
            f.setPreference([value](GlobalPreferences& preferences) { preferences.snapThreshold = value; });
            shown = f.global()->thresholdLabel();
            break;
        case LabLabel::opacity:
            f.restyle(id, [value](FenceStyleConfig& style) { style.glassOpacity = value; });
            shown = f.lab()->opacityValue();
            break;
        case LabLabel::corner:
            f.restyle(id, [value](FenceStyleConfig& style) { style.cornerRadius = value; });
            shown = f.lab()->cornerValue();
            break;
        case LabLabel::iconScale:
            f.restyle(id, [value](FenceStyleConfig& style) { style.iconScale = value; });
            shown = f.lab()->iconScaleValue();
            break;
        case LabLabel::idle:
            f.restyle(id, [value](FenceStyleConfig& style) { style.idleOpacity = value; });
            shown = f.lab()->idleOpacityValue();
            break;
        }
        // The label is read after the store changed, so it must follow store changes made while
        // the page is shown.
        QCOMPARE(shown->text(), text);
    }

    // The snapping sliders stop at their ends in whole points: 4 and 32, 4 and 30.
    void snappingSlidersStopAtTheirEnds()
    {
        LabFixture f;
        LabSlider* gap = f.global()->gapSlider();
        LabSlider* threshold = f.global()->thresholdSlider();
        gap->setFocus();
        // End and Home go to the ends. Right moves one step, from 4 to 5.
        QTest::keyClick(gap, Qt::Key_End);
        QCOMPARE(f.store->preferences().snapGap, 32.0);
        QTest::keyClick(gap, Qt::Key_Home);
        QCOMPARE(f.store->preferences().snapGap, 4.0);
        QTest::keyClick(gap, Qt::Key_Right);
        QCOMPARE(f.store->preferences().snapGap, 5.0);
        QCOMPARE(f.global()->gapLabel()->text(), u"磁吸间距 (5 pt)"_s);
        threshold->setFocus();
        QTest::keyClick(threshold, Qt::Key_End);
        QCOMPARE(f.store->preferences().snapThreshold, 30.0);
        QCOMPARE(f.global()->thresholdLabel()->text(), u"磁吸阈值 (30 pt)"_s);
        // The file on disk holds the last values, so the keyed changes were saved.
        const auto saved = decodeDocument(f.stateOnDisk());
        QCOMPARE(saved.value().preferences.snapGap, 5.0);
        QCOMPARE(saved.value().preferences.snapThreshold, 30.0);
    }

    // The texts name this desktop's key.
    void theTexts()
    {
        LabFixture f;
        QCOMPARE(f.page->titleLabel()->text(), u"外观与液态玻璃实验室"_s);
        QCOMPARE(f.global()->snappingSwitch()->text(), u"启用磁吸对齐（拖动时按住 Alt 可临时绕过）"_s);
        QCOMPARE(f.global()->chameleonSwitch()->text(), u"全局 Chameleon 闲置柔化淡出"_s);
        QCOMPARE(f.global()->autoTidySwitch()->text(), u"拖入文件后自动触发规则提示"_s);
        QCOMPARE(f.lab()->hoverUnrollSwitch()->text(), u"悬停卷起自动展开 (Hover Unroll)"_s);
        QCOMPARE(f.lab()->chameleonSwitch()->text(), u"单围栏 Chameleon 闲置隐退"_s);
        QCOMPARE(f.lab()->densityPicker()->titles(), (QStringList{u"图标网格"_s, u"紧凑列表"_s}));
        QCOMPARE(f.lab()->tintSwatch(FenceTintPalette::amber)->toolTip(), u"琥珀暖光"_s);
        QCOMPARE(f.global()->wallpaperSwatch(WallpaperPreset::midnightOcean)->toolTip(), u"深海夜幕"_s);
        QCOMPARE(f.lab()->sampleTile(0)->title(), u"设计稿.fig"_s);
        QCOMPARE(f.lab()->sampleTile(1)->title(), u"方案文档.md"_s);
        QCOMPARE(f.lab()->preview()->size(), QSize(360, 290));
        // No switch names the Option or Command key.
        for (const QuickControlSwitch* control : f.page->findChildren<QuickControlSwitch*>())
            QVERIFY2(!control->text().contains(u"Option"_s) && !control->text().contains(u"Command"_s),
                     qPrintable(control->text()));
    }

    void theIdleRowFollowsTheFade_data()
    {
        // Shown exactly when the desktop fades the fence while idle: its own switch or the
        // global one.
        QTest::addColumn<bool>("fenceFade");
        QTest::addColumn<bool>("globalFade");
        QTest::newRow("neither") << false << false;
        QTest::newRow("the fence's") << true << false;
        QTest::newRow("the global one") << false << true;
        QTest::newRow("both") << true << true;
    }

    void theIdleRowFollowsTheFade()
    {
        QFETCH(bool, fenceFade);
        QFETCH(bool, globalFade);

        // The page is built only after every fence's fade and the global fade are off and the
        // first fence's is set, so the first view depends on fenceFade alone.
        LabFixture f(false);
        for (const FenceModel& fence : f.store->activeFences())
            f.restyle(fence.id, [](FenceStyleConfig& style) { style.chameleonFadeEnabled = false; });
        f.setPreference([](GlobalPreferences& preferences) { preferences.chameleonGlobalEnabled = false; });
        f.restyle(f.first().id, [fenceFade](FenceStyleConfig& style) { style.chameleonFadeEnabled = fenceFade; });
        f.open();
        QVERIFY(f.lab()->idleOpacityRow()->isHidden() == !fenceFade);

        // The global switch, flipped in the card, decides for every fence.
        if (globalFade)
            QTest::mouseClick(f.global()->chameleonSwitch(), Qt::LeftButton);
        QCOMPARE(f.store->preferences().chameleonGlobalEnabled, globalFade);
        QCOMPARE(f.lab()->idleOpacityRow()->isVisible(), fenceFade || globalFade);
        // The second fence's fade was turned off above, so for it only the global switch decides.
        f.choosePickerRow(1);
        QCOMPARE(f.lab()->shownFenceID(), f.second().id);
        QCOMPARE(f.lab()->idleOpacityRow()->isVisible(), globalFade);

        // The fence's own switch, flipped in the lab.
        QTest::mouseClick(f.lab()->chameleonSwitch(), Qt::LeftButton);
        QVERIFY(f.stored(f.second().id).style.chameleonFadeEnabled);
        QVERIFY(f.lab()->idleOpacityRow()->isVisible());
    }

    // -- choosing and writing ------------------------------------------------------------------

    // Picking another fence selects it in the store, and every control, highlight and the
    // preview follow it.
    void pickingAFenceMovesTheLab()
    {
        LabFixture f;
        const FenceModel first = f.first();
        const FenceModel second = f.second();
        // The two fences differ in tint, opacity and density, so a control that failed to follow
        // the pick would still show the first fence's value.
        f.restyle(first.id, [](FenceStyleConfig& style) {
            style.tint = FenceTintPalette::mint;
            style.glassOpacity = 0.9;
        });
        f.restyle(second.id, [](FenceStyleConfig& style) {
            style.tint = FenceTintPalette::violet;
            style.glassOpacity = 0.5;
            style.displayDensity = FenceDisplayDensity::compactList;
        });
        QCOMPARE(f.lab()->shownFenceID(), first.id);
        QCOMPARE(f.lab()->fencePicker()->count(), f.store->activeFences().size());
        QCOMPARE(f.lab()->fencePicker()->currentText(), first.title);

        f.choosePickerRow(1);
        QCOMPARE(f.store->selectedFenceID(), std::optional<QUuid>(second.id));
        QCOMPARE(f.lab()->shownFenceID(), second.id);
        QCOMPARE(f.lab()->fencePicker()->currentText(), second.title);
        QVERIFY(f.lab()->tintSwatch(FenceTintPalette::violet)->isCurrent());
        QVERIFY(!f.lab()->tintSwatch(FenceTintPalette::mint)->isCurrent());
        QCOMPARE(f.lab()->controlsCard()->modifier().tint, FenceTintPalette::violet);
        QCOMPARE(f.lab()->opacityValue()->text(), u"50%"_s);
        QCOMPARE(f.lab()->densityPicker()->currentIndex(), 1);
        QCOMPARE(f.lab()->previewHeader()->title(), second.title);
        QCOMPARE(f.lab()->expandedPreview()->modifier().glassOpacity, 0.5);
        QCOMPARE(f.lab()->sampleTile(0)->density(), FenceDisplayDensity::compactList);

        // A selection that names no active fence shows the first one.
        f.store->selectFence(mv::newUuid());
        QCOMPARE(f.lab()->shownFenceID(), first.id);
        QCOMPARE(f.lab()->fencePicker()->currentText(), first.title);
    }

    void eachControlWritesOneField_data()
    {
        // Each control of the lab writes its one style field of the fence as the store holds
        // it then: a desktop move made after the page was drawn stays.
        QTest::addColumn<QString>("control");
        QTest::newRow("tint swatch") << u"tint"_s;
        QTest::newRow("opacity slider") << u"opacity"_s;
        QTest::newRow("corner slider") << u"corner"_s;
        QTest::newRow("icon scale slider") << u"iconScale"_s;
        QTest::newRow("density") << u"density"_s;
        QTest::newRow("hover unroll") << u"hover"_s;
        QTest::newRow("chameleon") << u"chameleon"_s;
    }

    void eachControlWritesOneField()
    {
        QFETCH(QString, control);

        LabFixture f;
        const QUuid id = f.first().id;
        // Grid first, so the click on the density picker's second segment is a change.
        f.restyle(id, [](FenceStyleConfig& style) { style.displayDensity = FenceDisplayDensity::grid; });
        // The frame is moved after the page was drawn. The control's write must keep the move, so
        // it has to start from the fence as stored, not from the one the page loaded.
        FenceFrameRect moved = f.stored(id).desktopFrame;
        moved.x += 140;
        moved.y += 60;
        f.store->updateDesktopFrame(id, moved);
        const FenceModel before = f.stored(id);
        // Taken before the change: each control must cause exactly one save and one reload
        // request.
        const int writes = f.savedStateWrites();
        const int snapshots = f.reloader->requestCount();

        FenceStyleConfig expected = before.style;
        // End takes a slider to its top, so the expected values are the maxima: opacity 1.0,
        // corner 32 and icon scale 1.35.
        const auto keyOn = [](LabSlider* slider) {
            slider->setFocus();
            QTest::keyClick(slider, Qt::Key_End);
        };
        if (control == u"tint") {
            QTest::mouseClick(f.lab()->tintSwatch(FenceTintPalette::rose), Qt::LeftButton);
            expected.tint = FenceTintPalette::rose;
        } else if (control == u"opacity") {
            keyOn(f.lab()->opacitySlider());
            expected.glassOpacity = 1.0;
        } else if (control == u"corner") {
            keyOn(f.lab()->cornerSlider());
            expected.cornerRadius = 32;
        } else if (control == u"iconScale") {
            keyOn(f.lab()->iconScaleSlider());
            expected.iconScale = 1.35;
        } else if (control == u"density") {
            LabSegmentedPicker* picker = f.lab()->densityPicker();
            QTest::mouseClick(picker, Qt::LeftButton, {}, picker->segmentRect(1).center());
            expected.displayDensity = FenceDisplayDensity::compactList;
        } else if (control == u"hover") {
            QTest::mouseClick(f.lab()->hoverUnrollSwitch(), Qt::LeftButton);
            expected.hoverUnrollEnabled = !before.style.hoverUnrollEnabled;
        } else {
            QTest::mouseClick(f.lab()->chameleonSwitch(), Qt::LeftButton);
            expected.chameleonFadeEnabled = !before.style.chameleonFadeEnabled;
        }

        const FenceModel after = f.stored(id);
        QCOMPARE(after.style, expected);
        QCOMPARE(after.desktopFrame, moved);
        // Apart from style and updatedAt, the fence must equal what it was before.
        FenceModel rest = after;
        rest.style = before.style;
        rest.updatedAt = before.updatedAt;
        QCOMPARE(rest, before);
        QCOMPARE(f.savedStateWrites(), writes + 1);
        QCOMPARE(f.reloader->requestCount(), snapshots + 1);
        QCOMPARE(decodeDocument(f.stateOnDisk()).value().fences, f.store->fences());
    }

    void aWheelOverAControlNotInUseScrollsThePage_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("glass opacity") << u"opacity"_s;
        QTest::newRow("corner radius") << u"corner"_s;
        QTest::newRow("icon scale") << u"iconScale"_s;
        QTest::newRow("idle opacity") << u"idle"_s;
        QTest::newRow("snapping gap") << u"gap"_s;
        QTest::newRow("snapping threshold") << u"threshold"_s;
        QTest::newRow("fence picker") << u"fencePicker"_s;
    }
    // The wheel turned over a slider or the fence picker while the page scrolls past it changes
    // nothing: the page scrolls on. Once clicked into, the control takes the wheel.
    void aWheelOverAControlNotInUseScrollsThePage()
    {
        QFETCH(QString, control);
        // The page is built only after the global fade is on, so the idle slider exists and shows.
        LabFixture f(false);
        // The idle-opacity row shows.
        f.setPreference([](GlobalPreferences& preferences) { preferences.chameleonGlobalEnabled = true; });
        f.open();
        // Lower than the page: it scrolls.
        f.page->resize(1100, 420);
        f.page->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.page.get()));
        const QHash<QString, QWidget*> controls{
            {u"opacity"_s, f.lab()->opacitySlider()},  {u"corner"_s, f.lab()->cornerSlider()},
            {u"iconScale"_s, f.lab()->iconScaleSlider()}, {u"idle"_s, f.lab()->idleOpacitySlider()},
            {u"gap"_s, f.global()->gapSlider()},       {u"threshold"_s, f.global()->thresholdSlider()},
            {u"fencePicker"_s, f.lab()->fencePicker()}};
        QWidget* target = controls.value(control);
        QVERIFY(target);
        QVERIFY(target->isVisible());
        // Brings the control into view, so the wheel's point lies on it.
        f.page->ensureWidgetVisible(target);
        // Focus on the page, so the control is not in use.
        f.page->setFocus();
        QVERIFY(!target->hasFocus());
        QScrollBar* scroll = f.page->verticalScrollBar();
        QVERIFY(scroll->maximum() > 0);
        const int scrolled = scroll->value();
        const auto shown = [target] {
            if (auto* slider = qobject_cast<LabSlider*>(target))
                return slider->value();
            // Only the fence picker in the table is not a LabSlider.
            return static_cast<QComboBox*>(target)->currentIndex();
        };
        const int value = shown();
        const QList<FenceModel> fences = f.store->fences();
        const GlobalPreferences preferences = f.store->preferences();
        const std::optional<QUuid> selected = f.store->selectedFenceID();
        const int writes = f.savedStateWrites();

        // Down, unless the page is at its end already.
        turnWheel(target, scrolled < scroll->maximum());
        QCOMPARE(shown(), value);
        QCOMPARE(f.store->fences(), fences);
        QCOMPARE(f.store->preferences(), preferences);
        QCOMPARE(f.store->selectedFenceID(), selected);
        QCOMPARE(f.savedStateWrites(), writes);
        QVERIFY(scroll->value() != scrolled);

        // Clicked into (or tabbed to), the control is the user's: the wheel is its own.
        f.page->ensureWidgetVisible(target);
        // The focus reason of a click, which makes the control take the wheel.
        target->setFocus(Qt::MouseFocusReason);
        QVERIFY(target->hasFocus());
        const int pageAt = scroll->value();
        turnWheel(target, true);
        QVERIFY(shown() != value);
        QCOMPARE(scroll->value(), pageAt);
        // The picker starts on the first fence, so one notch down selects the second. A slider
        // instead writes and saves.
        if (control == u"fencePicker")
            QCOMPARE(f.store->selectedFenceID(), std::optional(f.second().id));
        else
            QVERIFY(f.savedStateWrites() > writes);
    }

    // A drag is many changes, each written and saved.
    void aSliderDragSavesEachStep()
    {
        LabFixture f;
        const QUuid id = f.first().id;
        // 0.5 leaves room above for three steps.
        f.restyle(id, [](FenceStyleConfig& style) { style.glassOpacity = 0.5; });
        LabSlider* slider = f.lab()->opacitySlider();
        slider->setFocus();
        const int writes = f.savedStateWrites();
        double last = f.stored(id).style.glassOpacity;
        for (int step = 1; step <= 3; ++step) {
            QTest::keyClick(slider, Qt::Key_Right);
            const double now = f.stored(id).style.glassOpacity;
            QVERIFY(now > last);
            last = now;
            // Each key step is one save.
            QCOMPARE(f.savedStateWrites(), writes + step);
        }
        QCOMPARE(f.lab()->opacityValue()->text(), FenceLabSectionView::percentText(last));
    }

    void retappingTheCurrentSwatchSaves_data()
    {
        QTest::addColumn<bool>("wallpaper");
        QTest::newRow("tint") << false;
        QTest::newRow("wallpaper") << true;
    }

    void retappingTheCurrentSwatchSaves()
    {
        QFETCH(bool, wallpaper);

        LabFixture f;
        const FenceModel fence = f.first();
        const WorkspaceProfile workspace = f.store->activeWorkspace().value();
        LabSwatchButton* current = wallpaper ? f.global()->wallpaperSwatch(workspace.wallpaperPreset)
                                             : f.lab()->tintSwatch(fence.style.tint);
        QVERIFY(current->isCurrent());
        // The clock moves 30 s, so a retap's save shows as a new updatedAt even though the style
        // is unchanged.
        f.clock = f.clock.addSecs(30);
        const int writes = f.savedStateWrites();
        QTest::mouseClick(current, Qt::LeftButton);
        QCOMPARE(f.savedStateWrites(), writes + 1);
        QVERIFY(current->isCurrent());
        if (wallpaper) {
            // A wallpaper retap saves, yet the workspace stays equal to what it was.
            QCOMPARE(f.store->activeWorkspace().value(), workspace);
        } else {
            QCOMPARE(f.stored(fence.id).style, fence.style);
            QCOMPARE(f.stored(fence.id).updatedAt, f.clock);
        }
    }

    // A wallpaper swatch changes the active workspace's preset; the line, the ring and the
    // preview follow. Without a workspace the block is gone, and without fences the lab.
    void theWallpaperBlock()
    {
        LabFixture f;
        QTest::mouseClick(f.global()->wallpaperSwatch(WallpaperPreset::midnightOcean), Qt::LeftButton);
        QCOMPARE(f.store->activeWorkspace()->wallpaperPreset, WallpaperPreset::midnightOcean);
        QCOMPARE(f.global()->wallpaperLine()->text(), u"当前工作区壁纸光影：深海夜幕"_s);
        QVERIFY(f.global()->wallpaperSwatch(WallpaperPreset::midnightOcean)->isCurrent());
        QVERIFY(!f.global()->wallpaperSwatch(WallpaperPreset::tahoeAurora)->isCurrent());
        QCOMPARE(decodeDocument(f.stateOnDisk()).value().workspaces, f.store->workspaces());

        // Only fences of other workspaces are kept, so the active workspace has none. The lab
        // hides while the wallpaper block stays.
        QList<FenceModel> others;
        for (const FenceModel& fence : f.store->fences()) {
            if (fence.workspaceID != f.store->activeWorkspaceID())
                others.append(fence);
        }
        QVERIFY(restoreWith(*f.store, [&](auto& state) { state.fences = others; }));
        QVERIFY(f.lab()->isHidden());
        QVERIFY(f.global()->wallpaperBlock()->isVisible());
        // With no workspaces left, the wallpaper block hides too.
        restoreWith(*f.store, [&](auto& state) { state.workspaces = {}; });
        QVERIFY(f.global()->wallpaperBlock()->isHidden());
    }

    // -- the preview ---------------------------------------------------------------------------

    // A collapsed fence shows its pill; a double click on it expands the real fence, and the
    // header's collapse button rolls it up again.
    void thePreviewCollapsesTheRealFence()
    {
        LabFixture f;
        const QUuid id = f.first().id;
        f.store->setCollapsed(id, true);
        QVERIFY(f.lab()->previewPill()->isVisible());
        QVERIFY(f.lab()->expandedPreview()->isHidden());

        // x 60 and half the pill's fixed height put the double click inside the pill.
        QTest::mouseDClick(f.lab()->previewPill(), Qt::LeftButton, {}, QPoint(60, FenceRollUpPillView::fixedHeight / 2));
        QVERIFY(!f.stored(id).isCollapsed);
        QVERIFY(f.lab()->expandedPreview()->isVisible());
        QVERIFY(f.lab()->previewPill()->isHidden());
        const auto saved = decodeDocument(f.stateOnDisk());
        QCOMPARE(saved.value().fences, f.store->fences());

        // Calls the header's toggle directly, not through a click.
        f.lab()->previewHeader()->onToggleCollapse();
        QVERIFY(f.stored(id).isCollapsed);
        QVERIFY(f.lab()->previewPill()->isVisible());
    }

    // -- opening writes nothing ------------------------------------------------------------------

    // Values outside the controls' ranges, as an import may bring them, are shown and kept:
    // opening the page and switching between fences neither clamps nor saves.
    void openingThePageWritesNothing()
    {
        LabFixture f(false);
        const QUuid id = f.first().id;
        // Values outside the sliders' ranges: opacity below 0.35, a gap below 4 and a threshold
        // above 30.
        f.restyle(id, [](FenceStyleConfig& style) {
            style.glassOpacity = 0.2;
            style.cornerRadius = 40;
            style.iconScale = 0.5;
            style.idleOpacity = 0.05;
        });
        f.setPreference([](GlobalPreferences& preferences) {
            preferences.snapGap = 2;
            preferences.snapThreshold = 45;
            preferences.chameleonGlobalEnabled = true;
        });
        // The file's bytes and the write count before the page opens. Both must stay as they are.
        const QByteArray stateBefore = f.stateOnDisk();
        const int writes = f.savedStateWrites();
        const FenceModel before = f.stored(id);
        const GlobalPreferences preferences = f.store->preferences();

        f.open();
        // Goes to the second fence and back, so both fences' values pass through the controls.
        f.choosePickerRow(1);
        f.choosePickerRow(0);
        QCoreApplication::processEvents();

        QCOMPARE(f.savedStateWrites(), writes);
        QCOMPARE(f.stateOnDisk(), stateBefore);
        QCOMPARE(f.stored(id), before);
        QCOMPARE(f.store->preferences(), preferences);
        QCOMPARE(f.lab()->opacityValue()->text(), u"20%"_s);
        QCOMPARE(f.lab()->cornerValue()->text(), u"40 pt"_s);
        QCOMPARE(f.lab()->idleOpacityValue()->text(), u"5%"_s);
        QCOMPARE(f.global()->gapLabel()->text(), u"磁吸间距 (2 pt)"_s);
        QCOMPARE(f.global()->thresholdLabel()->text(), u"磁吸阈值 (45 pt)"_s);
    }

    void globalSwitchesWriteOnePreference_data()
    {
        QTest::addColumn<QString>("which");
        QTest::newRow("snapping") << u"snapping"_s;
        QTest::newRow("chameleon") << u"chameleon"_s;
        QTest::newRow("auto tidy") << u"autoTidy"_s;
    }

    void globalSwitchesWriteOnePreference()
    {
        QFETCH(QString, which);

        LabFixture f;
        const GlobalPreferences before = f.store->preferences();
        GlobalPreferences expected = before;
        QuickControlSwitch* control = nullptr;
        bool wasOn = false;
        if (which == u"snapping") {
            control = f.global()->snappingSwitch();
            wasOn = before.magneticSnappingEnabled;
            expected.magneticSnappingEnabled = !wasOn;
        } else if (which == u"chameleon") {
            control = f.global()->chameleonSwitch();
            wasOn = before.chameleonGlobalEnabled;
            expected.chameleonGlobalEnabled = !wasOn;
        } else {
            control = f.global()->autoTidySwitch();
            wasOn = before.autoTidyOnDrop;
            expected.autoTidyOnDrop = !wasOn;
        }
        // The switch starts in the state of its preference.
        QCOMPARE(control->isChecked(), wasOn);
        QTest::mouseClick(control, Qt::LeftButton);
        QCOMPARE(f.store->preferences(), expected);
        QCOMPARE(decodeDocument(f.stateOnDisk()).value().preferences, expected);
        // A second click turns it back, restoring the preferences as they were.
        QTest::mouseClick(control, Qt::LeftButton);
        QCOMPARE(f.store->preferences(), before);
    }

    // -- pictures --------------------------------------------------------------------------------

    // The page in the control center, light and dark, for people to look at.
    void pictures()
    {
        StoreFixture fixture;
        const auto store = fixture.makeStore();
        // Selects the second fence, so the page shows it rather than the first.
        store->selectFence(store->activeFences().at(1).id);
        DesktopCommands commands;
        FakeDesktopServices services;
        DesignEnvironment environment;
        DesktopPanelManager manager(*store, commands, services, environment);
        const QString folder = QStringLiteral(MORVANTEEL_BUILD_DIR "/appearance-lab");
        QVERIFY(QDir().mkpath(folder));
        for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            environment.setColorScheme(scheme);
            ControlCenterTabBinding tab;
            // The tab always reads as the appearance page. Writes are ignored.
            tab.read = [] { return ControlCenterTab::appearance; };
            tab.write = [](ControlCenterTab) {};
            ControlCenterView view(*store, manager, services, tab, commands, environment, &makeControlCenterPage);
            view.resize(1280, 860);
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));
            QVERIFY(qobject_cast<AppearanceLabTabView*>(view.currentPage()));
            QCoreApplication::processEvents();
            const QString name = scheme == ColorScheme::dark ? u"dark"_s : u"light"_s;
            const QImage shot = view.grab().toImage();
            QVERIFY(shot.save(folder + u"/appearance-lab-"_s + name + u".png"_s));
            // The page is transparent: below its content the detail area's own ground shows.
            const QColor ground = shot.pixelColor(shot.width() - 40, shot.height() - 20);
            QVERIFY2(scheme == ColorScheme::dark ? ground.lightness() < 80 : ground.lightness() > 180,
                     qPrintable(ground.name()));
            // The fence shown rolled up, with the idle row the global fade brings.
            const QUuid shown = qobject_cast<AppearanceLabTabView*>(view.currentPage())->fenceLab()->shownFenceID();
            store->setCollapsed(shown, true);
            GlobalPreferences preferences = store->preferences();
            preferences.chameleonGlobalEnabled = true;
            QVERIFY(restoreWith(*store, [&](auto& state) { state.preferences = preferences; }));
            QCoreApplication::processEvents();
            QVERIFY(view.grab().save(folder + u"/appearance-lab-collapsed-"_s + name + u".png"_s));
            // Undoes the collapse and the fade, so the next scheme starts from the same state.
            store->setCollapsed(shown, false);
            preferences.chameleonGlobalEnabled = false;
            QVERIFY(restoreWith(*store, [&](auto& state) { state.preferences = preferences; }));
        }
    }
};

QTEST_MAIN(AppearanceLabTest)
#include "tst_appearancelab.moc"
