/*
 * Runs the theme bloc over a real repository and settings store, with a fixed desktop brightness
 * and recorded analytics in place of the outside world. Events go into the bloc, and the tests
 * look at what comes out: states, stored raw values and reported events. A load has to finish
 * before a manual change counts. Storing and reporting are checked after the settings have
 * settled.
 */
#include "app/services/reporting/analytic_service.h"
#include "app/services/reporting/error_filter.h"
#include "app/ui/theme/platform_brightness.h"
#include "app/ui/theme/theme_bloc.h"
#include "app/ui/theme/theme_repository.h"
#include "tests/app/services/fakes.h"
#include "tests/app/services/settings/settings_test_bed.h"
#include "tests/support/run_task.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace lirva::app::ui::theme {
namespace {

using lirva::test::runTask;
using services::settings::test::SettingsTestBed;

// The theme bloc over real settings in a temporary folder.
struct ThemeBlocBed {
    explicit ThemeBlocBed(Brightness desktop = Brightness::light)
        : settings(dir.path())
        , platform(desktop)
        , analytics(true, events, crashes, filter,
                    utils::LoggerDi::logger(QStringLiteral("serviceAnalytics")))
        , repository(settings.service, platform)
        , bloc(repository, analytics) {}

    // Call it after the load to leave the load's own state out of the list, or before it to count
    // that state too.
    void record() {
        bloc.listen(&context, [this](const ThemeState &state) { states.push_back(state); });
    }

