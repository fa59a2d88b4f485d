#pragma once

#include "app/apple/song/song.h"
#include "bloc/qv_bloc.h"
#include "bloc/qv_bloc_event.h"
#include "bloc/qv_state.h"

#include <QtCore/QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace lirva::app::catalogue {

class SongRecentBloc;
class SongStore;

struct SongRecentViewModel {
    std::vector<apple::SongPtr> songs;

    // Copies made through each song's map form: a queue of recent songs
    // never shares the listed songs.
    [[nodiscard]] std::vector<apple::SongPtr> getCopySongs() const;
    bool operator==(const SongRecentViewModel &) const = default;
    [[nodiscard]] QString toString() const {
        return QStringLiteral("SongRecentViewModel(") + QString::number(songs.size()) +
               QLatin1Char(')');
    }
};

class SongRecentState final : public bloc::QvStateBase<SongRecentState, SongRecentViewModel> {
public:
    using QvStateBase::QvStateBase;
};

// What the recent songs are read from, as the composition root wires it.
struct SongRecentSources {
    // The ISRCs of the backend's recent-song rows, in its order, absent ones
    // left out. Throws the network error.
    std::function<QCoro::Task<QStringList>()> recentIsrcs;
    // Songs for ISRCs without rating processing: from the song cache alone
    // (`onlyCache`), else from cache and network.
    std::function<QCoro::Task<std::vector<apple::SongPtr>>(QStringList isrcs, bool onlyCache)>
        songsByIsrc;
    // Refreshes the personal ratings of the listed songs.
    std::function<QCoro::Task<void>(std::vector<apple::SongPtr> songs)> refreshRatings;
};

// The recent songs: first what the song cache holds, then the rest in
// chunks of 17 ISRCs, each step handing over the whole ordered list.
class SongRecentProvider {
public:
    static constexpr int kChunk = 17;

    explicit SongRecentProvider(SongRecentSources sources) : m_sources(std::move(sources)) {}

    // Calls `onList` with every longer list (one empty list when none is
    // found). A failure before any song was found fails the call.
    QCoro::Task<void> getRecent(std::function<void(std::vector<apple::SongPtr>)> onList,
                                utils::Logger &logger);

private:
    SongRecentSources m_sources;
};

class SongRecentEvent : public bloc::QvBlocEvent<SongRecentBloc, SongRecentState> {};

class LoadSongRecentEvent final : public SongRecentEvent {
public:
    QCoro::Task<void> applyAsync(SongRecentBloc &bloc,
                                 bloc::Emitter<SongRecentState> emitter) override;
    [[nodiscard]] QString toString() const override {
        return QStringLiteral("LoadSongRecentEvent");
    }
};

// The song now playing changed: the views redraw their playing marks.
class SyncPlaySongRecentEvent final : public SongRecentEvent {
public:
    explicit SyncPlaySongRecentEvent(QString id) : id(std::move(id)) {}
    QCoro::Task<void> applyAsync(SongRecentBloc &bloc,
                                 bloc::Emitter<SongRecentState> emitter) override;
    [[nodiscard]] QString toString() const override {
        return QStringLiteral("SyncPlaySongRecentEvent ") + id;
    }
    QString id;
};

class SongRecentBloc final : public bloc::QvBloc<SongRecentEvent, SongRecentState> {
public:
    SongRecentBloc(SongRecentProvider &provider, SongStore *store);
    ~SongRecentBloc() override { close(); }

    [[nodiscard]] SongRecentProvider &provider() const { return m_provider; }

private:
    SongRecentProvider &m_provider;
    QObject m_context;
};

} // namespace lirva::app::catalogue
