#pragma once

#include "core/models/FenceModels.h"
#include "core/models/Uuid.h"
#include "platform/AtomicFile.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace mv {

namespace platform {
class FileTrash;
class KeyValueStore;
class WidgetReloader;
} // namespace platform

// Where the store keeps its files. Each missing path takes its default.
struct StoreLocations {
    std::optional<QString> persistencePath;    // default: <support>/state.json
    std::optional<QString> widgetSnapshotPath; // default: <app group or support>/widget_snapshot.json
    std::optional<QString> demoRootPath;       // default: <support>/DemoDesktop
    // Where the user's files go when no folder of theirs is named: new portals, and drops onto
    // the program's own folders, which the desktop does not show.
    std::optional<QString> desktopFolderPath;  // default: the user's desktop folder, else home
};

// Whether a first start (or an unusable state file) is replaced by the demo seed.
enum class Seeding { enabled, disabled };

// What the store takes from the world, replaceable in tests.
struct StoreEnvironment {
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
    std::function<QUuid()> makeID = [] { return newUuid(); };
    // The standard defaults; none gives the user's defaults file. Written from the saving thread.
    std::shared_ptr<platform::KeyValueStore> standardDefaults;
    // The app group's shared defaults; Linux has none.
    std::shared_ptr<platform::KeyValueStore> appGroupDefaults;
    // None gives a recorder of its own.
    std::shared_ptr<platform::WidgetReloader> widgetReloader;
    // Every file the store writes goes through this; tests stand in a full or read-only disk.
    // Saves call it from the store's saving thread, one call at a time, so what it touches
    // is read elsewhere only after flushPendingSaves. The journal of a batch of file moves is
    // written through it too, on the store's own thread, before the first move.
    std::function<std::optional<platform::FileError>(const QString& path, const QByteArray& bytes)> writeFile =
        platform::writeFileAtomically;
    // The primary screen's work area (what panels and docks leave of it), in model coordinates,
    // asked at each seeding. The desktop's own icons start at its top left, so the demo fences
    // go to its right side; none, or no function, keeps the seed's frames as they stand.
    std::function<std::optional<FenceFrameRect>()> seedWorkArea;
    // The desktop's trash, through which a redo trashes an item again; none refuses such redos.
    std::shared_ptr<platform::FileTrash> trash;
};

} // namespace mv
