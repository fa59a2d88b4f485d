#pragma once

#include "bloc/qv_bloc.h"
#include "bloc/qv_bloc_event.h"
#include "bloc/qv_state.h"
#include "utils/json_sync.h"

#include <QtCore/QString>

#include <functional>
#include <optional>
#include <vector>

namespace lirva::utils {
class Scheduler;
}

namespace lirva::app::catalogue {

class LikedPlaylistBloc;

// One favourite playlist as the backend lists it (the keys the favourite
// button writes).
struct FavoritePlaylistEntry {
    // Empty when the key is missing.
    QString playlistId;
    QString storeFront;
    std::optional<QString> name;
    std::optional<QString> imageUrl;

    // Each present value read as its text form (a number as its decimal
    // text); null counts as missing.
    [[nodiscard]] static FavoritePlaylistEntry fromJson(const utils::Json &map);
    bool operator==(const FavoritePlaylistEntry &) const = default;
};

struct LikedPlaylistModel {
    std::vector<FavoritePlaylistEntry> entries;

    bool operator==(const LikedPlaylistModel &) const = default;
    [[nodiscard]] QString toString() const {
        return QStringLiteral("LikedPlaylistModel(") + QString::number(entries.size()) +
               QLatin1Char(')');
    }
};

class LikedPlaylistState final : public bloc::QvStateBase<LikedPlaylistState, LikedPlaylistModel> {
public:
    using QvStateBase::QvStateBase;
};

class LikedPlaylistProvider {
public:
    // The backend's favourite list (throws the network error); entries
    // that are no objects are left out.
    using Source = std::function<QCoro::Task<std::vector<utils::Json>>()>;

    explicit LikedPlaylistProvider(Source source) : m_source(std::move(source)) {}
    [[nodiscard]] QCoro::Task<LikedPlaylistModel> loadAsync();

private:
    Source m_source;
};

class LikedPlaylistEvent : public bloc::QvBlocEvent<LikedPlaylistBloc, LikedPlaylistState> {};

class LoadLikedPlaylistEvent final : public LikedPlaylistEvent {
public:
    QCoro::Task<void> applyAsync(LikedPlaylistBloc &bloc,
                                 bloc::Emitter<LikedPlaylistState> emitter) override;
    [[nodiscard]] QString toString() const override {
        return QStringLiteral("LoadLikedPlaylistEvent");
    }
};

// The favourite playlists; one for the user scope. At most one load a
// second passes (the first of a burst at once, the rest dropped), then
// events are handled one at a time.
class LikedPlaylistBloc final : public bloc::QvBloc<LikedPlaylistEvent, LikedPlaylistState> {
public:
    static constexpr qint64 kLoadThrottleMs = 1000;

    LikedPlaylistBloc(LikedPlaylistProvider &provider, utils::Scheduler &scheduler)
        : QvBloc(LikedPlaylistState(0, true, std::nullopt, nullptr),
                 QStringLiteral("LikedPlaylistDi"))
        , m_provider(provider)
        , m_scheduler(scheduler) {}
    ~LikedPlaylistBloc() override { close(); }

    [[nodiscard]] LikedPlaylistProvider &provider() const { return m_provider; }

protected:
    [[nodiscard]] bloc::EventTransformer<LikedPlaylistEvent> transform() override {
        auto transformer = bloc::EventTransformer<LikedPlaylistEvent>::sequential();
        transformer.throttle<LoadLikedPlaylistEvent>(m_scheduler, kLoadThrottleMs);
        return transformer;
    }

private:
    LikedPlaylistProvider &m_provider;
    utils::Scheduler &m_scheduler;
};

} // namespace lirva::app::catalogue
