// Where the demo seed puts its fences on the desktop. Linux desktops line up their own icons
// from the top left of the screen, so a first start lays the demo fences out mirrored to the
// right side of the primary screen's work area; a state file already saved keeps its frames.

#include "support/StoreFixture.h"

#include <QtTest>

#include <cmath>
#include <memory>

using namespace mv;

namespace {

// The seed's desktop frames, laid out from the screen's left edge, in the order of the fences,
// with the index of each one's workspace.
struct SeedFrame {
    int workspace;
    FenceFrameRect frame;
};

const SeedFrame leftLayout[] = {
    {0, {42, 420, 390, 340}}, {0, {452, 470, 340, 290}}, {0, {452, 150, 340, 300}}, {0, {42, 150, 390, 250}},
    {1, {60, 340, 380, 340}}, {1, {460, 390, 330, 290}}, {2, {80, 360, 350, 290}}, {2, {450, 360, 340, 290}},
};
constexpr int seedFenceCount = int(std::size(leftLayout));

// A frame mirrored to the right of `area`: as far from its right edge as the seed's frame is
// from the screen's left edge.
FenceFrameRect mirrored(const FenceFrameRect& frame, const FenceFrameRect& area)
{
    return {area.maxX() - frame.x - frame.width, frame.y, frame.width, frame.height};
}

bool overlaps(const FenceFrameRect& a, const FenceFrameRect& b)
{
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

bool inside(const FenceFrameRect& frame, const FenceFrameRect& area)
{
    return frame.minX() >= area.minX() && frame.maxX() <= area.maxX() && frame.minY() >= area.minY()
        && frame.maxY() <= area.maxY();
}

QString describe(const FenceFrameRect& f)
{
    return QStringLiteral("(%1, %2, %3 × %4)").arg(f.x).arg(f.y).arg(f.width).arg(f.height);
}

int workspaceIndex(const MorvanteelStore& store, const FenceModel& fence)
{
    const QList<WorkspaceProfile>& workspaces = store.workspaces();
    for (int i = 0; i < workspaces.size(); ++i) {
        if (workspaces[i].id == fence.workspaceID)
            return i;
    }
    return -1;
}

// A fixture whose stores see the work area held in `area`, asked at every seeding.
struct WorkAreaFixture : StoreFixture {
    std::shared_ptr<std::optional<FenceFrameRect>> area = std::make_shared<std::optional<FenceFrameRect>>();

    std::unique_ptr<MorvanteelStore> makeStoreOn(std::optional<FenceFrameRect> workArea)
    {
        *area = workArea;
        StoreEnvironment placed = environment();
        placed.seedWorkArea = [shared = area] { return *shared; };
        auto store = std::make_unique<MorvanteelStore>(locations(), Seeding::enabled, placed);
        track(*store);
        return store;
    }
};

// The store's desktop frames, in the order of its fences.
QList<FenceFrameRect> desktopFrames(const MorvanteelStore& store)
{
    QList<FenceFrameRect> frames;
    for (const FenceModel& fence : store.fences())
        frames.append(fence.desktopFrame);
    return frames;
}

QList<FenceFrameRect> seedFrames()
{
    QList<FenceFrameRect> frames;
    for (const SeedFrame& seed : leftLayout)
        frames.append(seed.frame);
    return frames;
}

QList<FenceFrameRect> mirroredSeedFrames(const FenceFrameRect& area)
{
    QList<FenceFrameRect> frames;
    for (const SeedFrame& seed : leftLayout)
        frames.append(mirrored(seed.frame, area));
    return frames;
}

} // namespace

class SeedPlacementTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Work areas with room for the demo layout. Model frames are y-up from the primary screen's
    // lower left: a panel at the top of a 1080-high screen ends the area at 1048, one at its
    // bottom starts it at 40. Each workspace's fences keep the mirrored layout, moved as one
    // only where it would leave the area.
    void firstSeedingMirrorsTheFencesToTheRight_data()
    {
        QTest::addColumn<FenceFrameRect>("area");
        QTest::addColumn<QList<QPointF>>("shifts"); // of each workspace's fences, as one
        const QList<QPointF> none{{0, 0}, {0, 0}, {0, 0}};
        QTest::newRow("1920×1080, panel at the top") << FenceFrameRect{0, 0, 1920, 1048} << none;
        QTest::newRow("1920×1080, panel at the bottom") << FenceFrameRect{0, 40, 1920, 1040} << none;
        // The seed's margins are measured from the screen's left edge: they are kept from the
        // area's right edge however wide a panel on the left is.
        QTest::newRow("1920×1080, panel on the left") << FenceFrameRect{64, 0, 1856, 1080} << none;
        QTest::newRow("2560×1440, panels at both ends") << FenceFrameRect{0, 48, 2560, 1360} << none;
        // The first workspace reaches 760 high: on a 768-high laptop under a 28-high panel it
        // comes down together, 8 below the area's top as the panels are kept.
        QTest::newRow("1366×768, panel at the top") << FenceFrameRect{0, 0, 1366, 740}
                                                     << QList<QPointF>{{0, -28}, {0, 0}, {0, 0}};
        // Just wide enough: the layout's 42 margin on one side and 8 on the other.
        QTest::newRow("800×900, no panel") << FenceFrameRect{0, 0, 800, 900} << none;
    }

