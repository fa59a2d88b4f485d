/*
 * Drives a counter bloc on virtual time and checks in which order events are handled, what is
 * emitted, and what stops when the bloc is closed or destroyed. The fixture turns emitted states
 * into a list of ints and routes log records into a shared list; a test adds events, advances the
 * clock by exact amounts and compares the lists. The scheduler, context and lists belong to the
 * fixture and so outlive the blocs a test makes. An observer is installed globally, before the
 * bloc it should watch, and removed after each test.
 */
#include "tests/bloc/counter_bloc.h"

#include "bloc/bloc_observer.h"
#include "bloc/error_analytics.h"
#include "utils/logger_di.h"
#include "utils/logger_output.h"

#include <gtest/gtest.h>

namespace lirva::bloc::test {
namespace {

// Collects what loggers write (after level filtering), by logger name.
class RecordingOutput final : public utils::LoggerOutput {
public:
    RecordingOutput(utils::LogLevel level, const QString &path,
                    std::shared_ptr<std::vector<utils::LogRecord>> sink)
        : LoggerOutput(level, path), sink_(std::move(sink)) {}

protected:
    void write(const utils::LogRecord &record) override { sink_->push_back(record); }

private:
    // Shared with the fixture, so the records stay readable whatever becomes of this output.
    std::shared_ptr<std::vector<utils::LogRecord>> sink_;
};

class FakeObserver final : public BlocObserver {
public:
    void onEvent(const QString &bloc, const QString &event) override {
        events.push_back(bloc + ":" + event);
    }
    void onTransition(const QString &bloc, const QString &) override {
        transitions.push_back(bloc);
    }
    void onError(const QString &bloc, const std::exception_ptr &, const QString &) override {
        errors.push_back(bloc);
    }

    QStringList events;
    QStringList transitions;
    QStringList errors;
};

// Keeps the text of each reported error, so a test can check both what was reported and how often.
class FakeAnalytics final : public ErrorAnalytics {
public:
    QCoro::Task<void> errorAsync(std::exception_ptr error, QString) override {
        errors.push_back(utils::describeError(error).text);
        co_return;
    }
    QStringList errors;
};

class QvBlocTest : public testing::Test {
protected:
    void SetUp() override {
        // The factory holds its own copy of the shared pointer, and every output it makes appends
        // to the same list at the extended level.
        utils::LoggerDi::resetForTests({[sink = logs_](utils::LogLevel, const QString &path) {
            return std::make_unique<RecordingOutput>(utils::LogLevel::extended, path, sink);
        }});
    }
    void TearDown() override {
        // Both settings are global and would otherwise leak into the next test.
        BlocObserver::install(nullptr);
        utils::LoggerDi::resetForTests({});
    }

    // The values of every state the bloc emits (-1 for loading, -2 for error).
    void record(CounterBloc &bloc) {
        // A loading state is recorded as -1 even when it still carries data, so a delayed set of 1
        // shows as -1, 1. An empty state would give -3.
        bloc.listen(&context_, [this](const CounterState &state) {
            seen_.push_back(state.when([](const std::optional<int> &) { return -1; },
                                       []() { return -3; }, [](int value) { return value; },
                                       [](const std::exception_ptr &) { return -2; }));
        });
    }

    [[nodiscard]] std::vector<utils::LogRecord> logsOf(const QString &logger,
                                                       utils::LogCall call) const {
        std::vector<utils::LogRecord> found;
        for (const auto &record : *logs_) {
            if (record.logger == logger && record.call == call) {
                found.push_back(record);
            }
        }
        return found;
    }

