/*
 * Drives the review service with fake clients and a virtual clock to check when it asks for a
 * rating. Calls are counted per review type; the call that reaches the type's threshold starts a
 * five-second wait, after which the prompt, or the fallback text, appears. The fixture keeps the
 * counters across calls while making a new service for each one, and tests move time by hand with
 * the scheduler, so nothing really waits.
 */
#include "app/l10n/custom_localization.h"
#include "app/services/reporting/analytic_service.h"
#include "app/services/reporting/error_filter.h"
#include "app/services/review_service.h"
#include "fakes.h"
#include "utils/base_exception.h"
#include "utils/logger_di.h"
#include "utils/spawn.h"
#include "utils/virtual_scheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace lirva::app::services {
namespace {

class FakeReviewClient final : public InAppReviewClient {
public:
    QCoro::Task<bool> isAvailableAsync() override {
        if (throws) {
            // The co_return below makes this a coroutine, so the exception is kept in the task and
            // reaches whoever awaits it, not the plain caller.
            throw std::runtime_error("plugin gone");
        }
        co_return available;
    }
    QCoro::Task<void> requestReviewAsync() override {
        ++prompts;
        co_return;
    }
    QCoro::Task<void> openStoreListingAsync() override {
        ++listings;
        co_return;
    }
    bool available = true;
    bool throws = false;
    int prompts = 0;
    int listings = 0;
};

class FakeFallback final : public ReviewFallbackPresenter {
public:
    void showFallback(const QString &text) override { texts << text; }
    QStringList texts;
};

// Members are built in the order they are declared, not in the order of the initializer list. The
// catalogue has to stay above texts, and events, crashes and filter above analytics, because the
// later ones are built from them.
struct Fixture {
    Fixture()
        : catalogue(l10n::MessageCatalogue::TableSource{})
        , texts(catalogue)
        , analytics(true, events, crashes, filter,
                    utils::LoggerDi::logger(QStringLiteral("serviceAnalytics"))) {}

    // A new service per call, as the container hands them out; the counters
    // are the process-wide ones.
    void review(ReviewType type) {
        // The service is a local, so a count held inside it would restart at every call; only the
        // shared counters can carry the threshold from one call to the next.
        ReviewService service(client, &texts, analytics, counters, scheduler, fallback);
        utils::spawn(service.review(type));
    }
    // Counts by event name, so other events sent through the same analytics do not disturb the
    // result.
    [[nodiscard]] int reviewEvents() const {
        return static_cast<int>(
            std::count(events.names.begin(), events.names.end(), QStringLiteral("review")));
    }

    l10n::MessageCatalogue catalogue;
    l10n::CustomLocalization texts;
    test::RecordingAnalytics events;
    test::NullCrashes crashes;
    reporting::ErrorFilter filter;
    reporting::AnalyticService analytics;
    utils::VirtualScheduler scheduler;
    ReviewCounters counters;
    FakeReviewClient client;
    FakeFallback fallback;
};

struct Case {
    const char *name;
    ReviewType type;
    int promptingCall; // the 1-based call that prompts
};

void PrintTo(const Case &c, std::ostream *os) {
    *os << c.name;
}

class ReviewThresholdTest : public ::testing::TestWithParam<Case> {};

// For a threshold of 3, calls 1 and 2 are each followed by ten seconds without a prompt. Call 3
// then stays quiet at 4,999 ms and prompts at 5,000 ms. Five further calls leave the count at 1.
TEST_P(ReviewThresholdTest, PromptsOncePerRunFiveSecondsAfterTheThresholdCall) {
    Fixture f;
    for (int call = 1; call < GetParam().promptingCall; ++call) {
        f.review(GetParam().type);
        f.scheduler.advance(10'000);
    }
    EXPECT_EQ(f.client.prompts, 0);

    f.review(GetParam().type);
    f.scheduler.advance(4'999);
    EXPECT_EQ(f.client.prompts, 0) << "prompted before five seconds";
    f.scheduler.advance(1);
    EXPECT_EQ(f.client.prompts, 1);
    EXPECT_EQ(f.reviewEvents(), 1);
    ASSERT_EQ(f.events.parameterList.back(),
              (toolkit::Value{{"type", reviewTypeName(GetParam().type).toStdString()}}));

    for (int call = 0; call < 5; ++call) {
        f.review(GetParam().type);
        f.scheduler.advance(10'000);
    }
    EXPECT_EQ(f.client.prompts, 1) << "later calls only count";
}

INSTANTIATE_TEST_SUITE_P(Types, ReviewThresholdTest,
                         ::testing::Values(Case{"like", ReviewType::like, 3},
                                           Case{"dislike", ReviewType::disLike, 4},
                                           Case{"copy", ReviewType::copy, 3},
                                           Case{"spotify", ReviewType::spotify, 3}));

// Two likes and one copy make three calls, but neither type has reached 3, so nothing appears. The
// next like is the third of its type and prompts.
TEST(ReviewServiceTest, TypesCountSeparately) {
    Fixture f;
    f.review(ReviewType::like);
    f.review(ReviewType::like);
    f.review(ReviewType::copy);
    f.scheduler.advance(10'000);
    EXPECT_EQ(f.client.prompts, 0);
    f.review(ReviewType::like);
    f.scheduler.advance(5'000);
    EXPECT_EQ(f.client.prompts, 1);
}

TEST(ReviewServiceTest, AboutOpensTheStoreListingAtOnce) {
    Fixture f;
    // No clock step follows: this type has neither a threshold nor a wait.
    f.review(ReviewType::about);
    EXPECT_EQ(f.client.listings, 1);
    EXPECT_EQ(f.reviewEvents(), 1);
    EXPECT_EQ(f.events.parameterList.back(), (toolkit::Value{{"type", "about"}}));
}

// The threshold and the wait still apply before the fallback shows. No review event may be sent,
// since no prompt was shown.
TEST(ReviewServiceTest, UnavailablePromptShowsTheFallbackSheet) {
    Fixture f;
    f.client.available = false;
    for (int call = 0; call < 3; ++call) {
        f.review(ReviewType::like);
    }
    f.scheduler.advance(5'000);
    EXPECT_EQ(f.client.prompts, 0);
    EXPECT_EQ(f.fallback.texts, QStringList{f.texts.profile_rate_exception()});
    EXPECT_EQ(f.reviewEvents(), 0);
}

TEST(ReviewServiceTest, AFailingClientEndsInTheFallbackSheetNotAnError) {
    Fixture f;
    // The availability check throws instead of answering false, and must end in the same fallback,
    // shown once.
    f.client.throws = true;
    for (int call = 0; call < 3; ++call) {
        f.review(ReviewType::like);
    }
    f.scheduler.advance(5'000);
    EXPECT_EQ(f.fallback.texts.size(), 1);
}

TEST(ReviewServiceTest, NeedsTheCatalogue) {
    Fixture f;
    // A null catalogue is refused in the constructor, before any review can start.
    EXPECT_THROW(ReviewService(f.client, nullptr, f.analytics, f.counters, f.scheduler, f.fallback),
                 utils::LocalizationNotInitialized);
}

} // namespace
} // namespace lirva::app::services
