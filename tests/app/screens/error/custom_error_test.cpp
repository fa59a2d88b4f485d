// The error panel: what it shows for each kind of error, its two buttons,
// and how it looks.
#include "app/components/kit_button.h"
#include "app/screens/error/custom_error.h"
#include "app/screens/error/error_page.h"
#include "app/services/network/https/https_exception.h"
#include "app/ui/page_frame.h"
#include "app/ui/theme/custom_theme.h"
#include "tests/support/screenshot.h"
#include "tests/utils/log_capture.h"
#include "toolkit/method_call.h"
#include "utils/virtual_scheduler.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

namespace lirva::app::screens::error {
namespace {

using services::errors::ErrorObject;
using services::errors::ErrorValue;
using services::network::HttpsException;
using services::network::ServerException;

// Builds a server's answer in which only the title and the detail vary. The other values are fixed
// and recognisable, so a test can tell if one of them leaks into the panel: "40400" must not
// appear in a label, nor the default message stand in for a missing text.
ServerException serverBody(std::optional<QString> title, std::optional<QString> detail) {
    return ServerException(utils::L10NMessage::defaultOnly(QStringLiteral("Unknown error null")),
                           QStringLiteral("1"), std::move(title), std::move(detail),
                           QStringLiteral("404"), QStringLiteral("40400"));
}

// Everything a panel needs, with counters for its two buttons. The context is built from theme and
// scheduler, so they have to be declared before it. The button actions capture this object, so it
// must outlive the panels it makes and stay where it is.
struct ErrorBed {
    ErrorBed() : ui{theme, scheduler} {}
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    ui::UiContext ui;
    services::errors::ErrorPageExceptionParser parser;
    int retries = 0;
    int homes = 0;

    // Without retry the action stays an empty function, and the panel then leaves its retry button
    // out. Home is always given.
    std::unique_ptr<CustomError> make(ErrorObject error, bool withRetry) {
        CustomError::Actions actions;
        if (withRetry) {
            actions.retry = [this] { ++retries; };
        }
        actions.home = [this] { ++homes; };
        return std::make_unique<CustomError>(ui, std::move(error), std::move(actions), parser);
    }
};

// One kind of error and what the panel must make of it. The error is a function because make()
// takes its object over, so a new one is built for each panel. An empty shown means that no text
// is expected.
struct ShownCase {
    const char *name;
    std::function<ErrorObject()> error;
    QString shown;
    bool network;
};

// Built on the first call, so the cases are ready when the test registration asks for them. The
// screenshot test picks entries 4 and 5 by position, so new cases belong at the end.
const std::vector<ShownCase> &shownCases() {
    static const std::vector<ShownCase> cases = {
        {"text", [] { return ErrorObject(QStringLiteral("timeout")); }, QStringLiteral("timeout"),
         false},
        {"value_saying_error", [] { return ErrorObject(ErrorValue{QStringLiteral("IOError: x")}); },
         QStringLiteral("Unknown error"), false},
        {"value", [] { return ErrorObject(ErrorValue{QStringLiteral("42")}); },
         QStringLiteral("42"), false},
        {"runtime_error",
         [] { return ErrorObject(std::make_exception_ptr(std::runtime_error("boom"))); },
         QStringLiteral("Unknown error"), false},
        {"platform_code",
         [] {
             // The exception's code is the text shown, as it is, where a plain runtime_error gives
             // only "Unknown error".
             return ErrorObject(std::make_exception_ptr(
                 toolkit::PlatformException(QStringLiteral("queue_prepare_failed"), std::nullopt)));
         },
         QStringLiteral("queue_prepare_failed"), false},
        {"network_server_detail",
         [] {
             // With both texts present the detail wins: "No such album", not "Not Found".
             return ErrorObject(std::make_exception_ptr(HttpsException(
                 serverBody(QStringLiteral("Not Found"), QStringLiteral("No such album")))));
         },
         QStringLiteral("No such album"), true},
        {"network_server_title",
         [] {
             // With no detail the title takes its place.
             return ErrorObject(std::make_exception_ptr(
                 HttpsException(serverBody(QStringLiteral("Not Found"), std::nullopt))));
         },
         QStringLiteral("Not Found"), true},
        // Nothing a user can read: the glyph alone.
        {"network_server_empty",
         [] {
             return ErrorObject(
                 std::make_exception_ptr(HttpsException(serverBody(std::nullopt, std::nullopt))));
         },
         QString(), true},
        {"network_own_message",
         [] {
             // No server answer at all, so the exception's own message is shown.
             return ErrorObject(std::make_exception_ptr(HttpsException(
                 std::nullopt, utils::L10NMessage::defaultOnly(QStringLiteral("No connection")))));
         },
         QStringLiteral("No connection"), true},
    };
    return cases;
}

class CustomErrorShows : public ::testing::TestWithParam<ShownCase> {};

// Compares the parsed text and the network flag, then looks through the labels to make sure the
// text really reaches the panel.
TEST_P(CustomErrorShows, TheParsedErrorsText) {
    test::LogCapture logs;
    ErrorBed bed;
    const auto panel = bed.make(GetParam().error(), false);
    EXPECT_EQ(panel->shownText(), GetParam().shown);
    EXPECT_EQ(panel->isNetworkError(), GetParam().network);
    // Starts out true when no text is expected, since then there is no label to find; otherwise
    // one label must match the text exactly.
    bool onScreen = GetParam().shown.isEmpty();
    for (const QLabel *label : panel->findChildren<QLabel *>()) {
        onScreen = onScreen || label->text() == GetParam().shown;
        // Status and code are for the log.
        EXPECT_FALSE(label->text().contains(QStringLiteral("40400")));
    }
    EXPECT_TRUE(onScreen);
}

// The case's name becomes the end of the test's name, so it must be unique and made of letters,
// digits and underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Kinds, CustomErrorShows, ::testing::ValuesIn(shownCases()),
                         [](const ::testing::TestParamInfo<ShownCase> &info) {
                             return std::string(info.param.name);
                         });

TEST(CustomErrorTest, WithoutRetryOnlyHomeWithRetryBoth) {
    ErrorBed bed;
    const auto plain = bed.make(QStringLiteral("timeout"), false);
    EXPECT_EQ(plain->findChild<QWidget *>(QStringLiteral("error_retry_button")), nullptr);
    auto *home = plain->findChild<components::KitButton *>(QStringLiteral("error_home_button"));
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->label(), QStringLiteral("Home"));
    EXPECT_EQ(home->kind(), components::KitButton::Kind::outlined);

