/*
 * Runs the genre list and the release-year range as blocs, turning events into store calls and
 * then into states built from what the store holds. A genre load fetches the storefront's top
 * genres, hands their names and the primary one to the store, and emits the resulting list; each
 * change signal of the store queues a refresh that emits it again. Year ranges being set pass a
 * throttle gate first, while loads of the range skip it. After an await the handlers check the
 * emitter before they emit, as it may be done by then.
 */
#include "app/playback/listening_filter/listening_filter_blocs.h"

#include "utils/logger.h"
#include "utils/scheduler.h"

#include <utility>

#include <stdexcept>

namespace lirva::app::playback::listening_filter {

namespace {

const QString kGenresPrimaryId = QStringLiteral("34");

// The first range passes and opens a window; ranges inside it are held, and
// the newest of them passes when the window ends. A lone range passes once.
class YearRangeThrottleGate final : public bloc::EventGate<YearRangeEvent> {
public:
    YearRangeThrottleGate(utils::Scheduler &scheduler, QObject *context, qint64 windowMs)
        : timer_(scheduler), context_(context), windowMs_(windowMs) {}

    // With a 16 ms window, ranges at 0, 5 and 12 ms give two passes: the first at once, and the
    // one from 12 ms, which replaced the one from 5 ms, when the window ends.
    void push(EventPtr event) override {
        if (timer_.isActive()) {
            pending_ = std::move(event);
            return;
        }
        // The window opens before the event is forwarded, so a range pushed while forwarding is
        // held instead of passing too.
        timer_.startSingleShot(windowMs_, context_, [this]() {
            if (EventPtr last = std::exchange(pending_, nullptr)) {
                forward(std::move(last));
            }
        });
        forward(std::move(event));
    }
    // Drops the held range along with its window, so nothing is forwarded afterwards.
    void cancel() override {
        timer_.stop();
        pending_.reset();
    }

private:
    utils::Timer timer_;
    QObject *context_;
    qint64 windowMs_;
    EventPtr pending_;
};

} // namespace

GenresBloc::GenresBloc(GenresBlocDeps deps)
    : QvBloc(GenresState::initial(false), QString::fromLatin1(kLoggerName))
    , deps_(std::move(deps)) {
    // Reads `deps_`, as the parameter is already moved from. The store is the connection's
    // context, so the connection ends with the store; the lambda also uses the bloc, hence the
    // kept subscription.
    keepSubscription(QObject::connect(deps_.store, &GenresStore::changed, deps_.store,
                                      [this](const QString &) { emplace<RefreshGenresEvent>(); }));
}

QCoro::Task<void> LoadGenresEvent::applyAsync(GenresBloc &bloc,
                                              bloc::Emitter<GenresState> emitter) {
    emitter(bloc.state().copy({.isLoading = true, .clearError = true}));
    try {
        const GenresBlocDeps &deps = bloc.deps();
        const QString storefront = deps.storefront ? deps.storefront() : QString();
        std::vector<TopGenre> genres;
        if (deps.topGenres) {
            genres = co_await deps.topGenres(storefront);
        }
        // Checked before the store is touched, so an abandoned load registers no names.
        if (emitter.isDone()) {
            co_return;
        }
        QStringList names;
        std::optional<QString> primary;
        bool primaryFound = false;
        for (const TopGenre &genre : genres) {
            // The primary genre stays out of `names`, since the store does not list it. Only the
            // first entry with this id counts; later ones are dropped.
            if (genre.id == kGenresPrimaryId) {
                if (!primaryFound) {
                    primaryFound = true;
                    primary = genre.name;
                }
            } else if (genre.name) {
                names << *genre.name;
            }
        }
        co_await bloc.store().add(names);
        if (primaryFound && !emitter.isDone()) {
            // A primary entry without a name is passed as an empty text, which the store turns
            // into "Music"; passing no value would leave the old primary in place.
            co_await bloc.store().music(primary.value_or(QString()));
        }
    } catch (const std::logic_error &) {
        // Must come before the handler below, which would otherwise log a logic error and carry
        // on.
        throw;
    } catch (const std::exception &error) {
        bloc.logger().e(QString::fromUtf8(error.what()), utils::LogError(std::current_exception()),
                        QStringLiteral("LoadGenresEvent"));
    }
    if (emitter.isDone()) {
        co_return;
    }
    // Also reached after a logged failure: the list then shows the genres the store already knows,
    // with loading ended.
    emitter(bloc.state().copy(
        {.data = GenresViewModel{bloc.store().all()}, .isLoading = false, .clearError = true}));
}

QCoro::Task<void> RefreshGenresEvent::applyAsync(GenresBloc &bloc,
                                                 bloc::Emitter<GenresState> emitter) {
    // Takes the list as it is when the event runs, so after several quick changes an early refresh
    // may already show the later ones.
    emitter(bloc.state().copy(
        {.data = GenresViewModel{bloc.store().all()}, .isLoading = false, .clearError = true}));
    co_return;
}

YearRangeBloc::YearRangeBloc(YearRangeStore &store, utils::Scheduler &scheduler,
                             std::function<void()> haptic)
    : QvBloc(YearRangeState::initial(false, store.current()), QString::fromLatin1(kLoggerName))
    , store_(store)
    , scheduler_(scheduler)
    , haptic_(std::move(haptic)) {}

bloc::EventTransformer<YearRangeEvent> YearRangeBloc::transform() {
    // Trailing: the last position of a drag is never dropped, so letting go
    // of a thumb (or closing the view) inside a window still stores it.
    utils::Scheduler *scheduler = &scheduler_;
    // Only `SetYearRangeEvent` goes through the gate; other events keep the plain sequential path.
    return bloc::EventTransformer<YearRangeEvent>::sequential().route<SetYearRangeEvent>(
        bloc::EventMode::sequential, [scheduler](QObject *context) {
            return std::make_unique<YearRangeThrottleGate>(*scheduler, context, kSetThrottleMs);
        });
}

QCoro::Task<void> LoadYearRangeEvent::applyAsync(YearRangeBloc &bloc,
                                                 bloc::Emitter<YearRangeState> emitter) {
    emitter(bloc.state().copy({.isLoading = true, .clearError = true}));
    try {
        // If the read throws, the store keeps its earlier range, and that is what the state below
        // shows.
        co_await bloc.store().init();
    } catch (const std::logic_error &) {
        throw;
    } catch (const std::exception &error) {
        bloc.logger().e(QString::fromUtf8(error.what()), utils::LogError(std::current_exception()),
                        QStringLiteral("LoadYearRangeEvent"));
    }
    if (emitter.isDone()) {
        co_return;
    }
    emitter(bloc.state().copy(
        {.data = bloc.store().current(), .isLoading = false, .clearError = true}));
}

QCoro::Task<void> SetYearRangeEvent::applyAsync(YearRangeBloc &bloc,
                                                bloc::Emitter<YearRangeState> emitter) {
    // Felt once per range that passes the gate, not per slider movement, and before the write is
    // awaited.
    bloc.haptic();
    co_await bloc.store().update(range_);
    // The store has taken the range by now; only the state is skipped.
    if (emitter.isDone()) {
        co_return;
    }
    emitter(bloc.state().copy(
        {.data = bloc.store().current(), .isLoading = false, .clearError = true}));
}

} // namespace lirva::app::playback::listening_filter
