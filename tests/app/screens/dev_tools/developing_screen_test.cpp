// The developer tools: how inputs are read, how each run is reported with
// its duration, which controls are enabled, and how the screen looks.
#include "app/components/input_base.h"
#include "app/components/kit_button.h"
#include "app/screens/dev_tools/developing_runner.h"
#include "app/screens/dev_tools/developing_screen.h"
#include "app/services/common/audio_service.h"
#include "app/services/developing/developing_service.h"
#include "app/services/vibration_service.h"
#include "app/ui/theme/custom_theme.h"
#include "tests/support/run_task.h"
#include "tests/support/screenshot.h"
#include "tests/utils/log_capture.h"
#include "toolkit/binary_messenger.h"
#include "toolkit/method_call.h"
#include "utils/logger_di.h"
#include "utils/virtual_scheduler.h"

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

namespace lirva::app::screens::dev_tools {
namespace {

struct IdsCase {
    const char *name;
    QString text;
    QStringList ids;
};

class DevelopingIds : public ::testing::TestWithParam<IdsCase> {};

// Commas, spaces, tabs and line breaks all separate, and a run of them counts as one. In "1, 2\n3
// ,,4" the three runs leave four ids, and separators at either end produce no empty id.
TEST_P(DevelopingIds, SplitAtEveryRunOfSeparators) {
    EXPECT_EQ(DevelopingRunner::parseIds(GetParam().text), GetParam().ids);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, DevelopingIds,
    ::testing::Values(IdsCase{"four_mixed", QStringLiteral("1, 2\n3  ,,4"), {"1", "2", "3", "4"}},
                      IdsCase{"tabs_and_returns", QStringLiteral("\t1\r\n2\t"), {"1", "2"}},
                      IdsCase{"only_separators", QStringLiteral(" ,\n"), {}},
                      IdsCase{"one", QStringLiteral("1494536126"), {"1494536126"}}),
    [](const ::testing::TestParamInfo<IdsCase> &info) { return std::string(info.param.name); });

// The second argument is returned when the text is not a number: "abc" gives 0 and "x" gives 9.
// Spaces around a number do not matter, so " 12.5 " still parses.
TEST(DevelopingRunnerTest, NumbersFallBackWhenTheyDoNotParse) {
    EXPECT_DOUBLE_EQ(DevelopingRunner::parseDouble(QStringLiteral("abc"), 0), 0.0);
    EXPECT_DOUBLE_EQ(DevelopingRunner::parseDouble(QStringLiteral(" 12.5 "), 0), 12.5);
    EXPECT_EQ(DevelopingRunner::parseInt(QStringLiteral("x"), 9), 9);
    EXPECT_EQ(DevelopingRunner::parseInt(QStringLiteral("3"), 9), 3);
}

// The runner measures time on the clock it is given and hands each report to the callback as text.
// With a virtual clock the durations are exact and can be compared as strings.
TEST(DevelopingRunnerTest, ReportsEachKindWithItsDurationOnTheClock) {
    test::LogCapture logs;
    utils::VirtualScheduler clock;
    QString output;
    DevelopingRunner runner(clock, [&output](const QString &text) { output = text; });

    // The action moves the clock itself, so the reported duration is exactly the 12 ms it
    // advanced.
    runner.runSync(QStringLiteral("WebService.load"), [&clock] { clock.advance(12); });
    EXPECT_EQ(output, QStringLiteral("WebService.load: OK (12ms)"));

    // The exception must not leave runSync. It becomes a report whose first line carries the label
    // and whose later text holds the message.
    runner.runSync(QStringLiteral("AudioService.dispose"),
                   [] { throw std::runtime_error("gone"); });
    EXPECT_TRUE(output.startsWith(QStringLiteral("AudioService.dispose: ERROR (0ms)\n")));
    EXPECT_TRUE(output.contains(QStringLiteral("gone")));

    // The task sleeps on the virtual clock, so the wait below has to advance time as well as pump.
    // The returned value follows on a second line.
    runner.runWithValue(QStringLiteral("AudioService.getRepeatMode"),
                        [&clock]() -> QCoro::Task<QString> {
                            co_await clock.sleepAsync(30);
                            co_return QStringLiteral("all");
                        });
    ASSERT_TRUE(test::pumpAdvancingUntil(
        [&output] { return output.startsWith(QStringLiteral("AudioService.getRepeatMode")); },
        clock));
    EXPECT_EQ(output, QStringLiteral("AudioService.getRepeatMode: OK (30ms)\nall"));

    // The co_return after the throw is never reached, but it makes the lambda a coroutine, so the
    // exception travels in the task and not out of the call.
    runner.runAsync(QStringLiteral("AudioService.pauseAsync"), []() -> QCoro::Task<void> {
        throw toolkit::PlatformException(QStringLiteral("channel_timeout"), std::nullopt);
        co_return;
    });
    // Pumps without advancing the clock, which is why the failure is reported after 0 ms.
    ASSERT_TRUE(test::pumpUntil(
        [&output] { return output.startsWith(QStringLiteral("AudioService.pauseAsync")); }));
    EXPECT_TRUE(output.startsWith(QStringLiteral("AudioService.pauseAsync: ERROR (0ms)\n")));
}

// Owns what the screens under test borrow, so it must be created before them and outlive them.
// Member order matters: ui is built from theme and scheduler, and audio from messenger and
// scheduler, so those are declared first.
struct DevelopingBed {
    DevelopingBed()
        : ui{theme, scheduler}
        , audio(messenger, scheduler, utils::LoggerDi::logger(QStringLiteral("devTest")), {}) {}

