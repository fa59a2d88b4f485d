// The error feature in the container: a tapped error snack bar opens that
// error's page, and "Home" on the panel leaves the error the right way.
#include "app/auth/common/auth_store_reader.h"
#include "app/base/di/service_container.h"
#include "app/base/navigation/navigation_di.h"
#include "app/base/navigation/navlv_router_delegate.h"
#include "app/base/navigation/page_registry.h"
#include "app/components/custom_snack_bar.h"
#include "app/core/error/error_di.h"
#include "app/library/library_errors.h"
#include "app/screens/error/custom_error.h"
#include "app/screens/error/error_page.h"
#include "app/ui/theme/custom_theme.h"
#include "tests/utils/log_capture.h"
#include "toolkit/method_call.h"
#include "utils/virtual_scheduler.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

namespace lirva::app::core::error {
namespace {

// Stands in for the stored sign-in: a token means signed in, nullopt means signed out. Leaving an
// error takes its direction from this.
class FixedAuthReader final : public auth::AuthStoreReader {
public:
    explicit FixedAuthReader(bool signedIn) : signedIn_(signedIn) {}
    [[nodiscard]] std::optional<QString> getUserToken() const override {
        return signedIn_ ? std::optional<QString>(QStringLiteral("t")) : std::nullopt;
    }
    [[nodiscard]] QString storeFront() const override { return QStringLiteral("us"); }

private:
    bool signedIn_;
};

// Puts the navigation, a fixed sign-in state and the error feature into one container, so that a
// test can drive the router and read back which pages are open.
struct ErrorDiBed {
    explicit ErrorDiBed(bool signedIn) {
        base::navigation::NavigationDi().registerScreenBaseScope(container);
        container.registerSingleton<auth::AuthStoreReader>(
            std::make_shared<FixedAuthReader>(signedIn));
        ErrorDi().registerScreenBaseScope(container);
    }
    // The messenger and the error handlers are set through static functions and would outlast this
    // bed. Clearing them keeps a later test from reaching a window or a container that is gone.
    ~ErrorDiBed() {
        components::CustomSnackBar::install(nullptr);
        components::CustomSnackBar::setErrorHandling({}, {});
    }

    [[nodiscard]] std::shared_ptr<base::navigation::NavlvRouterDelegate> home() const {
        return base::navigation::NavigationDi::homeI(container);
    }
    // Names of the open pages from bottom to top, or an empty list while the router has none.
    // value_or returns a vector of its own, which the loop keeps alive after the temporary router
    // pointer is released.
    [[nodiscard]] QStringList pages() const {
        QStringList names;
        for (const auto &page : home()->pages().value_or(std::vector<router::RoutePage>{})) {
            names << page.name;
        }
        return names;
    }

