/*
 * Checks the storefront flags, the storefront search and the coroutine that selects a storefront.
 * A selection hands the storefront over, waits up to 3000 ms for a state that confirms it, then
 * updates the settings, logs the id and schedules two playlist reloads. SelectionBed supplies each
 * dependency as a recording lambda on a virtual clock, so time moves only when a test advances it.
 */
#include "app/settings/storefront_selection.h"

#include "tests/support/run_task.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QPointer>

#include <gtest/gtest.h>

namespace lirva::app::settings {
namespace {

// Without a name the attributes stay unset as a whole, which is how the filter test gets an entry
// that can be found by id alone.
StorefrontData storefrontOf(const QString &id, std::optional<QString> name = std::nullopt) {
    StorefrontData storefront;
    storefront.id = id;
    if (name) {
        auth::sign_in::StorefrontAttributes attributes;
        attributes.name = name;
        storefront.attributes = attributes;
    }
    return storefront;
}

// ---- flags and the filter ----

struct FlagCase {
    QString code;
    QString flag;
};

class StorefrontFlagTest : public ::testing::TestWithParam<FlagCase> {};

TEST_P(StorefrontFlagTest, TwoLettersMakeAFlag) {
    EXPECT_EQ(storefrontFlag(GetParam().code), GetParam().flag);
}

// Length and content both count: "usa" is too long, while "--" and "u1" have two characters that
// are not both letters. All of these fall back to the globe, as does an empty code.
INSTANTIATE_TEST_SUITE_P(Codes, StorefrontFlagTest,
                         ::testing::Values(FlagCase{"us", "🇺🇸"}, FlagCase{"DE", "🇩🇪"},
                                           FlagCase{"--", "🌐"}, FlagCase{"usa", "🌐"},
                                           FlagCase{"u1", "🌐"}, FlagCase{"", "🌐"}));

TEST(StorefrontFilterTest, ByIdOrNameIgnoringCase) {
    const std::vector<StorefrontData> all{storefrontOf("de", QStringLiteral("Germany")),
                                          storefrontOf("us", QStringLiteral("United States")),
                                          storefrontOf("xk")};
    const auto ids = [](const std::vector<StorefrontData> &list) {
        QStringList out;
        for (const StorefrontData &s : list) {
            out.append(s.id);
        }
        return out;
    };
    EXPECT_EQ(ids(filterStorefronts(all, QString())), (QStringList{"de", "us", "xk"}));
    EXPECT_EQ(ids(filterStorefronts(all, QStringLiteral("DE"))), (QStringList{"de"}));
    // "stat" is found in the middle of "United States", so the name need not start with the query.
    EXPECT_EQ(ids(filterStorefronts(all, QStringLiteral("stat"))), (QStringList{"us"}));
    EXPECT_EQ(ids(filterStorefronts(all, QStringLiteral("XK"))), (QStringList{"xk"}));
    EXPECT_EQ(ids(filterStorefronts(all, QStringLiteral("zz"))), QStringList{});
}

// ---- the pick on the virtual clock ----

// The authorisation bloc as the pick sees it: a selected id and its states.
struct SelectionBed {
    // The lambdas hold this and deps holds the scheduler's address, so the bed must stay in place
    // and outlive the selections that use it.
    SelectionBed() {
        deps.scheduler = &scheduler;
        deps.selectedId = [this]() { return selected; };
        // The QPointer turns null when the context object is destroyed, which lets confirm skip
        // listeners whose selection has ended.
        deps.onAuthState = [this](QObject *context, std::function<void()> onState) {
            listeners.push_back({QPointer<QObject>(context), std::move(onState)});
        };
        deps.setStoreFront = [this](const StorefrontData &storefront) {
            added.append(storefront.id);
        };
        // Recording the clock's time, and not just a count, lets the tests check the exact moment
        // of a reload.
        deps.reloadTopPlaylists = [this]() { topReloadsAt.push_back(scheduler.monotonicMs()); };
        deps.reloadAllPlaylists = [this]() { allReloadsAt.push_back(scheduler.monotonicMs()); };
        deps.updateSettings = [this]() { ++updates; };
        deps.logSelection = [this](const QString &id) { logged.append(id); };
    }
    // The bloc saved `id` and emits its state.
    void confirm(const QString &id) {
        // The id must change before the listeners run: they get no argument and can learn the new
        // id only through selectedId.
        selected = id;
        for (auto &[context, onState] : listeners) {
            if (context) {
                onState();
            }
        }
    }

