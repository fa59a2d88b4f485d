/*
 * Parses a pasted link, loads the song, album, playlist or station it names, and keeps a history
 * of the links that loaded. A submit resets the state, waits for the history restore, loads the
 * target, puts the result at the head of the history and saves it. The input, or the provider
 * itself, may change during an await, so the generation counter, the disposed flag and a QPointer
 * are checked before members are used again. Saving is a no-op until a restore has succeeded.
 */
#include "app/catalogue/music_link_provider.h"

#include "cache/drift_manager.h"
#include "utils/shared_completion.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>

namespace lirva::app::catalogue {
namespace {

const QString kMusicLinkHistoryKey = QStringLiteral("appleMusicLinkHistory");

} // namespace

QCoro::Task<std::vector<AppleMusicLinkHistoryItem>> AppleMusicLinkRepository::loadHistory() {
    // Copied before the first await, so the code after it works on locals alone and does not touch
    // the repository again.
    const QString webHost = m_webHost;
    auto read = m_settings.getListItemAsync(kMusicLinkHistoryKey);
    const std::optional<apple::Json> stored = co_await std::move(read);
    std::vector<AppleMusicLinkHistoryItem> items;
    // A missing key or a value that is not a list counts as an empty history. Only a read that
    // throws is a failure to the caller.
    if (!stored || !stored->is_array()) {
        co_return items;
    }
    for (const apple::Json &element : *stored) {
        if (std::optional<AppleMusicLinkHistoryItem> item =
                AppleMusicLinkHistoryItem::fromJson(element, webHost)) {
            items.push_back(std::move(*item));
        }
    }
    co_return items;
}

QCoro::Task<void>
AppleMusicLinkRepository::saveHistory(std::vector<AppleMusicLinkHistoryItem> items) {
    apple::Json list = apple::Json::array();
    for (const AppleMusicLinkHistoryItem &item : items) {
        list.push_back(item.toJson());
    }
    auto write = m_settings.putItemAsync(kMusicLinkHistoryKey, std::move(list));
    co_await std::move(write);
}

// Coroutines copy the shared_ptr to this, so they can still complete and wait on it after the
// provider is destroyed. `restore` is empty until the first initialize; `lastSave` is the tail of
// the queue of history writes.
struct AppleMusicLinkProvider::Shared {
    std::optional<utils::SharedCompletion<bool>> restore;
    utils::SharedCompletion<bool> lastSave;
};

AppleMusicLinkProvider::AppleMusicLinkProvider(AppleMusicLinkLoaders loaders, QString webHost,
                                               QObject *parent)
    : QObject(parent)
    , m_loaders(std::move(loaders))
    , m_webHost(std::move(webHost))
    , m_shared(std::make_shared<Shared>()) {
    // The queue starts with a finished write. Otherwise the first save, or a flush with no save
    // before it, would wait forever.
    m_shared->lastSave.complete(true);
}

AppleMusicLinkProvider::~AppleMusicLinkProvider() = default;

void AppleMusicLinkProvider::notify() {
    if (!m_disposed) {
        Q_EMIT changed();
    }
}

void AppleMusicLinkProvider::resetInput(const QString &text) {
    m_input = text;
    // A submit in flight compares this number with its own and gives up without touching the
    // state, which is why the loading flag has to be cleared here.
    ++m_generation;
    m_isLoading = false;
    m_error.reset();
    m_result.reset();
}

void AppleMusicLinkProvider::changeInput(const QString &text) {
    // The comparison is with the trimmed text that submit stored. After submitting " a " the input
    // is "a": changing it to "a" leaves the load running, while " a " abandons it.
    if (text == m_input) {
        return;
    }
    resetInput(text);
    notify();
}

void AppleMusicLinkProvider::clearInput() {
    resetInput(QString());
    notify();
}

void AppleMusicLinkProvider::dispose() {
    m_disposed = true;
    ++m_generation;
}

QCoro::Task<void> AppleMusicLinkProvider::initialize() {
    std::shared_ptr<Shared> shared = m_shared;
    if (!shared->restore) {
        // Set before anything is awaited, so a second call made during the restore finds it and
        // waits instead of reading the storage twice.
        shared->restore.emplace();
        // A local copy, completed even if the provider is gone after the restore. A failed read
        // also completes it, so waiters go on and later calls do not read again.
        utils::SharedCompletion<bool> done = *shared->restore;
        auto restore = restoreHistory();
        co_await std::move(restore);
        done.complete(true);
        co_return;
    }
    utils::SharedCompletion<bool> pending = *shared->restore;
    co_await pending.waitAsync();
}

QCoro::Task<void> AppleMusicLinkProvider::restoreHistory() {
    QPointer<AppleMusicLinkProvider> self(this);
    if (!m_loaders.loadHistory) {
        m_historyRestored = true;
        notify();
        co_return;
    }
    std::vector<AppleMusicLinkHistoryItem> stored;
    bool failed = false;
    try {
        auto read = m_loaders.loadHistory();
        stored = co_await std::move(read);
    } catch (const std::exception &) {
        failed = true;
    }
    // The pointer has to be tested first: m_disposed is a member and may not be read once the
    // object is destroyed.
    if (!self || m_disposed) {
        co_return;
    }
    if (failed) {
        // The history stays as it is and is never written over this run, so
        // the stored list survives a read that failed.
        m_historyStorageError = true;
        notify();
        co_return;
    }
    std::vector<AppleMusicLinkHistoryItem> kept;
    QSet<QString> seen;
    for (AppleMusicLinkHistoryItem &item : stored) {
        const QString key = item.target.historyKey();
        // The first of several equal keys wins, which is the newest as the list is stored newest
        // first: A, B, A becomes A, B. The limit counts kept items, not the ones read.
        if (seen.contains(key)) {
            continue;
        }
        seen.insert(key);
        kept.push_back(std::move(item));
        if (static_cast<int>(kept.size()) == kHistoryLimit) {
            break;
        }
    }
    m_history = std::move(kept);
    m_historyRestored = true;
    notify();
}

QCoro::Task<void> AppleMusicLinkProvider::saveHistory() {
    // The restore is still running or has failed, so m_history does not stand for the stored list
    // and must not replace it.
    if (!m_historyRestored) {
        co_return;
    }
    QPointer<AppleMusicLinkProvider> self(this);
    std::shared_ptr<Shared> shared = m_shared;
    std::vector<AppleMusicLinkHistoryItem> snapshot = m_history;
    utils::SharedCompletion<bool> previous = shared->lastSave;
    utils::SharedCompletion<bool> mine;
    // Becoming the tail before waiting fixes the order. If saves 1, 2 and 3 are asked for in a
    // row, 2 waits for 1 and 3 waits for 2, and the last snapshot is written last.
    shared->lastSave = mine;
    co_await previous.waitAsync();
    bool failed = false;
    if (self && m_loaders.saveHistory) {
        try {
            auto write = m_loaders.saveHistory(std::move(snapshot));
            co_await std::move(write);
        } catch (const std::exception &) {
            failed = true;
        }
    }
    if (self) {
        // Each finished write sets the flag anew, so a success clears an earlier failure.
        m_historyStorageError = failed;
        notify();
    }
    // Reached after a failed write and after the provider's destruction too; the saves queued
    // behind this one would otherwise never run.
    mine.complete(true);
}

QCoro::Task<void> AppleMusicLinkProvider::flushHistory() {
    // The tail completes only after the writes before it, so one wait covers them all. Saves asked
    // for later are not waited for.
    utils::SharedCompletion<bool> last = m_shared->lastSave;
    co_await last.waitAsync();
}

QCoro::Task<void> AppleMusicLinkProvider::submit(QString text) {
    if (m_disposed) {
        co_return;
    }
    QPointer<AppleMusicLinkProvider> self(this);
    const QString trimmed = text.trimmed();
    // Submitting the same link again while it loads is ignored; once that load has ended, it loads
    // anew.
    if (m_isLoading && trimmed == m_input) {
        co_return;
    }
    resetInput(trimmed);
    // Taken after resetInput has raised the counter; taken before, this submit would see itself as
    // stale.
    const quint64 generation = m_generation;
    std::optional<AppleMusicLinkTarget> target = AppleMusicLinkTarget::tryParse(trimmed, m_webHost);
    if (!target) {
        m_error = AppleMusicLinkError::invalid;
        notify();
        co_return;
    }
    m_isLoading = true;
    notify();
    // The restore replaces m_history as a whole, so it has to end before the new link is added or
    // the link would be lost.
    auto ready = initialize();
    co_await std::move(ready);
    const auto stale = [&self, this, generation]() {
        return !self || m_disposed || m_generation != generation;
    };
    if (stale()) {
        co_return;
    }
    std::optional<AppleMusicLinkResult> result;
    try {
        auto loading = load(*target);
        result = co_await std::move(loading);
    } catch (const std::exception &) {
        // An abandoned load's failure is dropped, so it cannot appear as an error of the newer
        // input.
        if (stale()) {
            co_return;
        }
        m_isLoading = false;
        m_error = AppleMusicLinkError::loadFailed;
        notify();
        co_return;
    }
    if (stale()) {
        co_return;
    }
    m_isLoading = false;
    m_result = result;
    if (!result) {
        m_error = AppleMusicLinkError::notFound;
        notify();
        co_return;
    }
    m_error.reset();
    std::vector<AppleMusicLinkHistoryItem> history;
    // The loaded link goes first and its older entry is left out: A, B, C with B loaded again
    // becomes B, A, C. With 50 other entries stored, the oldest falls off.
    history.push_back({result->target, result->title()});
    const QString key = result->target.historyKey();
    for (const AppleMusicLinkHistoryItem &item : m_history) {
        if (static_cast<int>(history.size()) == kHistoryLimit) {
            break;
        }
        if (item.target.historyKey() != key) {
            history.push_back(item);
        }
    }
    m_history = std::move(history);
    notify();
    auto save = saveHistory();
    co_await std::move(save);
}

QCoro::Task<std::optional<AppleMusicLinkResult>>
AppleMusicLinkProvider::load(AppleMusicLinkTarget target) {
    // Members are read only before each await and locals after it, so no check for a destroyed
    // provider is needed here.
    AppleMusicLinkResult result;
    result.target = target;
    switch (target.type) {
    case AppleMusicLinkResourceType::song: {
        if (!m_loaders.songs) {
            co_return std::nullopt;
        }
        auto task = m_loaders.songs(target.id, target.storefront);
        std::vector<apple::SongPtr> songs = co_await std::move(task);
        // Only the first song is used, and a null pointer there counts as not found, like an empty
        // list.
        if (songs.empty() || !songs.front()) {
            co_return std::nullopt;
        }
        result.song = songs.front();
        co_return result;
    }
    case AppleMusicLinkResourceType::album: {
        if (!m_loaders.album) {
            co_return std::nullopt;
        }
        auto task = m_loaders.album(target.id, target.storefront);
        result.album = co_await std::move(task);
        if (!result.album) {
            co_return std::nullopt;
        }
        co_return result;
    }
    case AppleMusicLinkResourceType::playlist: {
        if (!m_loaders.playlist) {
            co_return std::nullopt;
        }
        // This loader takes the storefront before the id, the reverse of the others. Both are
        // strings, so the compiler would not notice a swap.
        auto task = m_loaders.playlist(target.storefront, target.id);
        result.playlist = co_await std::move(task);
        if (!result.playlist) {
            co_return std::nullopt;
        }
        co_return result;
    }
    case AppleMusicLinkResourceType::station: {
        std::optional<apple::Station> station;
        if (m_loaders.station) {
            try {
                auto task = m_loaders.station(target.id, target.storefront);
                station = co_await std::move(task);
            } catch (const std::exception &) {
                // A station the catalogue cannot give is still played from
                // its link.
                station.reset();
            }
        }
        if (!station) {
            apple::Station local;
            local.id = target.id;
            local.type = QStringLiteral("stations");
            apple::StationAttributes attributes;
            attributes.name = target.stationTitleFallback();
            attributes.url = target.url;
            local.attributes = attributes;
            station = std::move(local);
        }
        result.station = std::move(station);
        co_return result;
    }
    }
    co_return std::nullopt;
}

QCoro::Task<void> AppleMusicLinkProvider::clearHistory() {
    QPointer<AppleMusicLinkProvider> self(this);
    // Clearing before the restore ends would be undone when the restore puts the stored list back.
    auto ready = initialize();
    co_await std::move(ready);
    if (!self || m_disposed) {
        co_return;
    }
    m_history.clear();
    notify();
    auto save = saveHistory();
    co_await std::move(save);
}

} // namespace lirva::app::catalogue
