#pragma once

#include "app/catalogue/isrc_song.h"
#include "app/catalogue/song_state.h"
#include "app/catalogue/update_rating_song.h"
#include "bloc/qv_bloc_event.h"

namespace lirva::app::catalogue {

class SongBloc;
class SongAccess;

class SongEvent : public bloc::QvBlocEvent<SongBloc, SongState> {};

// The song's personal rating changed somewhere in the app.
class SyncSongEvent final : public SongEvent {
public:
    explicit SyncSongEvent(UpdateRatingSong update) : update(std::move(update)) {}
    QCoro::Task<void> applyAsync(SongBloc &bloc, bloc::Emitter<SongState> emitter) override;
    [[nodiscard]] QString toString() const override;

    UpdateRatingSong update;
};

// Another song started playing: redraw the playing mark.
class SyncPlaySongEvent final : public SongEvent {
public:
    explicit SyncPlaySongEvent(apple::SongPtr song) : song(std::move(song)) {}
    QCoro::Task<void> applyAsync(SongBloc &bloc, bloc::Emitter<SongState> emitter) override;
    [[nodiscard]] QString toString() const override;

    apple::SongPtr song;
};

// The bloc's own load filled the song in place.
class UpdateVersionSongEvent final : public SongEvent {
public:
    explicit UpdateVersionSongEvent(apple::SongPtr song) : song(std::move(song)) {}
    QCoro::Task<void> applyAsync(SongBloc &bloc, bloc::Emitter<SongState> emitter) override;
    [[nodiscard]] QString toString() const override {
        return QStringLiteral("UpdateVersionSongEvent");
    }

    apple::SongPtr song;
};

// The song's artist was rated.
class SyncArtistSongEvent final : public SongEvent {
public:
    explicit SyncArtistSongEvent(UpdateRatingSong update) : update(std::move(update)) {}
    QCoro::Task<void> applyAsync(SongBloc &bloc, bloc::Emitter<SongState> emitter) override;
    [[nodiscard]] QString toString() const override;

    UpdateRatingSong update;
};

// An ISRC lookup somewhere in the app resolved this song's recording.
class LoadedSongEvent final : public SongEvent {
public:
    LoadedSongEvent(std::optional<IsrcSong> isrcSong, SongAccess &songProvider)
        : isrcSong(std::move(isrcSong)), songProvider(songProvider) {}
    QCoro::Task<void> applyAsync(SongBloc &bloc, bloc::Emitter<SongState> emitter) override;
    [[nodiscard]] QString toString() const override;

    std::optional<IsrcSong> isrcSong;
    SongAccess &songProvider;
};

// The catalogue knows no song for this ISRC key.
class UnavailableSongEvent final : public SongEvent {
public:
    explicit UnavailableSongEvent(QString isrc) : isrc(std::move(isrc)) {}
    QCoro::Task<void> applyAsync(SongBloc &bloc, bloc::Emitter<SongState> emitter) override;
    [[nodiscard]] QString toString() const override {
        return QStringLiteral("UnavailableSongEvent");
    }

    QString isrc;
};

} // namespace lirva::app::catalogue
