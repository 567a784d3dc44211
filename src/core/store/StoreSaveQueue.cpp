/*
 * Passes state documents and widget snapshots from the owner's thread to one writing thread
 * through two pending slots guarded by one mutex; each submit overwrites its slot and wakes the
 * thread. The thread empties both slots at once and writes with the lock released, then records
 * the state outcome. flush waits on m_settled, which is signalled once nothing is pending or being
 * written.
 */
#include "core/store/StoreSaveQueue.h"

#include "platform/KeyValueStore.h"

namespace mv {

StoreSaveQueue::StoreSaveQueue(Destinations destinations, std::function<void()> outcomeReady)
    : m_destinations(std::move(destinations)), m_outcomeReady(std::move(outcomeReady)), m_thread([this] { run(); })
{
}

StoreSaveQueue::~StoreSaveQueue()
{
    {
        const std::lock_guard lock(m_mutex);
        // run returns only when both slots are empty, so anything submitted before this still gets
        // written before the join.
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void StoreSaveQueue::submitState(MorvanteelBackupDocument document)
{
    {
        const std::lock_guard lock(m_mutex);
        // A document not yet taken by the thread is replaced, so only the newest of several quick
        // submits reaches the disk.
        m_pendingState = std::move(document);
    }
    m_wake.notify_one();
}

void StoreSaveQueue::submitSnapshot(WidgetSnapshotPayload payload, QList<LaterItems> later)
{
    {
        const std::lock_guard lock(m_mutex);
        m_pendingSnapshot = Snapshot{std::move(payload), std::move(later)};
    }
    m_wake.notify_one();
}

void StoreSaveQueue::flush()
{
    std::unique_lock lock(m_mutex);
    m_settled.wait(lock, [this] { return !m_writing && !m_pendingState && !m_pendingSnapshot; });
}

QList<std::optional<QString>> StoreSaveQueue::takeStateOutcomes()
{
    const std::lock_guard lock(m_mutex);
    return std::exchange(m_outcomes, {});
}

void StoreSaveQueue::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || m_pendingState || m_pendingSnapshot; });
        // Reached after waking with no work, which the wait allows only once m_stopping is set.
        if (!m_pendingState && !m_pendingSnapshot)
            return; // stopping, with everything written
        std::optional<MorvanteelBackupDocument> state = std::exchange(m_pendingState, std::nullopt);
        std::optional<Snapshot> snapshot = std::exchange(m_pendingSnapshot, std::nullopt);
        m_writing = true;
        lock.unlock();

        // The state file first, as a save always wrote it: the snapshot is derived from it.
        std::optional<std::optional<QString>> outcome;
        if (state)
            outcome = writeState(*state);
        if (snapshot)
            writeSnapshot(*snapshot);
        // Dropped here, off the caller's thread: the last reference to a large document may be ours.
        state.reset();
        snapshot.reset();

        lock.lock();
        bool tell = false;
        if (outcome) {
            // The callback fires only when the list goes from empty to one outcome: two writes
            // finishing before the owner takes them give one call and a list of two.
            tell = m_outcomes.isEmpty();
            m_outcomes.append(std::move(*outcome));
        }
        m_writing = false;
        if (!m_pendingState && !m_pendingSnapshot)
            m_settled.notify_all();
        if (tell && m_outcomeReady) {
            // Called unlocked so the callback may call takeStateOutcomes, which locks the same
            // mutex.
            lock.unlock();
            m_outcomeReady();
            lock.lock();
        }
    }
}

std::optional<QString> StoreSaveQueue::writeState(const MorvanteelBackupDocument& document) const
{
    const auto bytes = encodeDocument(document);
    if (!bytes)
        return bytes.error().errorDescription();
    if (const auto error = m_destinations.writeFile(m_destinations.statePath, bytes.value()))
        return error->errorDescription();
    return std::nullopt;
}

void StoreSaveQueue::writeSnapshot(Snapshot& snapshot) const
{
    for (const LaterItems& later : std::as_const(snapshot.later)) {
        // Each fence index must lie within payload.fences.
        WidgetSnapshotFence& fence = snapshot.payload.fences[later.fence];
        fence.items = later.read();
        fence.itemCount = fence.items.size();
    }
    const auto bytes = json::encode(snapshot.payload);
    if (!bytes)
        return;
    // Each destination is written even when an earlier one failed: readers try them in turn.
    (void)m_destinations.writeFile(m_destinations.snapshotPath, bytes.value());
    if (m_destinations.appGroupDefaults)
        m_destinations.appGroupDefaults->setData(m_destinations.defaultsKey, bytes.value());
    if (m_destinations.standardDefaults)
        m_destinations.standardDefaults->setData(m_destinations.defaultsKey, bytes.value());
}

} // namespace mv
