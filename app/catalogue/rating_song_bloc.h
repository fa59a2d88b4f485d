#pragma once

#include "app/apple/song/song.h"
#include "app/catalogue/update_rating_song.h"
#include "bloc/qv_bloc.h"
#include "bloc/qv_bloc_event.h"
#include "bloc/qv_state.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace lirva::utils {
class Scheduler;
}

namespace lirva::app::catalogue {

class RatingSongBloc;
class SongStore;

// The songs the user rated with one value (1 liked, -1 disliked), in the
// backend's order.
struct RatingSongViewModel {
    int rating = 1;
    // Absent until the first load.
    std::optional<std::vector<apple::SongPtr>> songs;
    // Some liked song is missing from the library ids, or a listed song
    // started playing.
    bool songLoaded = false;

    [[nodiscard]] QHash<QString, apple::SongPtr> songsMap() const;
    [[nodiscard]] apple::SongPtr getSong(const QString &id) const;
    // Copies made through each song's map form, so a queue never shares the
    // listed songs; empty without songs.
    [[nodiscard]] std::vector<apple::SongPtr> getCopySongs() const;
    // The index of the first song whose ISRC key is `isrcKey`, else -1.
    [[nodiscard]] int indexOfIsrcKey(const QString &isrcKey) const;

    bool operator==(const RatingSongViewModel &other) const;
    [[nodiscard]] QString toString() const;
};

class RatingSongState final : public bloc::QvStateBase<RatingSongState, RatingSongViewModel> {
public:
    using QvStateBase::QvStateBase;
};

// What the rated-songs list reads, as the composition root wires it.
struct RatingSongSources {
    // The ISRCs of the rated songs (liked or not), absent ones left out;
    // none when the backend listed none. Throws the network error.
    std::function<QCoro::Task<std::optional<QStringList>>(bool liked)> ratedIsrcs;
    // The ratings given here that the backend has not taken yet, in queue
    // order: ISRC and value (1, -1 or 0). None: every rating was sent.
    std::function<QCoro::Task<std::vector<std::pair<QString, int>>>()> queuedRatings;
    // Catalogue songs for ISRCs (cache and network), unresolved ones left out.
    std::function<QCoro::Task<std::vector<apple::SongPtr>>(QStringList isrcs)> songsByIsrc;
    // Catalogue songs for ids.
    std::function<QCoro::Task<std::vector<apple::SongPtr>>(QStringList ids)> songsById;
    // Completes the listed songs in place from the song cache, ratings too.
    std::function<QCoro::Task<void>(std::vector<apple::SongPtr> songs)> fillFromCache;
    // The catalogue ids of the user's library; none until it was loaded
    // (the call then starts loading it).
    std::function<std::optional<QSet<QString>>()> libraryIds;
    // The account's storefront (for placeholders).
    std::function<QString()> storeFront;
    // The clock of the 3 s wait for the catalogue lookup.
    utils::Scheduler *scheduler = nullptr;
};

// Reads the rated list and resolves it to catalogue songs.
class RatingSongProvider {
public:
    static constexpr qint64 kLookupWaitMs = 3000;

    explicit RatingSongProvider(RatingSongSources sources) : m_sources(std::move(sources)) {}

    // The rated songs; a lookup slower than 3 s gives one placeholder per
    // ISRC (rating 100, unloaded) while the lookup runs on. Ratings still
    // queued for the backend count as given: a song queued with the list's
    // value comes first, one queued with another value is left out. Tells the bloc
    // (LoadedRatingSongEvent) once the lookup answered or timed out.
    // `lookupDone` is called once the lookup answered or the wait ended.
    [[nodiscard]] QCoro::Task<std::vector<apple::SongPtr>>
    getRating(std::function<void()> lookupDone, int rating);
    [[nodiscard]] const RatingSongSources &sources() const { return m_sources; }

private:
    RatingSongSources m_sources;
};

class RatingSongEvent : public bloc::QvBlocEvent<RatingSongBloc, RatingSongState> {};

class LoadRatingSongEvent final : public RatingSongEvent {
public:
    explicit LoadRatingSongEvent(int rating) : rating(rating) {}
    QCoro::Task<void> applyAsync(RatingSongBloc &bloc,
                                 bloc::Emitter<RatingSongState> emitter) override;
    [[nodiscard]] QString toString() const override {
        return QStringLiteral("LoadRatingSongEvent ") + QString::number(rating);
    }
    int rating;
};

// The catalogue lookup answered: liked songs are completed from the cache
// and the library check is made.
class LoadedRatingSongEvent final : public RatingSongEvent {
public:
    QCoro::Task<void> applyAsync(RatingSongBloc &bloc,
                                 bloc::Emitter<RatingSongState> emitter) override;
};

// A rating changed somewhere in the app.
class SyncSongRatingSongEvent final : public RatingSongEvent {
public:
    explicit SyncSongRatingSongEvent(UpdateRatingSong update) : update(std::move(update)) {}
    QCoro::Task<void> applyAsync(RatingSongBloc &bloc,
                                 bloc::Emitter<RatingSongState> emitter) override;
    [[nodiscard]] QString toString() const override {
        return QStringLiteral("SyncSongRatingSongEvent ") + update.toString();
    }
    UpdateRatingSong update;
};

class SyncPlayRatingSongEvent final : public RatingSongEvent {
public:
    explicit SyncPlayRatingSongEvent(QString id) : id(std::move(id)) {}
    QCoro::Task<void> applyAsync(RatingSongBloc &bloc,
                                 bloc::Emitter<RatingSongState> emitter) override;
    [[nodiscard]] QString toString() const override {
        return QStringLiteral("SyncPlayRatingSongEvent ") + id;
    }
    QString id;
};

// The liked ("love") or disliked ("disliked") songs; one per value for the
// life of the user scope. Follows the song store's rating changes and the
// song now playing until closed.
class RatingSongBloc final : public bloc::QvBloc<RatingSongEvent, RatingSongState> {
public:
    RatingSongBloc(int rating, RatingSongProvider &provider, SongStore *store);
    ~RatingSongBloc() override;

    [[nodiscard]] int rating() const { return m_rating; }
    [[nodiscard]] RatingSongProvider &provider() const { return m_provider; }

private:
    int m_rating;
    RatingSongProvider &m_provider;
    QObject m_context;
};

} // namespace lirva::app::catalogue
