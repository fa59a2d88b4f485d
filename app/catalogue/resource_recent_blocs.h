#pragma once

#include "app/apple/album/album.h"
#include "app/apple/playlist/playlist.h"
#include "bloc/qv_bloc.h"
#include "bloc/qv_bloc_event.h"
#include "bloc/qv_state.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace lirva::utils {
class Scheduler;
}

namespace lirva::app::catalogue {

class AlbumRecentBloc;
class PlaylistRecentBloc;

// The recently played albums; absent when the backend lists none.
struct AlbumRecentViewModel {
    std::optional<std::vector<apple::Album>> albums;

    bool operator==(const AlbumRecentViewModel &other) const {
        return albums.has_value() == other.albums.has_value() &&
               (!albums || albums->size() == other.albums->size());
    }
    [[nodiscard]] QString toString() const { return QStringLiteral("AlbumRecentViewModel"); }
};

class AlbumRecentState final : public bloc::QvStateBase<AlbumRecentState, AlbumRecentViewModel> {
public:
    using QvStateBase::QvStateBase;
};

// The recently played playlists, absent when the backend lists none.
struct PlaylistRecentList {
    std::vector<apple::Playlist> playlists;

    bool operator==(const PlaylistRecentList &other) const {
        return playlists.size() == other.playlists.size();
    }
    [[nodiscard]] QString toString() const {
        return QStringLiteral("PlaylistRecentList(") + QString::number(playlists.size()) +
               QLatin1Char(')');
    }
};

class PlaylistRecentState final
    : public bloc::QvStateBase<PlaylistRecentState, PlaylistRecentList> {
public:
    using QvStateBase::QvStateBase;
};

struct AlbumRecentSources {
    // The album ids of the backend's rows in its order; none when it lists
    // none. Throws the network error.
    std::function<QCoro::Task<std::optional<QStringList>>()> recentIds;
    // The albums in the browsing storefront, in the order of the ids,
    // unfound ones left out.
    std::function<QCoro::Task<std::vector<apple::Album>>(QStringList ids)> albumsById;
};

class AlbumRecentProvider {
public:
    explicit AlbumRecentProvider(AlbumRecentSources sources) : m_sources(std::move(sources)) {}
    [[nodiscard]] QCoro::Task<std::optional<std::vector<apple::Album>>> getRecent();

private:
    AlbumRecentSources m_sources;
};

struct PlaylistRecentSources {
    // The playlist ids of the backend's rows in its order (absent ids left
    // out); none when it lists none. Throws the network error.
    std::function<QCoro::Task<std::optional<QStringList>>()> recentIds;
    // Catalogue playlists without their tracks.
    std::function<QCoro::Task<std::vector<apple::Playlist>>(QStringList ids)> catalogPlaylists;
    // Imported playlists by their full recent id; may throw (then none).
    std::function<QCoro::Task<QHash<QString, apple::Playlist>>(QStringList ids)> importedPlaylists;
    // The product's display name (the name of backend-kept playlists).
    QString productName;
};

class PlaylistRecentProvider {
public:
    explicit PlaylistRecentProvider(PlaylistRecentSources sources)
        : m_sources(std::move(sources)) {}
    [[nodiscard]] QCoro::Task<std::optional<std::vector<apple::Playlist>>>
    getRecent(utils::Logger &logger);
    [[nodiscard]] const PlaylistRecentSources &sources() const { return m_sources; }

private:
    PlaylistRecentSources m_sources;
};

class AlbumRecentEvent : public bloc::QvBlocEvent<AlbumRecentBloc, AlbumRecentState> {};
class PlaylistRecentEvent : public bloc::QvBlocEvent<PlaylistRecentBloc, PlaylistRecentState> {};

class LoadAlbumRecentEvent final : public AlbumRecentEvent {
public:
    QCoro::Task<void> applyAsync(AlbumRecentBloc &bloc,
                                 bloc::Emitter<AlbumRecentState> emitter) override;
    [[nodiscard]] QString toString() const override {
        return QStringLiteral("LoadAlbumRecentEvent");
    }
};

class LoadPlaylistRecentEvent final : public PlaylistRecentEvent {
public:
    QCoro::Task<void> applyAsync(PlaylistRecentBloc &bloc,
                                 bloc::Emitter<PlaylistRecentState> emitter) override;
    [[nodiscard]] QString toString() const override {
        return QStringLiteral("LoadPlaylistRecentEvent");
    }
};

// Both recents blocs: at most one load a second passes (the first at once,
// the rest of the second dropped); events are handled one at a time.
class AlbumRecentBloc final : public bloc::QvBloc<AlbumRecentEvent, AlbumRecentState> {
public:
    static constexpr qint64 kLoadThrottleMs = 1000;

    AlbumRecentBloc(AlbumRecentProvider &provider, utils::Scheduler &scheduler)
        : QvBloc(AlbumRecentState(0, true, std::nullopt, nullptr), QStringLiteral("AlbumRecentDi"))
        , m_provider(provider)
        , m_scheduler(scheduler) {}
    ~AlbumRecentBloc() override { close(); }

    [[nodiscard]] AlbumRecentProvider &provider() const { return m_provider; }

protected:
    [[nodiscard]] bloc::EventTransformer<AlbumRecentEvent> transform() override {
        auto transformer = bloc::EventTransformer<AlbumRecentEvent>::sequential();
        transformer.throttle<LoadAlbumRecentEvent>(m_scheduler, kLoadThrottleMs);
        return transformer;
    }

private:
    AlbumRecentProvider &m_provider;
    utils::Scheduler &m_scheduler;
};

class PlaylistRecentBloc final : public bloc::QvBloc<PlaylistRecentEvent, PlaylistRecentState> {
public:
    static constexpr qint64 kLoadThrottleMs = 1000;

    PlaylistRecentBloc(PlaylistRecentProvider &provider, utils::Scheduler &scheduler)
        : QvBloc(PlaylistRecentState(0, true, std::nullopt, nullptr),
                 QStringLiteral("PlaylistRecentDi"))
        , m_provider(provider)
        , m_scheduler(scheduler) {}
    ~PlaylistRecentBloc() override { close(); }

    [[nodiscard]] PlaylistRecentProvider &provider() const { return m_provider; }

protected:
    [[nodiscard]] bloc::EventTransformer<PlaylistRecentEvent> transform() override {
        auto transformer = bloc::EventTransformer<PlaylistRecentEvent>::sequential();
        transformer.throttle<LoadPlaylistRecentEvent>(m_scheduler, kLoadThrottleMs);
        return transformer;
    }

private:
    PlaylistRecentProvider &m_provider;
    utils::Scheduler &m_scheduler;
};

} // namespace lirva::app::catalogue
