/*
 * Loads the albums of liked artists and publishes them as bloc state. An event first checks
 * whether the feed held is still current, then asks the provider, which reads the artists, splits
 * their albums into announced and released ids, fetches those albums, sorts them and removes
 * duplicates. The provider remembers the artist ids of its last load, and that memory decides
 * whether a later event loads again.
 */
#include "app/discovery/feed_bloc.h"

#include "app/apple/album/album_lists.h"
#include "app/apple/artist/artist_relationships.h"
#include "utils/logger.h"

#include <QtCore/QSet>

#include <algorithm>

namespace lirva::app::discovery {
namespace {

constexpr auto kFeedTag = "FeedProvider";

// What one storefront's artists offer: their album names and ids, and the
// ids of released and announced albums.
struct FeedOffer {
    // Names also include albums without an id, so the two storefronts can be matched by name even
    // where ids differ.
    QSet<QString> names;
    QSet<QString> ids;
    QStringList released;
    QStringList announced;
};

// The time is passed in so that both storefronts are split against the same moment.
FeedOffer feedOffer(const std::vector<apple::Artist> &artists, const QDateTime &now) {
    FeedOffer offer;
    for (const apple::Artist &artist : artists) {
        if (!artist.relationships || !artist.relationships->albums) {
            continue;
        }
        for (const apple::Album &album : artist.relationships->albums->data) {
            if (album.attributes && album.attributes->name) {
                offer.names.insert(*album.attributes->name);
            }
            // An album listed under two artists is requested once: ids 7, 8, 7 give 7, 8. Albums
            // without an id cannot be requested at all.
            if (!album.id || offer.ids.contains(*album.id)) {
                continue;
            }
            offer.ids.insert(*album.id);
            // An album without attributes counts as released.
            const bool announced = album.attributes && album.attributes->preRelease(now);
            (announced ? offer.announced : offer.released).push_back(*album.id);
        }
    }
    return offer;
}

void feedLog(utils::Logger *logger, const QString &line) {
    if (logger != nullptr) {
        logger->i(line, QString::fromLatin1(kFeedTag));
    }
}

void feedAppend(std::vector<apple::Album> &to, std::vector<apple::Album> from) {
    std::move(from.begin(), from.end(), std::back_inserter(to));
}

} // namespace

QString FeedViewModel::toString() const {
    return QStringLiteral("FeedViewModel {albums: ") + QString::number(albums.size()) +
           QLatin1Char('}');
}

QCoro::Task<std::vector<apple::Album>> FeedProvider::loadAlbumsAsync(bool useCache) {
    if (deps_.ratingsLoaded) {
        auto ratings = deps_.ratingsLoaded();
        co_await std::move(ratings);
    }
    // Read after the wait above, so the list reflects the loaded ratings.
    const QStringList ids = likedArtistIds();
    // Stored before any fetch. If the user likes another artist while the fetches run,
    // likedArtistsChanged compares with the ids this load really used and reports the change.
    loadedFor_ = ids;
    feedLog(deps_.logger, QStringLiteral("ids = ") + QString::number(ids.size()));
    if (ids.isEmpty()) {
        co_return std::vector<apple::Album>{};
    }
    const QString own = deps_.storeFront();
    const QString browsing = deps_.selectedStoreFront ? deps_.selectedStoreFront() : own;
    const QDateTime now = deps_.now ? deps_.now() : QDateTime::currentDateTime();
    auto ownArtistsLoad = deps_.artists(ids, own, useCache);
    const std::vector<apple::Artist> ownArtists = co_await std::move(ownArtistsLoad);
    const FeedOffer ownOffer = feedOffer(ownArtists, now);
    feedLog(deps_.logger,
            QStringLiteral("albumIdsNew = ") + QString::number(ownOffer.announced.size()));
    // Announced albums always come fresh, so they pick up their final data.
    auto announcedLoad = deps_.albums(ownOffer.announced, own, false);
    std::vector<apple::Album> loaded = co_await std::move(announcedLoad);
    feedLog(deps_.logger,
            QStringLiteral("albumsIdsOld = ") + QString::number(ownOffer.released.size()));
    auto releasedLoad = deps_.albums(ownOffer.released, own, useCache);
    std::vector<apple::Album> released = co_await std::move(releasedLoad);
    feedAppend(loaded, std::move(released));
    // An empty browsing storefront counts as the account's own, which skips the second round of
    // fetches and the marking.
    const bool same = browsing.isEmpty() || browsing == own;
    FeedOffer browsingOffer;
    if (!same) {
        auto browsingArtistsLoad = deps_.artists(ids, browsing, useCache);
        const std::vector<apple::Artist> browsingArtists = co_await std::move(browsingArtistsLoad);
        browsingOffer = feedOffer(browsingArtists, now);
        auto browsingReleasedLoad = deps_.albums(browsingOffer.released, browsing, true);
        std::vector<apple::Album> browsingReleased = co_await std::move(browsingReleasedLoad);
        feedAppend(loaded, std::move(browsingReleased));
        auto browsingAnnouncedLoad = deps_.albums(browsingOffer.announced, browsing, true);
        std::vector<apple::Album> browsingAnnounced = co_await std::move(browsingAnnouncedLoad);
        feedAppend(loaded, std::move(browsingAnnounced));
    }
    // Sorting comes before the duplicate check, so the first and therefore newest copy is kept.
    // The sort is stable and the account's albums were added first, so they win over the browsing
    // storefront's on a tie.
    std::stable_sort(loaded.begin(), loaded.end(), &apple::AlbumResponse::newestFirst);
    QSet<QString> takenNames;
    QSet<QString> takenIds;
    std::vector<apple::Album> result;
    for (apple::Album &album : loaded) {
        const QString name =
            album.attributes ? album.attributes->name.value_or(QString()) : QString();
        const QString id = album.id.value_or(QString());
        // A match on either name or id is enough to drop an album. Missing values read as empty
        // text, so albums without a name count as sharing one.
        if (takenNames.contains(name) || takenIds.contains(id)) {
            continue;
        }
        takenNames.insert(name);
        takenIds.insert(id);
        const bool inBoth = (ownOffer.names.contains(name) && browsingOffer.names.contains(name)) ||
                            (ownOffer.ids.contains(id) && browsingOffer.ids.contains(id));
        // The sets above hold the unmarked name, so the mark does not affect duplicate detection.
        // With own storefront us and browsing jp, an album Blue offered only in jp becomes [JP]
        // Blue; offered only in us, it becomes [US] Blue.
        if (!same && !inBoth && album.attributes) {
            const QString code = browsingOffer.names.contains(name) ? browsing : own;
            album.attributes->name =
                QLatin1Char('[') + code.toUpper() + QStringLiteral("] ") + name;
        }
        result.push_back(std::move(album));
    }
    co_return result;
}

QStringList FeedProvider::likedArtistIds() const {
    QStringList ids = deps_.likedArtistIds ? deps_.likedArtistIds() : QStringList();
    ids.removeDuplicates();
    return ids;
}

bool FeedProvider::likedArtistsChanged() const {
    if (!loadedFor_) {
        return false;
    }
    QStringList now = likedArtistIds();
    QStringList before = *loadedFor_;
    // Both copies are sorted because order does not matter: b, a and a, b are the same likes.
    now.sort();
    before.sort();
    return now != before;
}

FeedBloc::FeedBloc(std::shared_ptr<FeedProvider> provider, utils::Scheduler *scheduler)
    : QvBloc(FeedState(0, true, std::nullopt, {}), QStringLiteral("FeedBloc"))
    , provider_(std::move(provider))
    , scheduler_(scheduler) {}

FeedBloc::~FeedBloc() {
    // Closes while provider_ still exists; members are destroyed only after this body.
    close();
}

bloc::EventTransformer<FeedEvent> FeedBloc::transform() {
    // One event at a time, none dropped: each opening, pull and retry of
    // the page loads again.
    return bloc::EventTransformer<FeedEvent>::sequential();
}

QCoro::Task<void> LoadFeedEvent::applyAsync(FeedBloc &bloc, bloc::Emitter<FeedState> emitter) {
    // Passing no model keeps the one already in the state, so only the loading mark changes.
    if (bloc.state().data() && !bloc.provider().likedArtistsChanged()) {
        emitter(bloc.state().copyWithoutError(std::nullopt, false));
        co_return;
    }
    emitter(bloc.state().copyWithoutError(std::nullopt, true));
    auto load = bloc.provider().loadAlbumsAsync();
    std::vector<apple::Album> albums = co_await std::move(load);
    // The emitter can finish during the wait; the albums are then discarded.
    if (emitter.isDone()) {
        co_return;
    }
    // An empty album list is still a model, distinct from having none. If a fetch throws, this
    // line is not reached.
    emitter(bloc.state().copyWithoutError(FeedViewModel{std::move(albums)}, false));
}

} // namespace lirva::app::discovery