    // Members are built in this order and destroyed in reverse, and the constructor depends on it:
    // settings needs the folder's path, repository needs settings and platform, and bloc holds on
    // to repository and analytics.
    QTemporaryDir dir;
    SettingsTestBed settings;
    FixedPlatformBrightness platform;
    services::test::RecordingAnalytics events;
    services::test::NullCrashes crashes;
    services::reporting::ErrorFilter filter;
    services::reporting::AnalyticService analytics;
    ThemeRepositoryImpl repository;
    ThemeBloc bloc;
    QObject context;
    std::vector<ThemeState> states;
};

// An empty stored value means nothing is written before the load, as on a first start.
struct LoadCase {
    const char *name;
    std::optional<QString> stored;
    Brightness desktop;
    ThemeModel expected;
};

// GoogleTest finds this by argument lookup and prints the name instead of the struct's raw bytes.
void PrintTo(const LoadCase &c, std::ostream *os) {
    *os << c.name;
}

class ThemeLoadTest : public ::testing::TestWithParam<LoadCase> {};

TEST_P(ThemeLoadTest, LoadGivesTheModelOfTheStoredMode) {
    ThemeBlocBed bed(GetParam().desktop);
    if (GetParam().stored) {
        // Written before the load, which is when the bloc reads it.
        bed.settings.putRaw(QStringLiteral("themeModeV2"), *GetParam().stored);
    }
    runTask(bed.bloc.loadAndWaitForInitState());
    const ThemeState &state = bed.bloc.state();
    EXPECT_EQ(state.version(), 0);
    EXPECT_FALSE(state.isLoading());
    ASSERT_TRUE(state.data().has_value());
    EXPECT_EQ(*state.data(), GetParam().expected) << state.data()->toString().toStdString();
}

// The light and dark rows use the opposite desktop, so the stored mode must win. An unknown word
// such as "purple" ends like no value at all: system mode with the desktop's brightness.
INSTANTIATE_TEST_SUITE_P(Stored, ThemeLoadTest,
                         ::testing::Values(LoadCase{"light",
                                                    QStringLiteral("light"),
                                                    Brightness::dark,
                                                    {Brightness::light, ThemeMode::light}},
                                           LoadCase{"dark_on_a_light_desktop",
                                                    QStringLiteral("dark"),
                                                    Brightness::light,
                                                    {Brightness::dark, ThemeMode::dark}},
                                           LoadCase{"system_follows_the_desktop",
                                                    QStringLiteral("system"),
                                                    Brightness::dark,
                                                    {Brightness::dark, ThemeMode::system}},
                                           LoadCase{"garbage_is_system",
                                                    QStringLiteral("purple"),
                                                    Brightness::dark,
                                                    {Brightness::dark, ThemeMode::system}},
                                           LoadCase{"none_is_system",
                                                    std::nullopt,
                                                    Brightness::light,
                                                    {Brightness::light, ThemeMode::system}}));

// The platform already says dark when the event is sent, yet the bloc's model keeps the light it
// was loaded with.
TEST(ThemeBlocTest, ADesktopChangeInTheSystemModeEmitsNothing) {
    ThemeBlocBed bed(Brightness::light);
    runTask(bed.bloc.loadAndWaitForInitState());
    bed.record();
    bed.platform.set(Brightness::dark);
    bed.bloc.emplace<PlatformBrightnessChangedThemeEvent>();
    // Gives the event time to be handled; without it the empty list would prove nothing.
    bed.settings.settle();
    EXPECT_TRUE(bed.states.empty());
    EXPECT_EQ(bed.bloc.state().data()->brightness, Brightness::light);
}

TEST(ThemeBlocTest, AManualChangeBecomesTheModeIsStoredAndReported) {
    ThemeBlocBed bed(Brightness::light);
    runTask(bed.bloc.loadAndWaitForInitState());
    bed.record();
    bed.bloc.emplace<ManuallyBrightnessChangedThemeEvent>(Brightness::dark);
    ASSERT_TRUE(lirva::test::pumpUntil([&bed]() { return !bed.states.empty(); }));
    // The load left version 0, so the first change makes it 1.
    EXPECT_EQ(bed.states.back().version(), 1);
    EXPECT_EQ(*bed.states.back().data(), (ThemeModel{Brightness::dark, ThemeMode::dark}));
    // The new state can be seen before the write is done, so the raw values are read after
    // settling.
    bed.settings.settle();
    EXPECT_EQ(bed.settings.raw(QStringLiteral("themeModeV2")), QStringLiteral("dark"));
    EXPECT_EQ(bed.settings.raw(QStringLiteral("isDark")), QStringLiteral("true"));
    ASSERT_EQ(bed.events.names, std::vector<QString>{QStringLiteral("setting_theme")});
    // The flag is reported as text, not as a boolean.
    EXPECT_EQ(bed.events.parameterList[0], (toolkit::Value{{"isDark", "true"}}));

    bed.bloc.emplace<ManuallyBrightnessChangedThemeEvent>(Brightness::light);
    // The first state is still in the list, so waiting for a non-empty list would pass at once;
    // the second change shows as size 2.
    ASSERT_TRUE(lirva::test::pumpUntil([&bed]() { return bed.states.size() == 2; }));
    EXPECT_EQ(*bed.states.back().data(), (ThemeModel{Brightness::light, ThemeMode::light}));
    bed.settings.settle();
    EXPECT_EQ(bed.settings.raw(QStringLiteral("themeModeV2")), QStringLiteral("light"));
}

// The event is sent before the load, and the load still ends in system mode. The choice is
// dropped, not held back and applied later.
TEST(ThemeBlocTest, AManualChangeBeforeTheFirstLoadChangesAndStoresNothing) {
    ThemeBlocBed bed;
    bed.record();
    bed.bloc.emplace<ManuallyBrightnessChangedThemeEvent>(Brightness::dark);
    runTask(bed.bloc.loadAndWaitForInitState());
    bed.settings.settle();
    ASSERT_EQ(bed.states.size(), 1U) << "only the load's state";
    EXPECT_EQ(bed.bloc.state().data()->themeMode, ThemeMode::system);
    EXPECT_EQ(bed.settings.raw(QStringLiteral("themeModeV2")), std::nullopt);
    EXPECT_TRUE(bed.events.names.empty());
}

// The second store opens the same folder while the first bed stays alive, since it owns that
// folder and the analytics.
TEST(ThemeBlocTest, TheChoiceOutlivesARestartEvenOnALightDesktop) {
    ThemeBlocBed bed(Brightness::light);
    runTask(bed.bloc.loadAndWaitForInitState());
    bed.bloc.emplace<ManuallyBrightnessChangedThemeEvent>(Brightness::dark);
    // Follows the event with no pumping in between, so the shutdown itself must let the pending
    // choice reach the disk.
    bed.settings.shutDown();

    SettingsTestBed next(bed.dir.path());
    // Light again, so the dark expected below can come only from the stored choice.
    FixedPlatformBrightness platform(Brightness::light);
    ThemeRepositoryImpl repository(next.service, platform);
    ThemeBloc restarted(repository, bed.analytics);
    runTask(restarted.loadAndWaitForInitState());
    EXPECT_EQ(*restarted.state().data(), (ThemeModel{Brightness::dark, ThemeMode::dark}));
}

TEST(ThemeModelTest, TextForm) {
    EXPECT_EQ(
        (ThemeModel{Brightness::dark, ThemeMode::system}).toString(),
        QStringLiteral("ThemeModel(brightness: Brightness.dark, themeMode: ThemeMode.system)"));
}

} // namespace
} // namespace lirva::app::ui::theme
