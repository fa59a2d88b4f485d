// The update screen: the version check's message, the updater's progress in
// each phase, its two buttons, and how it looks.
#include "app/components/kit_button.h"
#include "app/components/linear_progress.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/update/update_page.h"
#include "app/screens/update/update_screen.h"
#include "app/ui/page_frame.h"
#include "app/ui/theme/custom_theme.h"
#include "tests/support/screenshot.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

namespace lirva::app::screens::update {
namespace {

using Phase = UpdateScreenState::Phase;

// What an update screen needs, plus counters for its two actions. The context is declared after
// the theme and the scheduler it is made from, and must stay so. English is loaded in the
// constructor, before a test can build a screen, because the tests compare the wording letter for
// letter.
struct UpdateBed {
    UpdateBed() : ui{theme, scheduler} {
        l10n::CustomLocalization::load(l10n::LocaleId(QStringLiteral("en")));
    }
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    ui::UiContext ui;
    int installs = 0;
    int checks = 0;

    // The first action is install, the second is check again. Both hold a pointer to this bed, so
    // the bed has to outlive the screens given them; the tests declare it first for that.
    UpdateScreen::Actions actions() {
        return {[this] { ++installs; }, [this] { ++checks; }};
    }
};

// Asks whether the widget would show if the screen itself were shown, so it also works on screens
// that never get a show call. A plain visibility test would be false for all of their children. A
// key that matches no widget counts as not visible.
bool visible(const QWidget &screen, const char *key) {
    const auto *widget = screen.findChild<QWidget *>(QString::fromLatin1(key));
    return widget != nullptr && widget->isVisibleTo(&screen);
}

TEST(UpdateScreenTest, WithoutAMessageItAsksToUpdate) {
    UpdateBed bed;
    UpdateScreen plain(bed.ui, std::nullopt, bed.actions());
    EXPECT_EQ(plain.message(), QStringLiteral("Please update to continue"));
    UpdateScreen given(bed.ui, QStringLiteral("Version 2 brings shared queues."), bed.actions());
    EXPECT_EQ(given.message(), QStringLiteral("Version 2 brings shared queues."));
    // Nothing under way: no status, no buttons.
    EXPECT_EQ(plain.statusText(), QString());
    EXPECT_FALSE(visible(plain, "update_install_button"));
    EXPECT_FALSE(visible(plain, "update_retry_button"));
}

// One updater state and what the screen must make of it. An empty detail means that the detail
// label is hidden or has no text; the three flags say whether the progress bar, the install button
// and the retry button are visible.
struct PhaseCase {
    const char *name;
    UpdateScreenState state;
    QString line;
    QString detail;
    bool progress;
    bool install;
    bool retry;
};

// The list is built on the first call and then shared by the phase tests and the screenshots,
// whichever asks first. In the downloading case a fraction of 0.42 becomes "42 %" beside the
// version. Once verified, the percentage goes but the full bar stays, and install appears. A
// failure hides the bar even at fraction 1 and shows its message in place of the version, or a
// general sentence when the message is empty.
const std::vector<PhaseCase> &phaseCases() {
    static const std::vector<PhaseCase> cases = {
        {"none", {Phase::none, {}, 0, {}}, QString(), QString(), false, false, false},
        {"checking",
         {Phase::checking, {}, 0, {}},
         QStringLiteral("Checking for updates..."),
         QString(),
         false,
         false,
         false},
        {"available",
         {Phase::available, QStringLiteral("1.5.0"), 0, {}},
         QStringLiteral("Downloading update..."),
         QStringLiteral("New version: 1.5.0 · 0 %"),
         true,
         false,
         false},
        {"downloading",
         {Phase::downloading, QStringLiteral("1.5.0"), 0.42, {}},
         QStringLiteral("Downloading update..."),
         QStringLiteral("New version: 1.5.0 · 42 %"),
         true,
         false,
         false},
        {"verified",
         {Phase::verified, QStringLiteral("1.5.0"), 1, {}},
         QStringLiteral("Update downloaded"),
         QStringLiteral("New version: 1.5.0"),
         true,
         true,
         false},
        {"failed",
         {Phase::failed, QStringLiteral("1.5.0"), 1,
          QStringLiteral("The downloaded update is not signed by Lirva's developers and was "
                         "deleted.")},
         QStringLiteral("Update Error"),
         QStringLiteral(
             "The downloaded update is not signed by Lirva's developers and was deleted."),
         false,
         false,
         true},
        {"failed_unknown",
         {Phase::failed, {}, 0, {}},
         QStringLiteral("Update Error"),
         QStringLiteral("An unknown error occurred."),
         false,
         false,
         true},
    };
    return cases;
}

class UpdatePhases : public ::testing::TestWithParam<PhaseCase> {};

TEST_P(UpdatePhases, ShowWhatTheUpdaterDoes) {
    UpdateBed bed;
    const PhaseCase &c = GetParam();
    UpdateScreen screen(bed.ui, std::nullopt, bed.actions());
    // The screen is never shown here: rendering alone has to set the texts and the visibility.
    screen.render(c.state);
    EXPECT_EQ(screen.statusText(), c.line);
    const auto *detail = screen.findChild<QLabel *>(QStringLiteral("update_detail"));
    // The label is used without a null check, so it has to exist in every phase, hidden or not.
    // Text left in a hidden label does not count.
    EXPECT_EQ(detail->isVisibleTo(&screen) ? detail->text() : QString(), c.detail);
    EXPECT_EQ(visible(screen, "update_progress"), c.progress);
    EXPECT_EQ(visible(screen, "update_install_button"), c.install);
    EXPECT_EQ(visible(screen, "update_retry_button"), c.retry);
    // The bar's value matters only while it is visible; the failed case has fraction 1 and no bar,
    // so its value is left unchecked.
    if (c.progress) {
        EXPECT_DOUBLE_EQ(
            screen.findChild<components::LinearProgress *>(QStringLiteral("update_progress"))
                ->value(),
            c.state.fraction);
    }
}

INSTANTIATE_TEST_SUITE_P(Phases, UpdatePhases, ::testing::ValuesIn(phaseCases()),
                         [](const ::testing::TestParamInfo<PhaseCase> &info) {
                             // Becomes the last part of the test's name, as in
                             // "Phases/UpdatePhases.ShowWhatTheUpdaterDoes/failed_unknown". Names
                             // must therefore be unique and hold only letters, digits and
                             // underscores.
                             return std::string(info.param.name);
                         });

TEST(UpdateScreenTest, InstallAndTryAgainReachTheUpdater) {
    UpdateBed bed;
    UpdateScreen screen(bed.ui, std::nullopt, bed.actions());
    // The clicks land in the middle of each button, so the screen gets a real size and is shown
    // first.
    screen.resize(800, 600);
    screen.show();
    screen.render({Phase::verified, QStringLiteral("1.5.0"), 1, {}});
    QTest::mouseClick(screen.findChild<QWidget *>(QStringLiteral("update_install_button")),
                      Qt::LeftButton);
    EXPECT_EQ(bed.installs, 1);
    // The same screen moves from verified to failed, so this render must also undo what the one
    // before it set up.
    screen.render({Phase::failed, {}, 0, QStringLiteral("offline")});
    QTest::mouseClick(screen.findChild<QWidget *>(QStringLiteral("update_retry_button")),
                      Qt::LeftButton);
    EXPECT_EQ(bed.checks, 1);
    // Still 1: trying again must run the check and not the install action as well.
    EXPECT_EQ(bed.installs, 1);
}

TEST(UpdatePageTest, SitsInTheFrameWithoutTheMiniPlayerOrInset) {
    UpdateBed bed;
    UpdatePage page(bed.ui, QStringLiteral("Update now"), bed.actions());
    const ui::PageFrame *frame = ui::PageFrame::of(&page);
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->showPlayControl);
    EXPECT_FALSE(frame->insetExpandedContent);
    // The page passes its message on to the screen inside it unchanged.
    EXPECT_EQ(page.screen()->message(), QStringLiteral("Update now"));
}

// Every phase, light and dark, narrow and wide, both directions; saved
// under screenshots/update/.
TEST(UpdateScreenTest, Screenshots) {
    UpdateBed bed;
    int saved = 0;
    for (const auto brightness : {ui::theme::Brightness::light, ui::theme::Brightness::dark}) {
        bed.theme.setBrightness(brightness);
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            for (const int width : {599, 1024}) {
                for (const PhaseCase &c : phaseCases()) {
                    // A new screen for each picture, so that nothing from the phase before can
                    // linger in it.
                    UpdateScreen screen(bed.ui, std::nullopt, bed.actions());
                    screen.setLayoutDirection(direction);
                    screen.resize(width, 640);
                    screen.render(c.state);
                    screen.show();
                    // What the event loop does before the next paint.
                    for (int pass = 0; pass < 3; ++pass) {
                        // Delivers only the pending layout requests, to whichever objects they are
                        // for, so the sizes settle without running the rest of the event loop.
                        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                    }
                    // The phase comes first, as in "update/downloading_dark_rtl_599", which keeps
                    // the pictures of one phase together when sorted by name.
                    const QString name =
                        QStringLiteral("update/%1_%2_%3_%4")
                            .arg(QString::fromLatin1(c.name),
                                 brightness == ui::theme::Brightness::dark
                                     ? QStringLiteral("dark")
                                     : QStringLiteral("light"),
                                 direction == Qt::RightToLeft ? QStringLiteral("rtl")
                                                              : QStringLiteral("ltr"))
                            .arg(width);
                    EXPECT_FALSE(test::saveScreenshot(screen, name).isEmpty());
                    ++saved;
                }
            }
        }
    }
    // Two brightnesses, two directions, two widths and seven phases make 56 pictures. A phase
    // added to the list needs the 7 raised with it.
    EXPECT_EQ(saved, 2 * 2 * 2 * 7);
}

} // namespace
} // namespace lirva::app::screens::update
