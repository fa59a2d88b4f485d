#pragma once

#include "app/apple/artist/artist.h"
#include "bloc/qv_bloc.h"
#include "bloc/qv_bloc_event.h"
#include "bloc/qv_state.h"

#include <QtCore/QStringList>

#include <functional>
#include <vector>

namespace lirva::app::catalogue {

class RatingArtistBloc;

// The liked and the disliked artists side by side: each page's load
// replaces only its own list.
struct RatingArtistViewModel {
    std::vector<apple::Artist> likedArtists;
    std::vector<apple::Artist> dislikedArtists;

    [[nodiscard]] const std::vector<apple::Artist> &forRating(int rating) const {
        return rating == 1 ? likedArtists : dislikedArtists;
    }
    bool operator==(const RatingArtistViewModel &) const = default;
    [[nodiscard]] QString toString() const {
        return QStringLiteral("RatingArtistViewModel(liked: ") +
               QString::number(likedArtists.size()) + QStringLiteral(", disliked: ") +
               QString::number(dislikedArtists.size()) + QLatin1Char(')');
    }
};

class RatingArtistState final : public bloc::QvStateBase<RatingArtistState, RatingArtistViewModel> {
public:
    using QvStateBase::QvStateBase;
};

// What the rated-artists list reads of the artist provider.
struct RatingArtistSources {
    // Syncs the artist ratings with the backend; a failure is logged there
    // and ends the sync without an error.
    std::function<QCoro::Task<void>()> sync;
    // The ids of the stored ratings with this value, in the store's order.
    std::function<QStringList(int rating)> ratedIds;
    // Summaries in the user's storefront, in the order of the ids, ids
    // without an artist left out.
    std::function<QCoro::Task<std::vector<apple::Artist>>(QStringList ids)> summaries;
    // Milliseconds of a monotonic clock (the timing log line).
    std::function<qint64()> nowMs;
};

class RatingArtistProvider {
public:
    explicit RatingArtistProvider(RatingArtistSources sources) : m_sources(std::move(sources)) {}

    QCoro::Task<void> syncAsync();
    // The artists rated `rating`, without duplicate ids.
    [[nodiscard]] QCoro::Task<std::vector<apple::Artist>> loadAsync(int rating);
    [[nodiscard]] qint64 nowMs() const { return m_sources.nowMs ? m_sources.nowMs() : 0; }

private:
    RatingArtistSources m_sources;
};

class RatingArtistListEvent : public bloc::QvBlocEvent<RatingArtistBloc, RatingArtistState> {};

class LoadRatingArtistEvent final : public RatingArtistListEvent {
public:
    explicit LoadRatingArtistEvent(int rating) : rating(rating) {}
    QCoro::Task<void> applyAsync(RatingArtistBloc &bloc,
                                 bloc::Emitter<RatingArtistState> emitter) override;
    [[nodiscard]] QString toString() const override {
        return QStringLiteral("LoadRatingArtistEvent ") + QString::number(rating);
    }
    int rating;
};

// The artists the user rated; one for the user scope, both pages share it.
class RatingArtistBloc final : public bloc::QvBloc<RatingArtistListEvent, RatingArtistState> {
public:
    explicit RatingArtistBloc(RatingArtistProvider &provider)
        : QvBloc(RatingArtistState(0, true, std::nullopt, nullptr),
                 QStringLiteral("RatingArtistDi"))
        , m_provider(provider) {}
    ~RatingArtistBloc() override { close(); }

    [[nodiscard]] RatingArtistProvider &provider() const { return m_provider; }

private:
    RatingArtistProvider &m_provider;
};

} // namespace lirva::app::catalogue
