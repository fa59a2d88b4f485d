#pragma once

#include "app/apple/playlist/playlist.h"
#include "bloc/qv_bloc.h"
#include "bloc/qv_bloc_event.h"
#include "bloc/qv_state.h"

#include <functional>
#include <optional>
#include <vector>

namespace lirva::app::catalogue {

class AllPlaylistBloc;
class AllPlaylistProvider;

struct AllPlaylistViewModel {
    std::vector<apple::Playlist> playlists;
    // The list version the playlists were read for.
    int version = 0;
    // The last background refresh failed (offline): the list shown is the
    // stored or shipped one.
    bool refreshFailed = false;

    bool operator==(const AllPlaylistViewModel &) const = default;
    [[nodiscard]] QString toString() const {
        return QStringLiteral("AllPlaylistViewModel(playlists.length: ") +
               QString::number(playlists.size()) + QStringLiteral(", version: ") +
               QString::number(version) + QLatin1Char(')');
    }
};

class AllPlaylistState final : public bloc::QvStateBase<AllPlaylistState, AllPlaylistViewModel> {
public:
    using QvStateBase::QvStateBase;
};

class AllPlaylistEvent : public bloc::QvBlocEvent<AllPlaylistBloc, AllPlaylistState> {};

// Loads the list for the browsing storefront and the stored list version
// (-1 when none): the first time with a loading state, later in place.
class LoadAllPlaylistEvent final : public AllPlaylistEvent {
public:
    explicit LoadAllPlaylistEvent(int version) : version(version) {}
    QCoro::Task<void> applyAsync(AllPlaylistBloc &bloc,
                                 bloc::Emitter<AllPlaylistState> emitter) override;
    [[nodiscard]] QString toString() const override {
        return QStringLiteral("LoadAllPlaylistEvent");
    }
    int version;
};

// Opens one playlist picked uniformly at random from `playlists` (the
// visible ones), else from the whole list; nothing without data.
class RandomAllPlaylistEvent final : public AllPlaylistEvent {
public:
    explicit RandomAllPlaylistEvent(std::optional<std::vector<apple::Playlist>> playlists = {})
        : playlists(std::move(playlists)) {}
    QCoro::Task<void> applyAsync(AllPlaylistBloc &bloc,
                                 bloc::Emitter<AllPlaylistState> emitter) override;
    [[nodiscard]] QString toString() const override {
        return QStringLiteral("RandomAllPlaylistEvent");
    }
    std::optional<std::vector<apple::Playlist>> playlists;
};

// The background refresh failed: the list stays, marked.
class AllPlaylistRefreshFailedEvent final : public AllPlaylistEvent {
public:
    QCoro::Task<void> applyAsync(AllPlaylistBloc &bloc,
                                 bloc::Emitter<AllPlaylistState> emitter) override;
    [[nodiscard]] QString toString() const override {
        return QStringLiteral("AllPlaylistRefreshFailedEvent");
    }
};

class AllPlaylistBloc final : public bloc::QvBloc<AllPlaylistEvent, AllPlaylistState> {
public:
    struct Deps {
        AllPlaylistProvider &provider;
        // Uniform in [0, 1).
        std::function<double()> random;
        // Opens the playlist page in random mode.
        std::function<void(const apple::Playlist &)> openRandom;
        // Logs "pl_random".
        std::function<void()> logRandom;
    };

    explicit AllPlaylistBloc(Deps deps);
    ~AllPlaylistBloc() override;

    [[nodiscard]] const Deps &deps() const { return m_deps; }

private:
    Deps m_deps;
};

} // namespace lirva::app::catalogue