    utils::VirtualScheduler scheduler_;
    QObject context_;
    std::vector<int> seen_;
    std::shared_ptr<std::vector<utils::LogRecord>> logs_ =
        std::make_shared<std::vector<utils::LogRecord>>();
};

TEST_F(QvBlocTest, SecondEventStartsOnlyAfterTheFirstFinished) {
    CounterBloc bloc(scheduler_);
    record(bloc);
    bloc.emplace<SetValueEvent>(1, 100);
    bloc.emplace<SetValueEvent>(2, 0);
    // The first handler sleeps after its loading state. The second has no delay of its own and
    // would have shown a 2 here if it had not been queued.
    EXPECT_EQ(seen_, (std::vector<int>{-1}));

    scheduler_.advance(99);
    EXPECT_EQ(seen_, (std::vector<int>{-1}));
    scheduler_.advance(1);
    // At 100 ms the first handler ends, and the second runs within the same advance.
    EXPECT_EQ(seen_, (std::vector<int>{-1, 1, 2}));
    EXPECT_EQ(bloc.state().data(), 2);
    // Three emits from version 0: loading, 1 and 2.
    EXPECT_EQ(bloc.state().version(), 3);
}

TEST_F(QvBlocTest, ConcurrentTransformerInterleavesHandlers) {
    CounterBloc bloc(scheduler_, []() { return EventTransformer<CounterEvent>::concurrent(); });
    record(bloc);
    bloc.emplace<SetValueEvent>(1, 100);
    bloc.emplace<SetValueEvent>(2, 0);
    // The second handler runs to its end while the first is still asleep, so 2 comes before 1.
    EXPECT_EQ(seen_, (std::vector<int>{-1, 2}));
    scheduler_.advance(100);
    EXPECT_EQ(seen_, (std::vector<int>{-1, 2, 1}));
}

TEST_F(QvBlocTest, ThrottleLetsTheFirstThroughAndDropsTheRestOfTheWindow) {
    CounterBloc bloc(scheduler_, [this]() {
        return EventTransformer<CounterEvent>::sequential().throttle<TickEvent>(scheduler_, 1000);
    });
    record(bloc);
    // Passes at 0 ms and opens a window up to 1000 ms; the ticks at 500 and 999 ms fall inside it
    // and are dropped.
    bloc.emplace<TickEvent>(1);
    scheduler_.advance(500);
    bloc.emplace<TickEvent>(2);
    bloc.emplace<SetValueEvent>(7, 0); // other kinds pass at once
    scheduler_.advance(499);
    bloc.emplace<TickEvent>(3);
    scheduler_.advance(1); // the window ends; nothing trails
    // Sent at exactly 1000 ms, when the window is over, so it passes. The long advance afterwards
    // would bring out any dropped tick that had been kept.
    bloc.emplace<TickEvent>(4);
    scheduler_.advance(5000);
    EXPECT_EQ(seen_, (std::vector<int>{1, 7, 4}));
}

TEST_F(QvBlocTest, TrailingThrottlePassesTheNewestAtTheWindowEnd) {
    CounterBloc bloc(scheduler_, [this]() {
        return EventTransformer<CounterEvent>::sequential().throttle<TickEvent>(scheduler_, 256,
                                                                                true);
    });
    record(bloc);
    // 1 passes at once; 2 and 3 wait in its window, and 3 replaces 2 as the newest.
    bloc.emplace<TickEvent>(1);
    bloc.emplace<TickEvent>(2);
    bloc.emplace<TickEvent>(3);
    EXPECT_EQ(seen_, (std::vector<int>{1}));
    scheduler_.advance(256);
    EXPECT_EQ(seen_, (std::vector<int>{1, 3}));

    // A lone event opens a window and trails as itself.
    bloc.emplace<TickEvent>(5);
    scheduler_.advance(256);
    // The trailing 3 opened no window of its own: 5 passes at once and again when its own window
    // ends. Had 3 opened one, 5 would have come out once.
    EXPECT_EQ(seen_, (std::vector<int>{1, 3, 5, 5}));
}

TEST_F(QvBlocTest, DebouncePassesTheLastOfABurstAfterTheQuietPeriod) {
    CounterBloc bloc(scheduler_, [this]() {
        return EventTransformer<CounterEvent>::sequential().debounce<TickEvent>(scheduler_, 250);
    });
    record(bloc);
    bloc.emplace<TickEvent>(1);
    scheduler_.advance(200);
    // Restarts the quiet period at 200 ms, so the tick is due at 450 ms: nothing at 449, then 2
    // alone.
    bloc.emplace<TickEvent>(2);
    scheduler_.advance(249);
    EXPECT_TRUE(seen_.empty());
    scheduler_.advance(1);
    EXPECT_EQ(seen_, (std::vector<int>{2}));
}

TEST_F(QvBlocTest, GatedEventsJoinTheSequentialQueue) {
    CounterBloc bloc(scheduler_, [this]() {
        return EventTransformer<CounterEvent>::sequential().debounce<TickEvent>(scheduler_, 10);
    });
    record(bloc);
    bloc.emplace<SetValueEvent>(1, 100);
    bloc.emplace<TickEvent>(2);
    scheduler_.advance(10); // the tick passes the gate while the first event runs
    EXPECT_EQ(seen_, (std::vector<int>{-1}));
    // Reaches 100 ms, when the first handler ends. The tick left the debounce at 10 ms but had to
    // wait its turn in the queue.
    scheduler_.advance(90);
    EXPECT_EQ(seen_, (std::vector<int>{-1, 1, 2}));
}

TEST_F(QvBlocTest, FailedEventBecomesErrorStateAndIsReportedOnce) {
    auto analytics = std::make_shared<FakeAnalytics>();
    // Must come before the bloc is made, as a bloc does not pick up an observer installed later.
    BlocObserver::install(std::make_shared<SimpleBlocObserver>(analytics));
    CounterBloc bloc(scheduler_);
    record(bloc);
    bloc.emplace<SetValueEvent>(4, 0);
    bloc.emplace<FailingEvent>();
    bloc.emplace<SetValueEvent>(5, 0);
    scheduler_.advance(10);

    // The failure at 10 ms gives the error state -2 and does not stop the queue: the event behind
    // it still runs and sets 5.
    EXPECT_EQ(seen_, (std::vector<int>{4, -1, -2, 5}));
    // The error state kept the data and turned loading off.
    const auto bloggerErrors = logsOf(QStringLiteral("flowCounter"), utils::LogCall::error);
    ASSERT_EQ(bloggerErrors.size(), 1U);
    EXPECT_EQ(bloggerErrors[0].tag, QStringLiteral("FailingEvent"));
    EXPECT_EQ(bloggerErrors[0].message, QStringLiteral("load failed"));
    // One record under each logger name and one analytics entry: the same failure must not reach
    // any of them twice.
    EXPECT_EQ(logsOf(QStringLiteral("CounterBloc"), utils::LogCall::error).size(), 1U);
    EXPECT_EQ(analytics->errors, QStringList{QStringLiteral("load failed")});
}

TEST_F(QvBlocTest, ErrorStateKeepsDataAndClearsLoading) {
    CounterBloc bloc(scheduler_);
    bloc.emplace<SetValueEvent>(4, 0);
    bloc.emplace<FailingEvent>();
    scheduler_.advance(10);
    EXPECT_EQ(bloc.state().status(), QvStateStatus::error);
    EXPECT_FALSE(bloc.state().isLoading());
    // The 4 set before the failure is still there, so a view can go on showing it beside the
    // error.
    EXPECT_EQ(bloc.state().data(), 4);
    EXPECT_EQ(utils::describeError(bloc.state().error()).text, QStringLiteral("load failed"));
}

TEST_F(QvBlocTest, EmitAfterCloseIsIgnored) {
    CounterBloc bloc(scheduler_);
    record(bloc);
    // Its handler starts at once and is asleep until 50 ms when the bloc closes. Its emit of 99
    // then has to be swallowed by the emitter.
    bloc.add(std::make_shared<CarelessEvent>(scheduler_));
    bloc.close();
    bloc.emplace<TickEvent>(3);
    scheduler_.advance(100);
    EXPECT_TRUE(seen_.empty());
    // Still the initial version: neither the late emit nor the event added after the close changed
    // the state.
    EXPECT_EQ(bloc.state().version(), 0);
}

TEST_F(QvBlocTest, HandlerOutlivingItsBlocDoesNotTouchIt) {
    auto bloc = std::make_unique<CounterBloc>(scheduler_);
    record(*bloc);
    bloc->add(std::make_shared<CarelessEvent>(scheduler_));
    // Queued behind the sleeping handler. If it started after the bloc was gone, its loading state
    // would be recorded as -1.
    bloc->emplace<SetValueEvent>(1, 30);
    bloc.reset();
    scheduler_.advance(100);
    EXPECT_TRUE(seen_.empty());
}

// A handler asleep on the test's clock when its bloc closes or goes ends
// then, without the clock moving, and emits nothing.
TEST_F(QvBlocTest, AHandlerPacedByTheBlocWakesWhenTheBlocClosesOrGoes) {
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "goes" : "closes");
        seen_.clear();
        auto bloc = std::make_unique<CounterBloc>(scheduler_);
        record(*bloc);
        auto ended = std::make_shared<bool>(false);
        bloc->add(std::make_shared<PacedEvent>(60'000, ended));
        // One millisecond short of the sleep's end, so only the close or the destruction below can
        // end the handler.
        scheduler_.advance(59'999);
        EXPECT_FALSE(*ended);
        if (destroy) {
            bloc.reset();
        } else {
            bloc->close();
        }
        EXPECT_TRUE(*ended);
        EXPECT_TRUE(seen_.empty());
        // Reaches the 60000 ms at which the sleep was due, giving a timer left behind the chance
        // to fire.
        scheduler_.advance(1);
    }
    // Alive and open, the sleep lasts its whole time.
    CounterBloc bloc(scheduler_);
    // The list is not cleared after the last round, so the final {1} also shows that nothing was
    // emitted late there.
    record(bloc);
    auto ended = std::make_shared<bool>(false);
    bloc.add(std::make_shared<PacedEvent>(100, ended));
    scheduler_.advance(99);
    EXPECT_FALSE(*ended);
    scheduler_.advance(1);
    EXPECT_TRUE(*ended);
    EXPECT_EQ(seen_, (std::vector<int>{1}));
}

TEST_F(QvBlocTest, CloseCancelsSubscriptionsBeforeItStops) {
    CounterBloc bloc(scheduler_);
    std::vector<bool> closedAtCancel;
    bloc.keepSubscription(
        [&closedAtCancel, &bloc]() { closedAtCancel.push_back(bloc.isClosed()); });
    bloc.keepSubscription(
        [&closedAtCancel, &bloc]() { closedAtCancel.push_back(bloc.isClosed()); });
    bloc.close();
    // The second close must not run the callbacks again: two entries are expected, not four. Both
    // read false because the bloc counts as closed only after its subscriptions are cancelled.
    bloc.close();
    EXPECT_EQ(closedAtCancel, (std::vector<bool>{false, false}));
    EXPECT_TRUE(bloc.isClosed());
}

// A bloc with a part of its own (a text on the heap) that a `closed`
// listener reads along with the state.
class LabelledCounterBloc final : public CounterBloc {
public:
    LabelledCounterBloc(utils::VirtualScheduler &scheduler, bool closesInItsDestructor)
        : CounterBloc(scheduler)
        , label_(QStringLiteral("counter %1").arg(7))
        , closesInItsDestructor_(closesInItsDestructor) {}
    // Closing in this body lets a listener still read `label_`. Once the base destructors run, the
    // members of this class are already gone.
    ~LabelledCounterBloc() override {
        if (closesInItsDestructor_) {
            close();
        }
    }
    LabelledCounterBloc(const LabelledCounterBloc &) = delete;
    LabelledCounterBloc &operator=(const LabelledCounterBloc &) = delete;

    [[nodiscard]] QString describe() const {
        return label_ + QStringLiteral(" at ") + QString::number(state().data().value_or(-1));
    }

private:
    QString label_;
    bool closesInItsDestructor_;
};

struct BlocClosedListenerCase {
    const char *name;
    bool closesInItsDestructor;
    bool closedBeforeDestruction;
    QStringList heard; // what the `closed` listener read, once per signal
};

class QvBlocClosedListenerTest
    : public QvBlocTest
    , public testing::WithParamInterface<BlocClosedListenerCase> {};

TEST_P(QvBlocClosedListenerTest, ListenerReadsAWholeBlocOrHearsNothing) {
    auto bloc = std::make_unique<LabelledCounterBloc>(scheduler_, GetParam().closesInItsDestructor);
    // The listener can run inside the destructor, when the unique_ptr no longer holds the bloc, so
    // it needs a plain pointer.
    LabelledCounterBloc *const whole = bloc.get();
    QStringList heard;
    QObject::connect(&bloc->notifier(), &BlocNotifier::closed, &context_,
                     [whole, &heard]() { heard << whole->describe(); });
    bloc->emplace<TickEvent>(5);
    bloc->add(std::make_shared<CarelessEvent>(scheduler_)); // still running at the end
    // Attached after the tick has set 5, so the list stays empty unless something is emitted
    // later.
    record(*bloc);

    if (GetParam().closedBeforeDestruction) {
        bloc->close();
    }
    bloc.reset();
    // Passes the 50 ms at which the sleeping handler wakes and tries to emit.
    scheduler_.advance(100);
    EXPECT_EQ(heard, GetParam().heard);
    EXPECT_TRUE(seen_.empty()) << "nothing is emitted after the end";
}

// A bloc destroyed while open sends no `closed`, since its label would be gone by then. In the
// other two cases the signal comes while the object is whole, and the listener reads label
// "counter 7" and state 5.
INSTANTIATE_TEST_SUITE_P(
    Ends, QvBlocClosedListenerTest,
    testing::Values(BlocClosedListenerCase{"destroyedOpen", false, false, {}},
                    BlocClosedListenerCase{
                        "closedThenDestroyed", false, true, {QStringLiteral("counter 7 at 5")}},
                    BlocClosedListenerCase{"closesInItsOwnDestructor",
                                           true,
                                           false,
                                           {QStringLiteral("counter 7 at 5")}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(QvBlocTest, ObserverSeesEventsAndTransitionsOfBlocsMadeAfterInstall) {
    CounterBloc before(scheduler_);
    auto observer = std::make_shared<FakeObserver>();
    BlocObserver::install(observer);
    CounterBloc after(scheduler_);
    // Made before the install, so neither its event nor its transition may appear in the
    // observer's lists.
    before.emplace<TickEvent>(1);
    after.emplace<SetValueEvent>(2, 0);
    EXPECT_EQ(observer->events, QStringList{QStringLiteral("CounterBloc:SetValueEvent: value=2")});
    EXPECT_EQ(observer->transitions, QStringList{QStringLiteral("CounterBloc")});

    const auto infos = logsOf(QStringLiteral("flowCounter"), utils::LogCall::info);
    ASSERT_FALSE(infos.empty());
    EXPECT_TRUE(infos.back().message.startsWith(
        QStringLiteral("onTransition: Transition { currentState: ")));
}

TEST_F(QvBlocTest, ListenerStopsWithItsContext) {
    CounterBloc bloc(scheduler_);
    int calls = 0;
    {
        QObject context;
        bloc.listen(&context, [&calls](const CounterState &) { ++calls; });
        bloc.emplace<TickEvent>(1);
    }
    // The context died with the block above and took the listener along, so this event is not
    // counted.
    bloc.emplace<TickEvent>(2);
    EXPECT_EQ(calls, 1);
}

TEST_F(QvBlocTest, NotifierCarriesTheNewState) {
    CounterBloc bloc(scheduler_);
    std::vector<int> versions;
    QObject::connect(&bloc.notifier(), &BlocNotifier::stateChanged, &context_,
                     [&versions](const QVariant &value) {
                         versions.push_back(value.value<CounterState>().version());
                     });
    bloc.emplace<TickEvent>(1);
    // The same value again still makes a new state: the version goes from 1 to 2, and the signal
    // is sent both times.
    bloc.emplace<TickEvent>(1);
    EXPECT_EQ(versions, (std::vector<int>{1, 2}));
}

} // namespace
} // namespace lirva::bloc::test