    // Declared before the container and so destroyed after it: the capture still stands while the
    // services are torn down.
    test::LogCapture logs;
    base::di::ServiceContainer container;
};

TEST(ErrorDiTest, TappingAnErrorSnackBarOpensThatErrorsPage) {
    ErrorDiBed bed(true);
    bed.home()->replace(QUrl(QStringLiteral("home")));
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    QWidget window;
    window.resize(800, 600);
    window.show();
    components::SnackBarMessenger messenger(ui::UiContext{theme, scheduler}, &window);
    components::CustomSnackBar::install(&messenger);

    // A platform error with a code and no message; the code itself is the text looked for in the
    // bar below.
    components::CustomSnackBar::showError(std::make_exception_ptr(
        toolkit::PlatformException(QStringLiteral("queue_prepare_failed"), std::nullopt)));
    ASSERT_NE(messenger.current(), nullptr);
    QLabel *text = nullptr;
    // The bar's labels are told apart by their text, since the click has to land on the error's
    // words and not on another label.
    for (QLabel *label : messenger.current()->findChildren<QLabel *>()) {
        if (label->text() == QStringLiteral("queue_prepare_failed")) {
            text = label;
        }
    }
    ASSERT_NE(text, nullptr);
    QTest::mouseClick(text, Qt::LeftButton);

    EXPECT_EQ(bed.pages(), (QStringList{QStringLiteral("HomePage"), QStringLiteral("ErrorPage")}));
    // The error travels to its page in the route's query, so the code must appear there unchanged.
    EXPECT_EQ(bed.home()->currentConfiguration().location(),
              QStringLiteral("/error?exception_key=queue_prepare_failed"));
    const router::RoutePage top = bed.home()->pages()->back();
    // The page is built here from its route without a parent, so the unique_ptr owns the widget
    // and deletes it at the end of the test.
    const std::unique_ptr<QWidget> page = top.build();
    auto *errorPage = dynamic_cast<screens::error::ErrorPage *>(page.get());
    ASSERT_NE(errorPage, nullptr);
    EXPECT_EQ(errorPage->panel()->shownText(), QStringLiteral("queue_prepare_failed"));
    EXPECT_EQ(errorPage->findChild<QWidget *>(QStringLiteral("error_retry_button")), nullptr);
}

TEST(ErrorDiTest, ALinkToTheErrorRouteShowsOnlyTheGenericMessage) {
    ErrorDiBed bed(true);
    // The query decodes to "Your account is locked". The page must not show it: words put into a
    // link are not displayed as if the app had said them.
    bed.home()->push(QUrl(QStringLiteral("error?exception_key=Your%20account%20is%20locked")));
    EXPECT_EQ(bed.pages().back(), QStringLiteral("ErrorPage"));
    const std::unique_ptr<QWidget> page = bed.home()->pages()->back().build();
    auto *errorPage = dynamic_cast<screens::error::ErrorPage *>(page.get());
    ASSERT_NE(errorPage, nullptr);
    EXPECT_EQ(errorPage->panel()->shownText(), QStringLiteral("Unknown error"));
}

// With home and error open, a signed-out user is not taken back to the home page beneath: the top
// page becomes the login screen.
TEST(ErrorDiTest, HomeWhileSignedOutOpensTheLoginScreen) {
    ErrorDiBed bed(false);
    bed.home()->replace(QUrl(QStringLiteral("home")));
    bed.home()->push(QUrl(QStringLiteral("error")));
    ErrorDi::leaveError(bed.container);
    EXPECT_EQ(bed.pages().back(), QStringLiteral("LoginPage"));
}

// The first call takes the stack from HomePage, ErrorPage to HomePage; the second finds a single
// page and must not empty the stack.
TEST(ErrorDiTest, HomeWhileSignedInLeavesTheTopRouteButNeverTheLastOne) {
    ErrorDiBed bed(true);
    bed.home()->replace(QUrl(QStringLiteral("home")));
    bed.home()->push(QUrl(QStringLiteral("error")));
    ErrorDi::leaveError(bed.container);
    EXPECT_EQ(bed.pages(), QStringList{QStringLiteral("HomePage")});
    // With one page open the route stays.
    ErrorDi::leaveError(bed.container);
    EXPECT_EQ(bed.pages(), QStringList{QStringLiteral("HomePage")});
}

TEST(ErrorDiTest, TheSnackBarWordsEveryErrorAsTheParserDoes) {
    ErrorDiBed bed(true);
    EXPECT_EQ(ErrorDi::shownText(bed.container, std::make_exception_ptr(std::runtime_error("x"))),
              QStringLiteral("Unknown error"));
    // A null exception_ptr must not be rethrown, which would be undefined behaviour; it gets the
    // generic words too.
    EXPECT_EQ(ErrorDi::shownText(bed.container, {}), QStringLiteral("Unknown error"));
    // An error of the app's own says what went wrong.
    EXPECT_EQ(ErrorDi::shownText(bed.container,
                                 std::make_exception_ptr(app::library::LibraryFolderError())),
              QStringLiteral("Can't create folder for playlist"));
}

} // namespace
} // namespace lirva::app::core::error
