/*
 * Loads the songs rated with one value and keeps that list current. A load event asks the provider
 * for the rated ISRCs, corrected by ratings still queued, and waits a limited time for their
 * songs, with placeholders standing in for a slow lookup. Once the lookup answers or the wait runs
 * out, a follow-up event completes the liked list from the cache and works out songLoaded. The
 * song store's rating and play signals arrive as events on the same state. A handler that has
 * waited checks its emitter and reads the state again before it emits, since other events may have
 * changed it.
 */
#include "app/catalogue/rating_song_bloc.h"

#include "app/apple/common/isrc_key.h"
#include "app/catalogue/song_store.h"
#include "utils/shared_completion.h"
#include "utils/spawn.h"

namespace lirva::app::catalogue {
namespace {

// The rating a placeholder carries while its song is being resolved.
constexpr qint64 kRatingLoading = 100;

// The song is filled in here before anyone else holds it. The write to the rating relies on
// placeholder() having supplied attributes, as they are not checked.
apple::SongPtr ratingSongPlaceholder(const QString &isrc, const QString &storeFront) {
    apple::SongPtr song = apple::Song::placeholder(isrc);
    song->loadedIsrc = apple::LoadedState::unload;
    song->userStoreFront = storeFront;
    song->attributes->rating = kRatingLoading;
    return song;
}

// The backend's list with the ratings still queued here: songs queued with
// the list's value that the backend does not list yet come first (the one
// queued last on top), songs queued with another value are left out.
QStringList ratingSongWithQueued(const QStringList &listed,
                                 const std::vector<std::pair<QString, int>> &queued, int rating) {
    // The queue is in order, so a later insert replaces an earlier one and the last rating given
    // to a song decides. With rating 1, listed A, B and queued C=1, A=-1, D=1, the result is D, C,
    // B.
    QHash<QString, int> latest;
    QStringList added;
    for (const auto &[isrc, value] : queued) {
        const std::optional<QString> key = apple::isrcKey(isrc);
        if (key) {
            latest.insert(*key, value);
        }
    }
    QSet<QString> listedKeys;
    QStringList kept;
    for (const QString &isrc : listed) {
        const std::optional<QString> key = apple::isrcKey(isrc);
        if (key) {
            listedKeys.insert(*key);
            // A song that is not queued, or is queued with this list's value, keeps its place in
            // the backend's order. An ISRC without a key cannot be matched against the queue and
            // is kept as well.
            const auto found = latest.constFind(*key);
            if (found != latest.constEnd() && *found != rating) {
                continue;
            }
        }
        kept.push_back(isrc);
    }
    QSet<QString> taken;
    // Walking backwards puts the latest entry first. A song queued twice is taken once, at its
    // later position, and one whose last value differs from this list's is not taken for an
    // earlier matching entry.
    for (auto it = queued.rbegin(); it != queued.rend(); ++it) {
        const std::optional<QString> key = apple::isrcKey(it->first);
        if (!key || listedKeys.contains(*key) || taken.contains(*key) ||
            latest.value(*key) != rating) {
            continue;
        }
        taken.insert(*key);
        added.push_back(it->first);
    }
    return added + kept;
}

} // namespace

// Songs without an id are left out. When two songs share an id the later one wins here, whereas
// getSong returns the first.
QHash<QString, apple::SongPtr> RatingSongViewModel::songsMap() const {
    QHash<QString, apple::SongPtr> map;
    if (songs) {
        for (const apple::SongPtr &song : *songs) {
            if (song && song->id) {
                map.insert(*song->id, song);
            }
        }
    }
    return map;
}

apple::SongPtr RatingSongViewModel::getSong(const QString &id) const {
    if (songs) {
        for (const apple::SongPtr &song : *songs) {
            if (song && song->id == id) {
                return song;
            }
        }
    }
    return nullptr;
}

std::vector<apple::SongPtr> RatingSongViewModel::getCopySongs() const {
    if (!songs) {
        return {};
    }
    return apple::Song::copiesOf(*songs);
}

int RatingSongViewModel::indexOfIsrcKey(const QString &isrcKey) const {
    if (!songs || isrcKey.isEmpty()) {
        return -1;
    }
    for (std::size_t i = 0; i < songs->size(); ++i) {
        const apple::SongPtr &song = (*songs)[i];
        if (song && song->isrcKey() == isrcKey) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The cheap rating check comes first; the lists are then compared in order, through SongPtr's own
// equality.
bool RatingSongViewModel::operator==(const RatingSongViewModel &other) const {
    return rating == other.rating && songs == other.songs && songLoaded == other.songLoaded;
}

QString RatingSongViewModel::toString() const {
    return QStringLiteral("RatingSongViewModel{rating: ") + QString::number(rating) +
           QStringLiteral(", songs: ") +
           (songs ? QString::number(songs->size()) : QStringLiteral("null")) +
           QStringLiteral(", songLoaded: ") +
           (songLoaded ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char('}');
}

QCoro::Task<std::vector<apple::SongPtr>>
RatingSongProvider::getRating(std::function<void()> lookupDone, int rating) {
    // Only 1 asks for the liked songs; every other value reads the disliked ones.
    std::optional<QStringList> isrcs = co_await m_sources.ratedIsrcs(rating == 1);
    if (m_sources.queuedRatings) {
        std::vector<std::pair<QString, int>> queued;
        try {
            queued = co_await m_sources.queuedRatings();
        } catch (const std::exception &) {
            // The queue could not be read: the backend's list as it is.
            queued.clear();
        }
        if (!queued.empty()) {
            // An absent backend list counts as empty here, so songs rated only in the queue still
            // show.
            isrcs = ratingSongWithQueued(isrcs.value_or(QStringList()), queued, rating);
        }
    }
    // Nothing to look up: lookupDone is not called, so no LoadedRatingSongEvent follows an empty
    // list.
    if (!isrcs || isrcs->isEmpty()) {
        co_return std::vector<apple::SongPtr>{};
    }
    // The lookup runs on past the wait: its songs reach the cache and the
    // placeholders resolve one by one.
    utils::SharedCompletion<std::vector<apple::SongPtr>> lookup;
    // The lambda captures nothing and takes all it needs as parameters. These are kept in the
    // coroutine's own frame, while captures would die with the lambda when getRating returns,
    // possibly before a slow lookup ends.
    const auto run =
        [](std::function<QCoro::Task<std::vector<apple::SongPtr>>(QStringList)> find,
           QStringList wanted,
           utils::SharedCompletion<std::vector<apple::SongPtr>> done) -> QCoro::Task<void> {
        try {
            done.complete(co_await find(std::move(wanted)));
        } catch (...) {
            // The failure is handed to the completion, so it surfaces in the wait below instead of
            // in the spawned task.
            done.fail(std::current_exception());
        }
    };
    utils::spawn(run(m_sources.songsByIsrc, *isrcs, lookup));
    std::optional<std::vector<apple::SongPtr>> found;
    try {
        // Only the timeout is turned into placeholders. Any other exception leaves getRating, and
        // lookupDone is then not called.
        found = co_await lookup.waitAsync(m_sources.scheduler, kLookupWaitMs);
    } catch (const utils::TimeoutError &) {
        found.reset();
    }
    if (lookupDone) {
        lookupDone();
    }
    if (found) {
        co_return *found;
    }
    const QString storeFront = m_sources.storeFront ? m_sources.storeFront() : QString();
    std::vector<apple::SongPtr> placeholders;
    placeholders.reserve(static_cast<std::size_t>(isrcs->size()));
    for (const QString &isrc : *isrcs) {
        placeholders.push_back(ratingSongPlaceholder(isrc, storeFront));
    }
    co_return placeholders;
}

QCoro::Task<void> LoadRatingSongEvent::applyAsync(RatingSongBloc &bloc,
                                                  bloc::Emitter<RatingSongState> emitter) {
    emitter(bloc.state().copyWithoutError(std::nullopt, true));
    RatingSongBloc *target = &bloc;
    // The emitter is held by value and asked first, so no event is added to the bloc once this
    // handler's emitter is done.
    const std::function<void()> lookupDone = [target, emitter]() {
        if (!emitter.isDone()) {
            target->add(std::make_shared<LoadedRatingSongEvent>());
        }
    };
    std::vector<apple::SongPtr> songs = co_await bloc.provider().getRating(lookupDone, rating);
    if (emitter.isDone()) {
        co_return;
    }
    // Read after the wait, so a songLoaded set in the meantime is kept and only the songs are
    // replaced.
    RatingSongViewModel model =
        bloc.state().data().value_or(RatingSongViewModel{bloc.rating(), std::nullopt, false});
    model.songs = std::move(songs);
    emitter(bloc.state().copyWithoutError(std::move(model), false));
}

QCoro::Task<void> LoadedRatingSongEvent::applyAsync(RatingSongBloc &bloc,
                                                    bloc::Emitter<RatingSongState> emitter) {
    const std::optional<RatingSongViewModel> &shown = bloc.state().data();
    // Only the liked list is completed and checked against the library; for the disliked one the
    // event changes nothing.
    if (!shown || shown->rating != 1) {
        co_return;
    }
    // A copy, because the state behind the reference can be replaced while the handler is
    // suspended below.
    RatingSongViewModel model = *shown;
    const std::vector<apple::SongPtr> songs = model.songs.value_or(std::vector<apple::SongPtr>{});
    const RatingSongSources &sources = bloc.provider().sources();
    if (sources.fillFromCache) {
        co_await sources.fillFromCache(songs);
        if (emitter.isDone()) {
            co_return;
        }
    }
    const std::optional<QSet<QString>> library =
        sources.libraryIds ? sources.libraryIds() : std::optional<QSet<QString>>();
    // Without a loaded library the set is empty, so the first non-null song already sets the flag.
    // With ids 10 and 11 and songs 10 and 12, song 12 sets it; with no songs it stays false.
    const QSet<QString> ids = library.value_or(QSet<QString>());
    model.songLoaded = false;
    for (const apple::SongPtr &song : songs) {
        if (song && !ids.contains(song->id.value_or(QString()))) {
            model.songLoaded = true;
            break;
        }
    }
    // The list comes from the state as it is now, so a load or rating change that ended during the
    // cache read is not undone by the earlier copy.
    model.songs = bloc.state().data() ? bloc.state().data()->songs : model.songs;
    emitter(bloc.state().copyWithoutError(std::move(model), false));
}

QCoro::Task<void> SyncSongRatingSongEvent::applyAsync(RatingSongBloc &bloc,
                                                      bloc::Emitter<RatingSongState> emitter) {
    if (!bloc.state().data()) {
        co_return;
    }
    RatingSongViewModel model = *bloc.state().data();
    std::vector<apple::SongPtr> songs = model.songs.value_or(std::vector<apple::SongPtr>{});
    bool listed = false;
    // A listed song that gets another value is not removed here: it stays in its place and carries
    // the new rating.
    if (update.songId) {
        for (apple::SongPtr &song : songs) {
            if (song && song->id == update.songId && song->attributes) {
                // A song once handed out never changes: the list takes a
                // rated copy.
                song = song->withRating(update.rating);
                listed = true;
            }
        }
    }
    // A song is added only to a loaded list of the same value. A new like therefore reaches the
    // liked list, while the disliked one, at -1, skips this block.
    if (!listed && update.rating == model.rating && model.songs && update.songId) {
        const std::optional<QString> key = apple::isrcKey(update.isrc);
        bool sameRecording = false;
        for (const apple::SongPtr &song : songs) {
            // The same recording can be listed under another catalogue id, so the ISRC key is
            // compared too and no second entry is made. An update without a key goes straight to
            // the lookup.
            if (song && key && song->isrcKey() == key) {
                sameRecording = true;
                break;
            }
        }
        if (!sameRecording) {
            const QStringList ids{*update.songId};
            const std::vector<apple::SongPtr> found =
                co_await bloc.provider().sources().songsById(ids);
            if (emitter.isDone()) {
                co_return;
            }
            // What is shown now (a reload may have ended meanwhile) gets
            // the song at the top.
            model = bloc.state().data().value_or(model);
            songs = model.songs.value_or(std::vector<apple::SongPtr>{});
            if (!found.empty() && found.front()) {
                apple::SongPtr song = found.front();
                // The catalogue's song may not carry the new rating yet; a copy is made only when
                // the value differs.
                if (song->rating() != std::optional<qint64>(update.rating)) {
                    song = song->withRating(update.rating);
                }
                songs.insert(songs.begin(), std::move(song));
            }
        }
    }
    model.songs = std::move(songs);
    emitter(bloc.state().copyWithoutError(std::move(model), false));
}

// Each bloc with a store gets every play that has an id, and getSong filters out those not in its
// list. Nothing is awaited, so the state cannot change between the check and the emit.
QCoro::Task<void> SyncPlayRatingSongEvent::applyAsync(RatingSongBloc &bloc,
                                                      bloc::Emitter<RatingSongState> emitter) {
    const std::optional<RatingSongViewModel> &shown = bloc.state().data();
    if (!shown || !shown->getSong(id)) {
        co_return;
    }
    RatingSongViewModel model = *shown;
    model.songLoaded = true;
    emitter(bloc.state().copyWithoutError(std::move(model), false));
}

// The first state already holds a model with the rating but no songs, so handlers know the value
// before any load. Without a store the list still loads but follows no signals.
RatingSongBloc::RatingSongBloc(int rating, RatingSongProvider &provider, SongStore *store)
    : QvBloc(RatingSongState(0, true, RatingSongViewModel{rating, std::nullopt, false}, nullptr),
             QStringLiteral("flowRatingSong"))
    , m_rating(rating)
    , m_provider(provider) {
    if (store == nullptr) {
        return;
    }
    // The slot only adds an event, leaving the change of state to the handler. With m_context as
    // the receiver, Qt drops the connection when that object is destroyed.
    keepSubscription(QObject::connect(store, &SongStore::songRating, &m_context,
                                      [this](const UpdateRatingSong &update) {
                                          add(std::make_shared<SyncSongRatingSongEvent>(update));
                                      }));
    keepSubscription(QObject::connect(store, &SongStore::play, &m_context,
                                      [this](const std::optional<QString> &id) {
                                          if (id) {
                                              add(std::make_shared<SyncPlayRatingSongEvent>(*id));
                                          }
                                      }));
}

// Closed here while m_context still exists; the base destructor runs only after the members are
// gone.
RatingSongBloc::~RatingSongBloc() {
    close();
}

} // namespace lirva::app::catalogue
