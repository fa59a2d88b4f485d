/*
 * Loads a playlist owner's liked and disliked artists and lets the user select and rate them in
 * bulk. A reload fetches the summary, which decides the lists that may be shown, then fetches the
 * current tab page by page until no more are left. Both tabs and the summary belong to one
 * generation: a reload raises the counter, and a load that finds it changed drops its answer.
 * Selection is kept per tab and grows with arriving pages while select-all is on. Ratings and the
 * rating sync run independently of the loads.
 */
#include "app/catalogue/playlist_author.h"

#include "app/catalogue/artist_store.h"
#include "utils/json_text.h"
#include "utils/spawn.h"

#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace lirva::app::catalogue {
namespace {

// A JSON number truncated to an int, saturating at the int's range; a
// number too large for a double to hold is nothing, like a value that is
// not a number.
std::optional<int> playlistAuthorInt(const utils::Json &value) {
    if (!value.is_number()) {
        return std::nullopt;
    }
    const double number = value.get<double>();
    if (!std::isfinite(number)) {
        return std::nullopt;
    }
    constexpr double kLeast = double(std::numeric_limits<int>::min());
    constexpr double kMost = double(std::numeric_limits<int>::max());
    // The clamp comes before the cast because converting a double outside the int range is
    // undefined. 3.9 gives 3, -3.9 gives -3 and 3000000000 gives 2147483647.
    return static_cast<int>(std::clamp(std::trunc(number), kLeast, kMost));
}

std::optional<int> playlistAuthorCount(const utils::Json &map, const char *flag,
                                       const char *count) {
    if (!map.is_object()) {
        return std::nullopt;
    }
    const auto visible = map.find(flag);
    // The flag outranks the number: with "likesVisible" false and "likedArtistCount" 12 the result
    // is absent, not 12.
    if (visible == map.end() || !visible->is_boolean() || !visible->get<bool>()) {
        return std::nullopt;
    }
    const auto value = map.find(count);
    if (value == map.end()) {
        return std::nullopt;
    }
    return playlistAuthorInt(*value);
}

int playlistAuthorNumber(const utils::Json &map, const char *key) {
    const auto found = map.find(key);
    const std::optional<int> number = found == map.end() ? std::nullopt : playlistAuthorInt(*found);
    // Unlike a summary count, a page number is mandatory: paging cannot go on without it, so its
    // absence is an error.
    if (!number) {
        throw PlaylistAuthorPageError("Ill-typed playlist author artists page");
    }
    return *number;
}

} // namespace

PlaylistAuthorSummary PlaylistAuthorSummary::fromJson(const utils::Json &map) {
    return PlaylistAuthorSummary{
        playlistAuthorCount(map, "likesVisible", "likedArtistCount"),
        playlistAuthorCount(map, "dislikesVisible", "dislikedArtistCount")};
}

PlaylistAuthorArtist PlaylistAuthorArtist::fromJson(const utils::Json &map,
                                                    const QString &storeFront) {
    return PlaylistAuthorArtist{utils::jsonTextAt(map, "id").value_or(QString()),
                                utils::jsonTextAt(map, "storeFront").value_or(storeFront),
                                utils::jsonTextAt(map, "name")};
}

PlaylistAuthorArtistsPage PlaylistAuthorArtistsPage::fromJson(const utils::Json &map,
                                                              const QString &storeFront) {
    if (!map.is_object() || !map.contains("items") || !map["items"].is_array()) {
        throw PlaylistAuthorPageError("Ill-typed playlist author artists page");
    }
    PlaylistAuthorArtistsPage page;
    for (const utils::Json &item : map["items"]) {
        if (!item.is_object()) {
            continue;
        }
        const std::optional<QString> id = utils::jsonTextAt(item, "id");
        if (!id || id->isEmpty()) {
            continue;
        }
        page.items.push_back(PlaylistAuthorArtist::fromJson(item, storeFront));
    }
    page.totalCount = playlistAuthorNumber(map, "totalCount");
    page.offset = playlistAuthorNumber(map, "offset");
    const auto more = map.find("hasMore");
    // Anything but a plain true ends the paging, a missing key included.
    page.hasMore = more != map.end() && more->is_boolean() && more->get<bool>();
    return page;
}

PlaylistAuthorController::PlaylistAuthorController(PlaylistAuthorSources sources,
                                                   QString playlistId, QString storeFront,
                                                   bool liked, QObject *parent)
    : QObject(parent)
    , m_sources(std::move(sources))
    , m_playlistId(std::move(playlistId))
    , m_storeFront(std::move(storeFront))
    , m_liked(liked) {
    if (m_sources.artistStore != nullptr) {
        // Ratings are not cached here but asked of the source on each call, so a change in the
        // store only has to be announced for views to read them again.
        connect(m_sources.artistStore, &ArtistStore::changes, this, [this]() { emit changed(); });
    }
}

PlaylistAuthorController::~PlaylistAuthorController() {
    // Every load still running drops its answer.
    ++m_generation;
}

void PlaylistAuthorController::start() {
    utils::spawn(reload());
    utils::spawn(sync());
}

