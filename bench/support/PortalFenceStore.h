#pragma once

// A store of one workspace whose one fence is a portal of a folder, as a user who shows a
// download folder on the desktop has, for the benches that follow files into it.

#include "core/models/Uuid.h"
#include "core/store/MorvanteelStore.h"

#include <QDir>
#include <QUuid>

#include <memory>

namespace mv::bench {

struct PortalFenceStore {
    std::unique_ptr<MorvanteelStore> store;
    QUuid fenceID;
};

// Its files in `stateFolder`; no seed.
inline PortalFenceStore makePortalFenceStore(const QDir& stateFolder, const QString& folder)
{
    using namespace Qt::StringLiterals;
    StoreLocations locations{stateFolder.filePath(u"state.json"_s), stateFolder.filePath(u"snapshot.json"_s),
                             stateFolder.filePath(u"demo"_s)};
    auto store = std::make_unique<MorvanteelStore>(locations, Seeding::disabled);
    MorvanteelBackupDocument document = store->currentDocument();
    document.activeWorkspaceID = newUuid();
    document.workspaces = {WorkspaceProfile{document.activeWorkspaceID, u"桌面"_s, u"desktopcomputer"_s,
                                            FenceTintPalette::crystal, WallpaperPreset::tahoeAurora,
                                            QDateTime::currentDateTimeUtc()}};
    store->restore(document);
    const FenceModel fence =
        store->createFence(u"下载"_s, FenceKind::portal, std::nullopt, FenceTintPalette::crystal, folder);
    return {std::move(store), fence.id};
}

} // namespace mv::bench