    void firstSeedingMirrorsTheFencesToTheRight()
    {
        QFETCH(FenceFrameRect, area);
        QFETCH(QList<QPointF>, shifts);
        WorkAreaFixture f;
        const auto store = f.makeStoreOn(area);
        const QList<FenceModel>& fences = store->fences();
        QCOMPARE(fences.size(), seedFenceCount);

        for (int i = 0; i < seedFenceCount; ++i) {
            const FenceModel& fence = fences[i];
            const SeedFrame& seed = leftLayout[i];
            QCOMPARE(workspaceIndex(*store, fence), seed.workspace);
            const QPointF shift = shifts[seed.workspace];
            FenceFrameRect expected = mirrored(seed.frame, area);
            expected.x += shift.x();
            expected.y += shift.y();
            QVERIFY2(fence.desktopFrame == expected,
                     qPrintable(fence.title + QStringLiteral(": ") + describe(fence.desktopFrame)
                                + QStringLiteral(", expected ") + describe(expected)));
            QVERIFY2(inside(fence.desktopFrame, area), qPrintable(fence.title + QStringLiteral(" leaves the area")));
            // Wholly in the area's right part, past where the left layout ended.
            QVERIFY(fence.desktopFrame.minX() >= area.maxX() - 800);
        }
        // Fences of one workspace that were apart in the left layout stay apart.
        for (int i = 0; i < seedFenceCount; ++i) {
            for (int j = i + 1; j < seedFenceCount; ++j) {
                if (leftLayout[i].workspace != leftLayout[j].workspace)
                    continue;
                QCOMPARE(overlaps(fences[i].desktopFrame, fences[j].desktopFrame),
                         overlaps(leftLayout[i].frame, leftLayout[j].frame));
            }
        }
        // The companion canvas is no desktop: its frames are the seed's.
        QCOMPARE(fences[0].canvasFrame, (FenceFrameRect{20, 20, 356, 290}));
        // And what was saved is what the store holds.
        const auto saved = decodeDocument(f.stateOnDisk());
        QVERIFY(saved);
        QCOMPARE(saved.value().fences, store->fences());
    }

    // Screens too small for the layout still get every frame inside the work area, 8 in as the
    // panels are kept, at the seed's size wherever that fits and at the area's size where not.
    void anAreaTooSmallStillHoldsEveryFrame_data()
    {
        QTest::addColumn<FenceFrameRect>("area");
        QTest::newRow("800×600, panel at the top") << FenceFrameRect{0, 0, 800, 576};
        QTest::newRow("640×480") << FenceFrameRect{0, 0, 640, 480};
        QTest::newRow("smaller than a fence") << FenceFrameRect{0, 30, 320, 240};
    }

    void anAreaTooSmallStillHoldsEveryFrame()
    {
        QFETCH(FenceFrameRect, area);
        const FenceFrameRect room{area.x + 8, area.y + 8, area.width - 16, area.height - 16};
        WorkAreaFixture f;
        const auto store = f.makeStoreOn(area);
        QCOMPARE(store->fences().size(), seedFenceCount);
        for (int i = 0; i < seedFenceCount; ++i) {
            const FenceFrameRect& frame = store->fences()[i].desktopFrame;
            const FenceFrameRect& seed = leftLayout[i].frame;
            QVERIFY2(inside(frame, room), qPrintable(describe(frame) + QStringLiteral(" leaves ") + describe(room)));
            QCOMPARE(frame.width, std::min(seed.width, room.width));
            QCOMPARE(frame.height, std::min(seed.height, room.height));
        }
    }