void PlaylistAuthorController::setPlaylist(QString playlistId, QString storeFront, bool liked) {
    // A call that differs only in `liked` changes nothing; selectTab switches the tab of the same
    // playlist.
    if (playlistId == m_playlistId && storeFront == m_storeFront) {
        return;
    }
    m_playlistId = std::move(playlistId);
    m_storeFront = std::move(storeFront);
    m_liked = liked;
    utils::spawn(reload());
}

int PlaylistAuthorController::rating(const QString &artistId) const {
    return m_sources.rating ? m_sources.rating(artistId) : 0;
}

bool PlaylistAuthorController::hasPendingRatingChanges() const {
    return m_sources.hasPendingRatingChanges && m_sources.hasPendingRatingChanges();
}

bool PlaylistAuthorController::allSelected() const {
    const Tab &current = tab(m_liked);
    // True even while pages are still to come, because applyPage selects their artists as they
    // arrive. Without select-all, an unfinished list is never fully selected: 50 ticked artists
    // with more to load give false.
    if (current.selectAll) {
        return true;
    }
    if (current.loading || current.hasMore || !current.artists || current.artists->empty()) {
        return false;
    }
    return std::all_of(current.artists->begin(), current.artists->end(),
                       [&current](const PlaylistAuthorArtist &artist) {
                           return current.selected.contains(artist.id);
                       });
}

bool PlaylistAuthorController::bulkEnabled() const {
    const Tab &current = tab(m_liked);
    if (m_applying || current.selected.empty()) {
        return false;
    }
    // Select-all has to wait for the complete list, or the rating would miss the artists of later
    // pages. Artists picked by hand can be rated while the list still loads.
    return !current.selectAll || (!current.loading && !current.hasMore && !current.error);
}

void PlaylistAuthorController::selectTab(bool liked) {
    if (liked == m_liked) {
        return;
    }
    m_liked = liked;
    emit changed();
    // Returns at once when the tab is already loaded, loading, hidden or failed, so switching back
    // and forth asks for nothing twice.
    utils::spawn(loadArtists(liked));
}

void PlaylistAuthorController::setSelected(const QString &artistId, bool selected) {
    Tab &current = tabRef(m_liked);
    if (selected) {
        current.selected.insert(artistId);
    } else {
        current.selected.erase(artistId);
        // Left on, select-all would keep reporting the whole list as selected and would tick the
        // artists of the next page.
        current.selectAll = false;
    }
    emit changed();
}

void PlaylistAuthorController::toggleSelectAll() {
    Tab &current = tabRef(m_liked);
    if (m_applying || !current.artists || current.artists->empty()) {
        return;
    }
    if (allSelected()) {
        current.selected.clear();
        current.selectAll = false;
    } else {
        // Set even when only part of the list is loaded; the loop selects what is there and
        // applyPage selects the rest.
        current.selectAll = true;
        for (const PlaylistAuthorArtist &artist : *current.artists) {
            current.selected.insert(artist.id);
        }
    }
    emit changed();
}

QCoro::Task<void> PlaylistAuthorController::reload() {
    QPointer<PlaylistAuthorController> self(this);
    // Raised before the tabs are emptied. The fresh tabs also drop the old loading flags, which
    // would otherwise keep the new load from starting.
    const quint64 generation = ++m_generation;
    m_summary.reset();
    m_summaryError = nullptr;
    m_likes = Tab{};
    m_dislikes = Tab{};
    emit changed();
    try {
        std::optional<utils::Json> answer;
        if (m_sources.summary) {
            answer = co_await m_sources.summary(m_storeFront, m_playlistId);
        }
        if (!self || generation != m_generation) {
            co_return;
        }
        // Reached without a summary source as well as after an empty answer; both end as a summary
        // error.
        if (!answer) {
            throw PlaylistAuthorPageError("Missing playlist author summary");
        }
        m_summary = PlaylistAuthorSummary::fromJson(*answer);
        emit changed();
        if (!m_summary->count(m_liked) && m_summary->count(!m_liked)) {
            // The owner hides this list but not the other: show the other.
            selectTab(!m_liked);
        }
        // If the tab was switched just above, selectTab has already started this load and the call
        // returns at once. With both lists hidden it returns too.
        co_await loadArtists(m_liked);
    } catch (const std::exception &) {
        if (self && generation == m_generation) {
            // loadArtists keeps its failures in its own tab, so what arrives here concerns the
            // summary.
            m_summaryError = std::current_exception();
            emit changed();
        }
    }
}