    utils::VirtualScheduler scheduler;
    StorefrontSelectionDeps deps;
    QString selected = QStringLiteral("us");
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> listeners;
    QStringList added;
    std::vector<qint64> topReloadsAt;
    std::vector<qint64> allReloadsAt;
    int updates = 0;
    QStringList logged;
};

// The parameters are taken by value so that they live in the coroutine frame across the wait. The
// result stays empty until select returns, which separates "still waiting" from a false answer;
// its target must outlive the task.
QCoro::Task<void> selectInto(StorefrontSelectionDeps deps, StorefrontData storefront,
                             std::optional<bool> *result) {
    *result = co_await StorefrontSelection::select(std::move(deps), std::move(storefront));
}

TEST(StorefrontSelectionTest, ANewStorefrontWaitsForTheBlocThenReloadsAt300And700) {
    SelectionBed bed;
    std::optional<bool> result;
    auto task = selectInto(bed.deps, storefrontOf("de"), &result);
    // A QCoro task starts running when it is called, so the storefront is handed over before the
    // clock moves.
    EXPECT_EQ(bed.added, QStringList{"de"});
    bed.scheduler.advance(1000);
    // A state of another storefront does not count.
    bed.confirm(QStringLiteral("fr"));
    // Runs whatever is due now without moving the time, so a wrongly accepted state would show
    // here.
    bed.scheduler.advance(0);
    EXPECT_FALSE(result.has_value());
    // The upper-case id confirms "de", so the comparison ignores case.
    bed.confirm(QStringLiteral("DE"));
    ASSERT_TRUE(test::pumpUntil([&result]() { return result.has_value(); }, bed.scheduler));
    EXPECT_TRUE(*result);
    EXPECT_EQ(bed.updates, 1);
    EXPECT_EQ(bed.logged, QStringList{"de"});
    // Both delays count from the confirmation at 1000 ms, not from the start or from each other:
    // nothing at 1299, the top playlists at 1300, nothing more at 1699, all playlists at 1700.
    bed.scheduler.advance(299);
    EXPECT_TRUE(bed.topReloadsAt.empty());
    bed.scheduler.advance(1);
    EXPECT_EQ(bed.topReloadsAt, std::vector<qint64>{1300});
    bed.scheduler.advance(399);
    EXPECT_TRUE(bed.allReloadsAt.empty());
    bed.scheduler.advance(1);
    EXPECT_EQ(bed.allReloadsAt, std::vector<qint64>{1700});
}

TEST(StorefrontSelectionTest, NoConfirmationWithin3SecondsReloadsNothing) {
    SelectionBed bed;
    std::optional<bool> result;
    auto task = selectInto(bed.deps, storefrontOf("de"), &result);
    // One millisecond short of the limit the selection must still be waiting.
    bed.scheduler.advance(2999);
    EXPECT_FALSE(result.has_value());
    bed.scheduler.advance(1);
    ASSERT_TRUE(test::pumpUntil([&result]() { return result.has_value(); }, bed.scheduler));
    EXPECT_FALSE(*result);
    // A late confirmation changes nothing any more.
    bed.confirm(QStringLiteral("de"));
    // Runs well past both reload delays, so a reload that was still scheduled would be recorded.
    bed.scheduler.advance(5000);
    EXPECT_TRUE(bed.topReloadsAt.empty());
    EXPECT_TRUE(bed.allReloadsAt.empty());
    EXPECT_EQ(bed.updates, 0);
    EXPECT_TRUE(bed.logged.isEmpty());
    // The storefront was handed over before the wait, and the timeout neither repeats nor
    // withdraws that.
    EXPECT_EQ(bed.added, QStringList{"de"});
}

TEST(StorefrontSelectionTest, TheSelectedStorefrontSkipsTheWaitAndStillReloads) {
    SelectionBed bed;
    std::optional<bool> result;
    // The bed starts with "us" selected and "US" equals it when case is ignored, so no confirm
    // call is needed and the delays count from time 0.
    auto task = selectInto(bed.deps, storefrontOf("US"), &result);
    ASSERT_TRUE(test::pumpUntil([&result]() { return result.has_value(); }, bed.scheduler));
    EXPECT_TRUE(*result);
    EXPECT_EQ(bed.added, QStringList{"US"});
    EXPECT_EQ(bed.updates, 1);
    bed.scheduler.advance(700);
    EXPECT_EQ(bed.topReloadsAt, std::vector<qint64>{300});
    EXPECT_EQ(bed.allReloadsAt, std::vector<qint64>{700});
}

} // namespace
} // namespace lirva::app::settings
