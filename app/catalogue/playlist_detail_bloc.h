#pragma once

#include "app/apple/common/resource.h"
#include "app/apple/playlist/playlist.h"
#include "app/auth/common/auth_fwd.h"
#include "app/catalogue/playlist_detail_state.h"
#include "bloc/qv_bloc.h"
#include "bloc/qv_bloc_event.h"
#include "utils/base_exception.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace lirva::utils {
class Scheduler;
}

namespace lirva::app::catalogue {

class AlbumProvider;
class PlaylistDetailBloc;
class PlaylistDetailProvider;

using PlaylistResources = std::vector<std::shared_ptr<const apple::Resource>>;

// The kinds of playlist id the page tells apart, in the order they are
// tried.
enum class PlaylistIdKind {
    imported,
    library,
    shared,
    allRecommendations,
    collection,
    none,
    catalogue,
};

// The kind of a load: the handed-over playlist of type "spotifyPlaylist",
// or an "sp.p-"/"sp.a-" id with no resources or at least one song, is an
// import; "p." a library playlist; "lv.a-"/"ai.m-" a shared one; "id.all"
// the recommendations mix; any resources a collection; no id nothing; any
// other id a catalogue playlist.
[[nodiscard]] PlaylistIdKind playlistIdKind(const std::optional<QString> &id,
                                            const PlaylistResources &resources,
                                            const std::optional<apple::Playlist> &playlist);

// A page opened with neither an id nor resources has nothing to load.
class PlaylistNothingToLoadError final : public utils::BaseException {
public:
    PlaylistNothingToLoadError();
};

// The localisation is not loaded yet: shared playlists and the mix name
// their lists with it.
class PlaylistLocalizationNotReadyError final : public utils::BaseException {
public:
    PlaylistLocalizationNotReadyError();
};

// What the loaders take from the app; an absent function finds nothing.
struct PlaylistDetailDeps {
    PlaylistDetailProvider &provider;
    const auth::AuthStoreReader &authStore;
    utils::Scheduler &scheduler;
    AlbumProvider *albums = nullptr;
    // The product's name: the curator of shared playlists.
    QString productName{};
    // A library playlist ("p.") in the user's own storefront, as a playlist.
    std::function<QCoro::Task<std::optional<apple::Playlist>>(QString id, QString storeFront,
                                                              bool useCache)>
        libraryPlaylist{};
    // The backend's shared playlist object.
    std::function<QCoro::Task<std::optional<apple::Json>>(QString id, bool useCache)>
        sharedPlaylist{};
    // An imported playlist ("sp.p-" + its id), none for an album.
    std::function<QCoro::Task<std::optional<apple::Playlist>>(QString id)> importedPlaylist{};
    // Looks the songs' ISRCs up: fills the song caches, and the placeholders
    // among the songs in place.
    std::function<QCoro::Task<void>(std::vector<apple::SongPtr> songs)> warmIsrcs{};
    // Fills the songs' personal ratings in place (cache only).
    std::function<QCoro::Task<void>(std::vector<apple::SongPtr> songs)> fillRatings{};
    // Whether the message catalogue is loaded.
    std::function<bool()> localizationReady{};
};

class PlaylistDetailEvent : public bloc::QvBlocEvent<PlaylistDetailBloc, PlaylistDetailState> {
public:
    // Resets the page: loading, no data.
    QCoro::Task<void> applyAsync(PlaylistDetailBloc &bloc,
                                 bloc::Emitter<PlaylistDetailState> emitter) override;
    [[nodiscard]] QString toString() const override {
        return QStringLiteral("PlaylistDetailEvent");
    }
};

class LoadPlaylistDetailEvent final : public PlaylistDetailEvent {
public:
    std::optional<QString> id;
    std::optional<QString> store;
    PlaylistResources resources;
    std::optional<QString> name;
    bool useCache = true;
    std::optional<apple::Playlist> playlist;

    QCoro::Task<void> applyAsync(PlaylistDetailBloc &bloc,
                                 bloc::Emitter<PlaylistDetailState> emitter) override;
    [[nodiscard]] QString toString() const override;

    // The songs of a group of resources: every album's tracks, then every
    // playlist's (paged to the end), whatever the order of the resources.
    static QCoro::Task<std::vector<apple::SongPtr>>
    loadCollectionSources(PlaylistDetailBloc &bloc, PlaylistResources resources,
                          bool fillRatings = true);
};

// Appends the next page of a catalogue playlist's tracks to the shown
// data (the page asks as the list nears its end) and stores the grown
// playlist; nothing when the playlist has no further page.
class LoadMorePlaylistTracksEvent final : public PlaylistDetailEvent {
public:
    QCoro::Task<void> applyAsync(PlaylistDetailBloc &bloc,
                                 bloc::Emitter<PlaylistDetailState> emitter) override;
    [[nodiscard]] QString toString() const override {
        return QStringLiteral("LoadMorePlaylistTracksEvent");
    }
};

class PlaylistDetailBloc final : public bloc::QvBloc<PlaylistDetailEvent, PlaylistDetailState> {
public:
    explicit PlaylistDetailBloc(PlaylistDetailDeps deps);

    [[nodiscard]] const PlaylistDetailDeps &deps() const { return m_deps; }
    [[nodiscard]] QString toString() const { return QStringLiteral("PlaylistDetailBloc"); }
    // The storefront the shown catalogue playlist was loaded in.
    [[nodiscard]] const QString &loadedStoreFront() const { return m_loadedStoreFront; }
    void setLoadedStoreFront(QString storeFront) { m_loadedStoreFront = std::move(storeFront); }
    // Whether the shown playlist has a further track page.
    [[nodiscard]] bool hasMoreTracks() const;

private:
    PlaylistDetailDeps m_deps;
    QString m_loadedStoreFront;
};

// The id of the collection and of the recommendations mix.
inline constexpr const char *kPlaylistResourceId = "id.resource";
inline constexpr const char *kPlaylistAllId = "id.all";

} // namespace lirva::app::catalogue