QCoro::Task<void> PlaylistAuthorController::loadArtists(bool liked, bool retry) {
    QPointer<PlaylistAuthorController> self(this);
    {
        const Tab &current = tab(liked);
        // A fresh tab passes: it has no artists yet, so its false hasMore does not count as
        // complete. After a failure only a retry goes on.
        if (!m_summary || !m_summary->count(liked) || current.loading ||
            (current.artists && !current.hasMore) || (current.error && !retry)) {
            co_return;
        }
    }
    const quint64 generation = m_generation;
    tabRef(liked).loading = true;
    tabRef(liked).error = nullptr;
    emit changed();
    const auto stillHere = [&self, this, generation]() {
        return self && generation == m_generation;
    };
    try {
        do {
            // A failed page leaves nextOffset alone, so a retry resumes there: if the page at 100
            // failed, 100 is asked for again and the artists already shown stay.
            const int offset = tab(liked).nextOffset.value_or(0);
            std::optional<utils::Json> answer;
            if (m_sources.artists) {
                answer = co_await m_sources.artists(m_storeFront, m_playlistId, liked, offset);
            }
            if (!stillHere()) {
                co_return;
            }
            if (!answer) {
                throw PlaylistAuthorPageError("Missing playlist author artists");
            }
            // An ill-typed page throws here and ends in the tab's error
            // panel like any failed page, never in the app's error handler.
            const PlaylistAuthorArtistsPage page =
                PlaylistAuthorArtistsPage::fromJson(*answer, m_storeFront);
            // Without this check, a repeated page or an empty one that promises more could keep
            // the loop asking without end. An empty page with nothing after it is valid and gives
            // an empty list.
            if (page.offset != offset || (page.items.empty() && page.hasMore)) {
                throw PlaylistAuthorPageError("Artist page did not advance");
            }
            applyPage(liked, page);
            // A listener may start a reload or delete the controller, so the loop condition tests
            // stillHere before it reads the tab.
            emit changed();
        } while (stillHere() && tab(liked).hasMore);
    } catch (const std::exception &) {
        if (stillHere()) {
            tabRef(liked).error = std::current_exception();
        }
    }
    // An outdated load leaves the flag alone, since the tab may by now belong to a newer load.
    if (stillHere()) {
        tabRef(liked).loading = false;
        emit changed();
    }
}

void PlaylistAuthorController::applyPage(bool liked, const PlaylistAuthorArtistsPage &page) {
    Tab &current = tabRef(liked);
    if (!current.artists) {
        // Done for an empty page too, so that a loaded list without artists differs from one not
        // loaded yet.
        current.artists.emplace();
    }
    std::set<QString> keys;
    for (const PlaylistAuthorArtist &artist : *current.artists) {
        keys.insert(artist.key());
    }
    for (const PlaylistAuthorArtist &artist : page.items) {
        // Rows are distinct by storefront and id, but selection goes by id alone: "us:7" and
        // "jp:7" are two rows sharing one selected id.
        if (keys.insert(artist.key()).second) {
            current.artists->push_back(artist);
        }
        if (current.selectAll) {
            current.selected.insert(artist.id);
        }
    }
    current.nextOffset = page.offset + int(page.items.size());
    current.hasMore = page.hasMore;
    // The page's total is newer than the summary's count and replaces it; the other list's count
    // stays.
    PlaylistAuthorSummary summary = m_summary.value_or(PlaylistAuthorSummary{});
    (liked ? summary.likedArtistCount : summary.dislikedArtistCount) = page.totalCount;
    m_summary = summary;
}

QCoro::Task<void> PlaylistAuthorController::apply(QStringList ids, int value, bool clearSelection) {
    // A second call while one runs is dropped, not queued.
    if (m_applying) {
        co_return;
    }
    QPointer<PlaylistAuthorController> self(this);
    // Remembered because the user may switch tabs during the await; the selection to clear is the
    // one the rating started from.
    const bool tabLiked = m_liked;
    ids.removeDuplicates();
    m_applying = true;
    emit changed();
    bool failed = false;
    try {
        if (m_sources.setRatings) {
            co_await m_sources.setRatings(ids, value);
        }
        if (self && clearSelection) {
            Tab &rated = tabRef(tabLiked);
            for (const QString &id : ids) {
                rated.selected.erase(id);
            }
            rated.selectAll = false;
        }
    } catch (const std::exception &) {
        // On failure the selection stays as it was, so the same artists can be rated again.
        failed = true;
    }
    if (!self) {
        co_return;
    }
    m_applying = false;
    emit changed();
    // Emitted after m_applying is cleared, so a listener may call apply again at once.
    if (failed) {
        emit applyFailed();
    }
}

QCoro::Task<void> PlaylistAuthorController::sync() {
    if (m_syncing || !m_sources.syncRatings) {
        co_return;
    }
    QPointer<PlaylistAuthorController> self(this);
    m_syncing = true;
    emit changed();
    std::exception_ptr error;
    try {
        co_await m_sources.syncRatings();
    } catch (...) {
        // Held back until the flag is cleared. Leaving directly would keep m_syncing true and turn
        // each later sync into a no-op.
        error = std::current_exception();
    }
    if (self) {
        m_syncing = false;
        emit changed();
    }
    if (error) {
        // A failed sync is the sync's own business: its changes stay
        // pending and the hint says so.
        std::rethrow_exception(error);
    }
}

QCoro::Task<void> PlaylistAuthorController::refresh() {
    // Only the reload is awaited, so the refresh can end while the sync is still running, and a
    // failed sync does not stop the reload.
    utils::spawn(sync());
    co_await reload();
}

} // namespace lirva::app::catalogue