    // The seed's frames stand as they are where no usable work area is given: other callers
    // and tests lay their expectations on them.
    void withoutAWorkAreaTheSeedKeepsItsFrames_data()
    {
        QTest::addColumn<bool>("asked");
        QTest::addColumn<std::optional<FenceFrameRect>>("area");
        QTest::newRow("not asked") << false << std::optional<FenceFrameRect>();
        QTest::newRow("no screen") << true << std::optional<FenceFrameRect>();
        QTest::newRow("an empty area") << true << std::optional<FenceFrameRect>(FenceFrameRect{0, 0, 0, 0});
        QTest::newRow("not finite") << true << std::optional<FenceFrameRect>(FenceFrameRect{0, 0, NAN, 900});
    }

    void withoutAWorkAreaTheSeedKeepsItsFrames()
    {
        QFETCH(bool, asked);
        QFETCH(std::optional<FenceFrameRect>, area);
        WorkAreaFixture f;
        const auto store = asked ? f.makeStoreOn(area) : f.makeStore();
        QCOMPARE(desktopFrames(*store), seedFrames());
    }

    // A user's state file is theirs: a start with a work area moves none of its fences, whether
    // they stand where an earlier version seeded them or where the user put them, and writes
    // nothing.
    void aSavedStateKeepsItsFrames()
    {
        WorkAreaFixture f;
        QList<FenceModel> fences;
        {
            const auto earlier = f.makeStore();
            fences = earlier->fences();
            fences[1].desktopFrame = {700, 200, 420, 310};
            QVERIFY(restoreWith(*earlier, [&](auto& state) { state.fences = fences; }));
            earlier->save();
            f.flushSaves();
        }
        const QByteArray file = f.stateOnDisk();
        const int writes = f.savedStateWrites();

        const auto store = f.makeStoreOn(FenceFrameRect{0, 0, 1920, 1048});
        QCOMPARE(store->fences(), fences);
        QCOMPARE(f.savedStateWrites(), writes);
        QCOMPARE(f.stateOnDisk(), file);
    }

    // Every road to the demo seed lays it out for the work area of that moment: a first start,
    // a start after a damaged state file, and the control center's reset (a user who resets
    // would meet the same covered icons).
    void everySeedingUsesTheWorkAreaOfTheMoment_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("first start") << QStringLiteral("first");
        QTest::newRow("damaged state file") << QStringLiteral("damaged");
        QTest::newRow("reset") << QStringLiteral("reset");
    }

    void everySeedingUsesTheWorkAreaOfTheMoment()
    {
        QFETCH(QString, road);
        const FenceFrameRect before{0, 0, 1920, 1048};
        const FenceFrameRect now{0, 40, 1600, 860};
        WorkAreaFixture f;
        std::unique_ptr<MorvanteelStore> store;
        if (road == QStringLiteral("first")) {
            store = f.makeStoreOn(now);
        } else if (road == QStringLiteral("damaged")) {
            QVERIFY(StoreFixture::writeFile(f.statePath(), "{ not json"));
            store = f.makeStoreOn(now);
            QVERIFY(store->lastStatusMessage());
        } else {
            store = f.makeStoreOn(before);
            QCOMPARE(desktopFrames(*store), mirroredSeedFrames(before));
            // The user moves a fence; then the screen changes; then the reset.
            QList<FenceModel> fences = store->fences();
            fences[0].desktopFrame = {300, 300, 390, 340};
            QVERIFY(restoreWith(*store, [&](auto& state) { state.fences = fences; }));
            store->save();
            *f.area = now;
            store->resetToDefaults(true);
        }
        QCOMPARE(desktopFrames(*store), mirroredSeedFrames(now));
        const auto saved = decodeDocument(f.stateOnDisk());
        QVERIFY(saved);
        QCOMPARE(saved.value().fences, store->fences());
    }
};

QTEST_GUILESS_MAIN(SeedPlacementTest)
#include "tst_seedplacement.moc"
