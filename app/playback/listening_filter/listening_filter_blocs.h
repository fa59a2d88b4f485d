#pragma once

#include "app/playback/listening_filter/genres_store.h"
#include "app/playback/listening_filter/year_range_store.h"
#include "bloc/qv_bloc.h"
#include "bloc/qv_bloc_event.h"
#include "bloc/qv_state.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

namespace lirva::utils {
class Scheduler;
}

namespace lirva::app::playback::listening_filter {

// The store's genres at the moment of a state (the views read the store
// itself for the primary name).
struct GenresViewModel {
    std::vector<GenresModel> genres;

    [[nodiscard]] QString toString() const {
        return QStringLiteral("GenresViewModel: ") + QString::number(genres.size());
    }
    bool operator==(const GenresViewModel &) const = default;
};

using GenresState = bloc::QvState<GenresViewModel>;
class GenresBloc;

class GenresEvent : public bloc::QvBlocEvent<GenresBloc, GenresState> {};

// Loads the top genres of the user's own storefront into the store and sets
// the primary genre from the one with id "34".
class LoadGenresEvent final : public GenresEvent {
public:
    QCoro::Task<void> applyAsync(GenresBloc &bloc, bloc::Emitter<GenresState> emitter) override;
    [[nodiscard]] QString toString() const override { return QStringLiteral("LoadGenresEvent"); }
};

// Shows the store's genres again (one per change of the store).
class RefreshGenresEvent final : public GenresEvent {
public:
    QCoro::Task<void> applyAsync(GenresBloc &bloc, bloc::Emitter<GenresState> emitter) override;
    [[nodiscard]] QString toString() const override { return QStringLiteral("RefreshGenresEvent"); }
};

// A catalogue genre as the loader needs it.
struct TopGenre {
    std::optional<QString> id;
    std::optional<QString> name;
};

struct GenresBlocDeps {
    GenresStore *store = nullptr;
    // The top genres of a storefront (empty when the answer has none).
    std::function<QCoro::Task<std::vector<TopGenre>>(QString storefront)> topGenres;
    // The user's own storefront.
    std::function<QString()> storefront;
};

// The app-wide genre list the genre editor and pills show; lives as long as
// the process and follows every change of the store.
class GenresBloc final : public bloc::QvBloc<GenresEvent, GenresState> {
public:
    static constexpr auto kLoggerName = "flowGenres";

    explicit GenresBloc(GenresBlocDeps deps);

    [[nodiscard]] const GenresBlocDeps &deps() const { return deps_; }
    [[nodiscard]] GenresStore &store() const { return *deps_.store; }

private:
    GenresBlocDeps deps_;
};

using YearRangeState = bloc::QvState<YearRangeViewModel>;
class YearRangeBloc;

class YearRangeEvent : public bloc::QvBlocEvent<YearRangeBloc, YearRangeState> {};

// Reads the stored range again (the retry after an error).
class LoadYearRangeEvent final : public YearRangeEvent {
public:
    QCoro::Task<void> applyAsync(YearRangeBloc &bloc,
                                 bloc::Emitter<YearRangeState> emitter) override;
    [[nodiscard]] QString toString() const override { return QStringLiteral("LoadYearRangeEvent"); }
};

// Keeps and stores a new range.
class SetYearRangeEvent final : public YearRangeEvent {
public:
    explicit SetYearRangeEvent(YearRangeViewModel range) : range_(range) {}
    QCoro::Task<void> applyAsync(YearRangeBloc &bloc,
                                 bloc::Emitter<YearRangeState> emitter) override;
    [[nodiscard]] QString toString() const override { return QStringLiteral("SetYearRangeEvent"); }
    [[nodiscard]] const YearRangeViewModel &range() const { return range_; }

private:
    YearRangeViewModel range_;
};

// The app-wide release-year range the year view shows and sets. While a
// slider is dragged at most one range per 16 ms reaches the store; the last
// one of a drag always does, when its window ends, so the range stored is
// the one the thumbs were let go at.
class YearRangeBloc final : public bloc::QvBloc<YearRangeEvent, YearRangeState> {
public:
    static constexpr auto kLoggerName = "flowYearRange";
    static constexpr qint64 kSetThrottleMs = 16;

    YearRangeBloc(YearRangeStore &store, utils::Scheduler &scheduler,
                  std::function<void()> haptic = {});

    [[nodiscard]] YearRangeStore &store() const { return store_; }
    void haptic() const {
        if (haptic_) {
            haptic_();
        }
    }

protected:
    [[nodiscard]] bloc::EventTransformer<YearRangeEvent> transform() override;

private:
    YearRangeStore &store_;
    utils::Scheduler &scheduler_;
    std::function<void()> haptic_;
};

} // namespace lirva::app::playback::listening_filter
