#pragma once

#include "core/store/MorvanteelStore.h"
#include "core/store/SeedDataFactory.h"

#include <QString>

// What differs between the store's desktop frames and the demo seed laid out on the work area
// `area` (model coordinates) with room to spare: each fence as far from the area's right edge as
// the seed's own layout has it from the screen's left edge, at its height and size. Empty when
// nothing differs.
inline QString firstStartLayoutDifferences(const mv::MorvanteelStore& store, const mv::FenceFrameRect& area)
{
    const QList<mv::FenceModel> left = mv::SeedDataFactory::makeDefaultSeed(QStringLiteral("/demo"), {}).fences;
    if (store.fences().size() != left.size())
        return QStringLiteral("%1 fences, the seed has %2").arg(store.fences().size()).arg(left.size());
    const auto describe = [](const mv::FenceFrameRect& f) {
        return QStringLiteral("(%1, %2, %3 × %4)").arg(f.x).arg(f.y).arg(f.width).arg(f.height);
    };
    QString differences;
    for (qsizetype i = 0; i < left.size(); ++i) {
        const mv::FenceFrameRect& seed = left[i].desktopFrame;
        const mv::FenceFrameRect expected{area.maxX() - seed.x - seed.width, seed.y, seed.width, seed.height};
        const mv::FenceModel& fence = store.fences()[i];
        if (fence.desktopFrame != expected)
            differences += fence.title + QStringLiteral(": ") + describe(fence.desktopFrame)
                           + QStringLiteral(", expected ") + describe(expected) + u'\n';
    }
    return differences;
}
