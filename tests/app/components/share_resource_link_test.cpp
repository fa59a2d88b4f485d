/*
 * Exercises sharing a link from the request to what the user ends up with: the text on the
 * clipboard and the message in the snack bar. ShareLinkTestBed supplies a window, a virtual clock
 * and the installed messenger, while ShareLinkTestSource answers with a chosen share id and notes
 * how it was asked. Most tests run the share task through runTask() and then read the clipboard
 * and the bed's messenger. A separate set of cases feeds exceptions straight to the messenger to
 * check their wording.
 */
#include "app/components/app_bar_buttons.h"
#include "app/components/custom_snack_bar.h"
#include "app/components/share_resource_link.h"
#include "app/ui/theme/custom_theme.h"
#include "tests/support/run_task.h"
#include "tests/utils/log_capture.h"
#include "utils/base_exception.h"
#include "utils/virtual_scheduler.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

namespace lirva::app::components {
namespace {

// The backend's share ids as the share flow sees them: a fixed answer, or
// one held back until the test releases it.
class ShareLinkTestSource final : public ShareLinkSource {
public:
    // Answers without suspending, from whatever id holds when it is asked, so a test must set id
    // before it runs the share.
    QCoro::Task<std::optional<QString>> getShareAsync(bool liked) override {
        asked.push_back(liked);
        co_return id;
    }
    std::optional<QString> id;
    std::vector<bool> asked;
};

// A window with the app's snack bar over it.
struct ShareLinkTestBed {
    ShareLinkTestBed() : messenger(ui::UiContext{theme, scheduler}, &window) {
        window.resize(600, 400);
        window.show();
        CustomSnackBar::install(&messenger);
        // The clipboard is shared by the whole process. A known text in it lets a test tell that
        // nothing was copied, whatever an earlier test left there.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    }
    // The destructor's body runs before the members are destroyed, so the installed pointer is
    // cleared while the messenger still exists.
    ~ShareLinkTestBed() { CustomSnackBar::install(nullptr); }

    // Joins the texts of all labels in the current snack bar with a bar sign, so an exact match
    // also proves that no other label carries text. The result is empty when no snack bar is up.
    [[nodiscard]] QString shownText() const {
        if (messenger.current() == nullptr) {
            return {};
        }
        QStringList texts;
        for (const QLabel *label : messenger.current()->findChildren<QLabel *>()) {
            texts << label->text();
        }
        return texts.join(QLatin1Char('|'));
    }

    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    QWidget window;
    SnackBarMessenger messenger;
};

TEST(ShareResourceLinkTest, CopiesTheRatedListLinkAndConfirmsForElevenSeconds) {
    ShareLinkTestBed bed;
    ShareLinkTestSource source;
    source.id = QStringLiteral("ab12");
    ShareLinkRequest request;
    request.text = ratedListShareText(true, QStringLiteral("lirva.example"));
    // The source is captured by reference and must outlive the task; runTask() is called while it
    // is still in scope.
    request.urlAsync = [&source]() {
        return ratedListShareUrlAsync(&source, QStringLiteral("https://lirva.example"),
                                      QStringLiteral("us"), true);
    };
    lirva::test::runTask(shareResourceLinkAsync(QPointer<QWidget>(&bed.window), request));
    // Comparing the whole vector proves that the source was asked exactly once, and for the liked
    // list.
    EXPECT_EQ(source.asked, std::vector<bool>{true});
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("https://lirva.example/playlist/us/ab12"));
    EXPECT_EQ(bed.shownText(), QStringLiteral("Copied to clipboard"));
    // 10999 ms is one short of eleven seconds, and 2 more make 11001, one past it, so the message
    // is checked on both sides of its end.
    bed.scheduler.advance(10999);
    EXPECT_NE(bed.messenger.current(), nullptr);
    bed.scheduler.advance(2);
    EXPECT_EQ(bed.messenger.current(), nullptr);
}

TEST(ShareResourceLinkTest, AListWithoutAShareIdIsAnErrorAndNothingIsCopied) {
    // A missing id and one made only of spaces must end alike. Each gets its own bed, which resets
    // the clipboard and the messenger.
    for (const std::optional<QString> &id :
         {std::optional<QString>(), std::optional<QString>(QStringLiteral("  "))}) {
        ShareLinkTestBed bed;
        ShareLinkTestSource source;
        source.id = id;
        ShareLinkRequest request;
        request.urlAsync = [&source]() {
            return ratedListShareUrlAsync(&source, QStringLiteral("https://lirva.example"),
                                          QStringLiteral("us"), false);
        };
        // The capture has to exist before the task runs, or the log entry would be missed.
        lirva::test::LogCapture logs;
        lirva::test::runTask(shareResourceLinkAsync(QPointer<QWidget>(&bed.window), request));
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        EXPECT_NE(bed.messenger.current(), nullptr);
        // The user reads the message only; what went wrong is in the log.
        EXPECT_EQ(bed.shownText(), QStringLiteral("Failed to create share link"));
        const auto logged = logs.entriesOf(QStringLiteral("CustomSnackBar"));
        ASSERT_EQ(logged.size(), 1U);
        EXPECT_TRUE(logged[0].record.message.contains(QStringLiteral("The list has no share id")))
            << logged[0].record.message.toStdString();
    }
}

struct SnackBarTextCase {
    const char *name;
    // A function rather than a finished exception, so each one is made when its test runs and not
    // while the table of cases is built.
    std::function<std::exception_ptr()> error;
    const char *shown;
};

class SnackBarErrorTexts : public ::testing::TestWithParam<SnackBarTextCase> {};

TEST_P(SnackBarErrorTexts, AreTheMessageInTheUsersLanguageNeverADebugForm) {
    ShareLinkTestBed bed;
    bed.messenger.showError(GetParam().error());
    const QString shown = bed.shownText();
    EXPECT_EQ(shown, QString::fromUtf8(GetParam().shown));
    // Fragments of debug output, such as a type name or a null, that would show an exception had
    // been printed raw.
    for (const char *debug : {"L10NMessage(", "useDefault", "null", "Exception"}) {
        EXPECT_FALSE(shown.contains(QString::fromLatin1(debug))) << debug;
    }
}

// Only an exception with a message meant for the user shows its own words, as "timeout" does. The
// share exception gets the fixed share text, and the unknown, foreign and empty ones get the
// general apology, so "socket gone" does not appear.
INSTANTIATE_TEST_SUITE_P(
    Errors, SnackBarErrorTexts,
    ::testing::Values(
        SnackBarTextCase{"share_without_id",
                         [] {
                             return std::make_exception_ptr(
                                 ShareLinkException(QStringLiteral("The list has no share id")));
                         },
                         "Failed to create share link"},
        SnackBarTextCase{"message_of_its_own",
                         [] {
                             return std::make_exception_ptr(utils::BaseException(
                                 utils::L10NMessage::defaultOnly(QStringLiteral("timeout")),
                                 std::exception_ptr()));
                         },
                         "timeout"},
        SnackBarTextCase{"unknown",
                         [] {
                             return std::make_exception_ptr(
                                 utils::UnknownException(QStringLiteral("x"), {}));
                         },
                         "Oops! Something went wrong."},
        SnackBarTextCase{"foreign",
                         [] { return std::make_exception_ptr(std::runtime_error("socket gone")); },
                         "Oops! Something went wrong."},
        SnackBarTextCase{"none", [] { return std::exception_ptr(); },
                         "Oops! Something went wrong."}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ShareResourceLinkTest, LinksThatLeadNowhereAreErrors) {
    // Empty and blank text, text without a scheme, two schemes that are not web links, and https
    // without a host. Each must leave the clipboard alone and still bring up a message.
    const char *const bad[] = {
        "", "   ", "not a link", "lirvaapp://x", "https://", "javascript:alert(1)"};
    for (const char *url : bad) {
        ShareLinkTestBed bed;
        ShareLinkRequest request;
        request.url = QString::fromLatin1(url);
        lirva::test::runTask(shareResourceLinkAsync(QPointer<QWidget>(&bed.window), request));
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before")) << url;
        EXPECT_NE(bed.messenger.current(), nullptr) << url;
    }
}

TEST(ShareResourceLinkTest, AFixedUrlIsUsedWhenTheFunctionYieldsNone) {
    ShareLinkTestBed bed;
    ShareLinkRequest request;
    request.url = QStringLiteral("https://lirva.example/share/x1");
    // This lambda is itself a coroutine, so it captures nothing: captures would live in the lambda
    // object, not in the coroutine's frame.
    request.urlAsync = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    lirva::test::runTask(shareResourceLinkAsync(QPointer<QWidget>(&bed.window), request));
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("https://lirva.example/share/x1"));
}

TEST(ShareResourceLinkTest, AnErrorAfterTheButtonWentIsDropped) {
    ShareLinkTestBed bed;
    ShareLinkRequest request;
    request.url = QStringLiteral("nowhere");
    // The null QPointer stands for a widget that is already gone. The address is a bad one and the
    // messenger is still installed, so the missing widget is what keeps the error from showing.
    lirva::test::runTask(shareResourceLinkAsync(QPointer<QWidget>(), request));
    EXPECT_EQ(bed.messenger.current(), nullptr);
}

TEST(ShareResourceLinkTest, TheShareTextsNameTheListAndTheSite) {
    EXPECT_EQ(ratedListShareText(false, QStringLiteral("lirva.example")),
              QStringLiteral("Listen my Dislike songs with lirva.example"));
    EXPECT_EQ(ratedListShareText(true, QStringLiteral("lirva.example")),
              QStringLiteral("Listen my Love songs with lirva.example"));
}

TEST(ShareResourceLinkTest, TheShareButtonRunsItsActionThenShares) {
    ShareLinkTestBed bed;
    QStringList events;
    ShareLinkRequest request;
    request.url = QStringLiteral("https://lirva.example/playlist/us/zz");
    auto *button = new ShareIconButton(
        ui::UiContext{bed.theme, bed.scheduler}, request,
        [&events] { events << QStringLiteral("action"); }, false, &bed.window);
    // A child added to a window that is already visible stays hidden until it is shown itself.
    button->show();
    EXPECT_EQ(button->objectName(), QStringLiteral("share_button"));
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Share"));
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    // The action must have run by the time the click returns, before any events are pumped. The
    // copy may come later, so the clipboard is polled while the event loop turns.
    EXPECT_EQ(events, QStringList{QStringLiteral("action")});
    EXPECT_TRUE(lirva::test::pumpUntil([] {
        return QGuiApplication::clipboard()->text() ==
               QStringLiteral("https://lirva.example/playlist/us/zz");
    }));
}

} // namespace
} // namespace lirva::app::components