    // Builds the dependencies for one screen. The first switch leaves the audio pointer null, and
    // the second fixes the answer to whether an auth model exists, as it is captured by value.
    DevelopingScreenDeps deps(bool withAudio, bool authModel) {
        DevelopingScreenDeps d;
        d.audio = withAudio ? &audio : nullptr;
        d.web = &web;
        d.openInvite = [this] { ++invites; };
        d.hasAuthModel = [authModel] { return authModel; };
        d.clock = &scheduler;
        return d;
    }

    test::LogCapture logs;
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    ui::UiContext ui;
    toolkit::BinaryMessenger messenger;
    services::common::AudioService audio;
    services::WebService web;
    int invites = 0;
};

// Clicks through real mouse events, so a disabled button would not react. The assertion ends just
// this helper, not the calling test, and prints the caption that was not found.
void click(DevelopingScreen &screen, const char *caption) {
    components::KitButton *button = screen.button(QString::fromLatin1(caption));
    ASSERT_NE(button, nullptr) << caption;
    QTest::mouseClick(button, Qt::LeftButton);
}

// Replaces the whole text of the field, so nothing from an earlier run needs clearing first.
void type(DevelopingScreen &screen, const char *label, const QString &text) {
    components::InputBase *input = screen.input(QString::fromLatin1(label));
    ASSERT_NE(input, nullptr) << label;
    input->field()->setText(text);
}

// Each combination gets its own screen, because the dependencies are passed at construction. In
// every screen one button that needs the missing part is compared with one that works without it.
TEST(DevelopingScreenTest, WebCallsThatNeedAnAuthModelWaitForOne) {
    DevelopingBed bed;
    DevelopingScreen without(bed.ui, bed.deps(true, false));
    EXPECT_FALSE(without.button(QStringLiteral("initWeb(authModel)"))->isEnabled());
    EXPECT_FALSE(without.button(QStringLiteral("auth(authModel)"))->isEnabled());
    EXPECT_TRUE(without.button(QStringLiteral("test()"))->isEnabled());
    DevelopingScreen with(bed.ui, bed.deps(true, true));
    EXPECT_TRUE(with.button(QStringLiteral("initWeb(authModel)"))->isEnabled());
    // Without the playback service its controls say so by being disabled.
    DevelopingScreen noAudio(bed.ui, bed.deps(false, true));
    EXPECT_FALSE(noAudio.button(QStringLiteral("pauseAsync()"))->isEnabled());
    EXPECT_TRUE(noAudio.button(QStringLiteral("load()"))->isEnabled());
}

TEST(DevelopingScreenTest, RunsShowTheirLabelsAndTheNextModes) {
    DevelopingBed bed;
    DevelopingScreen screen(bed.ui, bed.deps(true, true));
    screen.resize(800, 900);
    screen.show();
    EXPECT_EQ(screen.output(), QString());

    // "x" is not a number, so the runner falls back to 9, and the label shows the value really
    // used.
    type(screen, "openNativeApp seconds (int)", QStringLiteral("x"));
    click(screen, "openNativeApp(seconds)");
    EXPECT_EQ(screen.output(), QStringLiteral("AudioService.openNativeApp(9): OK (0ms)"));

    type(screen, "ids (comma / space / newline separated)", QStringLiteral("1, 2\n3  ,,4"));
    click(screen, "playAsync(ids)");
    // The earlier report stays on screen until the task ends, so the wait looks for the new label.
    // Only the label with its count of four ids is checked; outcome and duration are left open.
    ASSERT_TRUE(test::pumpAdvancingUntil(
        [&screen] { return screen.output().startsWith(QStringLiteral("AudioService.playAsync")); },
        bed.scheduler));
    EXPECT_TRUE(screen.output().startsWith(QStringLiteral("AudioService.playAsync(4): ")));

    // Text that does not parse becomes 0 here, unlike the 9 used for the seconds of openNativeApp.
    type(screen, "seek seconds (double)", QStringLiteral("abc"));
    click(screen, "seekToAsync(seconds)");
    ASSERT_TRUE(test::pumpAdvancingUntil(
        [&screen] { return screen.output().startsWith(QStringLiteral("AudioService.seekTo")); },
        bed.scheduler));
    EXPECT_TRUE(screen.output().startsWith(QStringLiteral("AudioService.seekToAsync(0): ")));

    // Each pair is the chosen mode and the one that should follow: none, all, one and back to
    // none. The report is there right after the click and carries no duration.
    const std::vector<std::pair<services::common::RepeatState, QString>> repeats = {
        {services::common::RepeatState::none, QStringLiteral("all")},
        {services::common::RepeatState::all, QStringLiteral("one")},
        {services::common::RepeatState::one, QStringLiteral("none")},
    };
    for (const auto &[chosen, next] : repeats) {
        screen.setRepeatChoice(chosen);
        click(screen, "getNewRepeat(currentRepeat)");
        EXPECT_EQ(screen.output(), QStringLiteral("AudioService.getNewRepeat: ") + next);
    }
    screen.setShuffleChoice(services::common::ShuffleState::none);
    click(screen, "getNewShuffle(currentShuffle)");
    EXPECT_EQ(screen.output(), QStringLiteral("AudioService.getNewShuffle: shuffle"));
    screen.setShuffleChoice(services::common::ShuffleState::shuffle);
    click(screen, "getNewShuffle(currentShuffle)");
    EXPECT_EQ(screen.output(), QStringLiteral("AudioService.getNewShuffle: none"));

    click(screen, "Open relationship invitation");
    EXPECT_EQ(bed.invites, 1);
}

// The token's "DeviceId" is written out as "deviceId" and other fields, such as "sub", are
// dropped. Without a token the key is still present with an empty value.
TEST(DevelopingServiceTest, CopiesTheDeviceIdOfTheStoredToken) {
    EXPECT_EQ(services::developing::DevelopingService::debugText(std::nullopt),
              QStringLiteral(R"({"deviceId":""})"));
    EXPECT_EQ(services::developing::DevelopingService::debugText(
                  utils::Json::parse(R"({"DeviceId":"d-42","sub":"x"})")),
              QStringLiteral(R"({"deviceId":"d-42"})"));
    QStringList copied;
    // The token reader fails before there is any text. The error must reach the caller, and the
    // copy callback must not have run.
    const services::developing::DevelopingService failing(
        []() -> QCoro::Task<std::optional<utils::Json>> {
            throw std::runtime_error("undecodable token");
            co_return std::nullopt;
        },
        [&copied](QString text) -> QCoro::Task<void> {
            copied << text;
            co_return;
        });
    EXPECT_THROW(test::runTask(failing.debugInfo()), std::runtime_error);
    EXPECT_TRUE(copied.isEmpty());
}

// Light and dark, narrow and wide, both directions, with an output; saved
// under screenshots/dev_tools/.
TEST(DevelopingScreenTest, Screenshots) {
    // One bed serves all eight pictures (two themes, two directions, two widths). The brightness
    // is set before each screen is built, and every picture gets a fresh screen.
    DevelopingBed bed;
    for (const auto brightness : {ui::theme::Brightness::light, ui::theme::Brightness::dark}) {
        bed.theme.setBrightness(brightness);
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            for (const int width : {599, 1024}) {
                DevelopingScreen screen(bed.ui, bed.deps(true, false));
                screen.setLayoutDirection(direction);
                screen.resize(width, 900);
                screen.show();
                // Runs an action first, so that the picture includes a filled output area.
                click(screen, "load()");
                // Gives names such as dev_tools/dark_rtl_599, one per combination, so no picture
                // overwrites another.
                const QString name =
                    QStringLiteral("dev_tools/%1_%2_%3")
                        .arg(brightness == ui::theme::Brightness::dark ? QStringLiteral("dark")
                                                                       : QStringLiteral("light"),
                             direction == Qt::RightToLeft ? QStringLiteral("rtl")
                                                          : QStringLiteral("ltr"))
                        .arg(width);
                EXPECT_FALSE(test::saveScreenshot(screen, name).isEmpty());
            }
        }
    }
}

} // namespace
} // namespace lirva::app::screens::dev_tools
