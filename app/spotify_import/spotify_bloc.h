#pragma once

#include "app/spotify_import/spotify_provider.h"
#include "bloc/qv_bloc.h"
#include "bloc/qv_bloc_event.h"
#include "bloc/qv_state.h"

#include <QtCore/QStringList>

#include <optional>
#include <vector>

namespace lirva::utils {
class Clock;
}

namespace lirva::app::spotify_import {

class SpotifyBloc;

// One featured row.
struct SpotifyHardcodedPlaylistItem {
    QString url;
    std::optional<QString> id;
    std::optional<PlaylistSpotify> playlist;
    bool isLoading = false;
    std::optional<QString> error;

    bool operator==(const SpotifyHardcodedPlaylistItem &) const = default;
    [[nodiscard]] QString toString() const;
};

struct SpotifyViewModel {
    std::optional<PlaylistSpotify> playlist;
    std::optional<AlbumSpotify> album;
    std::optional<QString> id;
    bool notFound = false;
    bool isAuthorized = false;
    std::optional<QString> authError;
    std::vector<SpotifyHardcodedPlaylistItem> hardcodedPlaylists;
    bool hardcodedLoading = false;
    std::optional<QString> hardcodedError;
    // When the link now loading started (the injectable clock's ms), for
    // the waiting progress; none when nothing loads.
    std::optional<qint64> loadingSinceMs;

    bool operator==(const SpotifyViewModel &other) const;
    [[nodiscard]] QString toString() const;
};

class SpotifyState final : public bloc::QvStateBase<SpotifyState, SpotifyViewModel> {
public:
    using QvStateBase::QvStateBase;
};

class SpotifyEvent : public bloc::QvBlocEvent<SpotifyBloc, SpotifyState> {};

// Loads what a link names; blank text clears the result.
class LoadSpotifyEvent final : public SpotifyEvent {
public:
    explicit LoadSpotifyEvent(std::optional<QString> text) : text(std::move(text)) {}
    QCoro::Task<void> applyAsync(SpotifyBloc &bloc, bloc::Emitter<SpotifyState> emitter) override;
    [[nodiscard]] QString toString() const override {
        return QStringLiteral("LoadSpotifyEvent ") + text.value_or(QStringLiteral("null"));
    }
    std::optional<QString> text;
};

// Loads the featured rows' metadata, 100 links a request; rows that loaded
// or failed are asked again only when forced. A single link keeps every
// other row in place (the retry of one row).
class LoadSpotifyHardcodedPlaylistsEvent final : public SpotifyEvent {
public:
    LoadSpotifyHardcodedPlaylistsEvent(QStringList links, bool forced)
        : links(std::move(links)), forced(forced) {}
    QCoro::Task<void> applyAsync(SpotifyBloc &bloc, bloc::Emitter<SpotifyState> emitter) override;
    [[nodiscard]] QString toString() const override {
        return QStringLiteral("LoadSpotifyHardcodedPlaylistsEvent ") +
               QString::number(links.size()) + QStringLiteral(" forced=") +
               (forced ? QStringLiteral("true") : QStringLiteral("false"));
    }
    QStringList links;
    bool forced;
};

// A new bloc for every visit of the import page.
class SpotifyBloc final : public bloc::QvBloc<SpotifyEvent, SpotifyState> {
public:
    static constexpr int kMetadataChunk = 100;

    SpotifyBloc(SpotifyProvider &provider, const utils::Clock &clock);
    ~SpotifyBloc() override;

    [[nodiscard]] SpotifyProvider &provider() const { return m_provider; }
    [[nodiscard]] const utils::Clock &clock() const { return m_clock; }
    // The current data, or a fresh model with `isAuthorized`.
    [[nodiscard]] SpotifyViewModel seed(bool authorized) const;

private:
    SpotifyProvider &m_provider;
    const utils::Clock &m_clock;
};

} // namespace lirva::app::spotify_import