    const auto retrying = bed.make(QStringLiteral("timeout"), true);
    // Given a size and shown before the clicks, because the simulated click goes to the middle of
    // the button and needs its final place.
    retrying->resize(800, 600);
    retrying->show();
    auto *retry =
        retrying->findChild<components::KitButton *>(QStringLiteral("error_retry_button"));
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(retry->label(), QStringLiteral("Please try again"));
    EXPECT_EQ(retry->kind(), components::KitButton::Kind::filled);
    QTest::mouseClick(retry, Qt::LeftButton);
    // Both counters are read after each click, so a button wired to the wrong action, or to both,
    // is noticed: first 1 and 0, then 1 and 1.
    EXPECT_EQ(bed.retries, 1);
    EXPECT_EQ(bed.homes, 0);
    QTest::mouseClick(
        retrying->findChild<components::KitButton *>(QStringLiteral("error_home_button")),
        Qt::LeftButton);
    EXPECT_EQ(bed.homes, 1);
    EXPECT_EQ(bed.retries, 1);
}

TEST(ErrorPageTest, SitsInTheFrameWithoutTheMiniPlayer) {
    ErrorBed bed;
    // The first action is retry, left null; the second is home.
    ErrorPage page(bed.ui, QStringLiteral("timeout"), CustomError::Actions{nullptr, [] {}},
                   bed.parser);
    const ui::PageFrame *frame = ui::PageFrame::of(&page);
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->showPlayControl);
    EXPECT_EQ(page.panel()->shownText(), QStringLiteral("timeout"));
}

// Light and dark, narrow and wide, both directions; saved under
// screenshots/error/.
TEST(CustomErrorTest, Screenshots) {
    test::LogCapture logs;
    ErrorBed bed;
    const std::vector<std::pair<const char *, std::function<ErrorObject()>>> shots = {
        {"unknown", [] { return ErrorObject(std::make_exception_ptr(std::runtime_error("x"))); }},
        {"network", shownCases()[5].error},
        {"platform", shownCases()[4].error},
    };
    int saved = 0;
    for (const auto brightness : {ui::theme::Brightness::light, ui::theme::Brightness::dark}) {
        bed.theme.setBrightness(brightness);
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            for (const int width : {599, 1024}) {
                for (const auto &[name, error] : shots) {
                    for (const bool retry : {false, true}) {
                        const auto panel = bed.make(error(), retry);
                        panel->setLayoutDirection(direction);
                        panel->resize(width, 640);
                        panel->show();
                        // Gives names like "error/network_retry_dark_rtl_599". The first arg call
                        // fills the four texts; the width follows in its own call, which replaces
                        // the lowest marker left, %5.
                        const QString file =
                            QStringLiteral("error/%1%2_%3_%4_%5")
                                .arg(QString::fromLatin1(name),
                                     retry ? QStringLiteral("_retry") : QString(),
                                     brightness == ui::theme::Brightness::dark
                                         ? QStringLiteral("dark")
                                         : QStringLiteral("light"),
                                     direction == Qt::RightToLeft ? QStringLiteral("rtl")
                                                                  : QStringLiteral("ltr"))
                                .arg(width);
                        EXPECT_FALSE(test::saveScreenshot(*panel, file).isEmpty());
                        ++saved;
                    }
                }
            }
        }
    }
    // Two brightnesses, two directions, two widths, three errors, with and without retry: 48
    // pictures. A value added to one of the loops must be added here too.
    EXPECT_EQ(saved, 2 * 2 * 2 * 3 * 2);
}

} // namespace
} // namespace lirva::app::screens::error
