/*
 * Checks two halves of one feature: turning a playback exception into a store region diagnosis,
 * and showing that diagnosis on a card that offers to restore the store or retry. The first tests
 * feed hand-built platform errors and an account region to fromError and look at the optional it
 * returns. The card tests skip that step, build the diagnosis directly and pass in their own URL
 * opener, so the test decides when and how an attempt to open the store ends. The last test saves
 * images of the card and of the smaller notice.
 */
#include "app/components/kit_button.h"
#include "app/playback/apple_music_storefront_recovery.h"
#include "app/screens/now_playing/apple_music_storefront_error.h"
#include "app/ui/theme/custom_theme.h"
#include "tests/support/screenshot.h"
#include "toolkit/method_call.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QTimer>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>
#include <qcoro/qcorosignal.h>

namespace lirva::app::screens::now_playing {
namespace {

using playback::AppleMusicStorefrontRecovery;
using playback::StorefrontIdentity;

// Builds details that lead to a diagnosis when paired with a known account region, so a test can
// spoil one field at a time. With nullptr the app storefront key is left out altogether, which is
// a different input from a value that is present but unusable, such as "de-DE".
toolkit::Value storefrontDetails(const char *appStorefront) {
    toolkit::Value details = {{"domain", "MPMusicPlayerControllerErrorDomain"},
                              {"code", 6},
                              {"stage", "prepare"},
                              {"catalogPlayback", true},
                              {"authorization", ".authorized"}};
    if (appStorefront != nullptr) {
        details["appStorefrontIdentifier"] = appStorefront;
    }
    return details;
}

std::exception_ptr storefrontError(toolkit::Value details,
                                   const char *code = "queue_prepare_failed") {
    return std::make_exception_ptr(toolkit::PlatformException(
        QString::fromLatin1(code), QStringLiteral("prepare failed"), std::move(details)));
}

// For rows with diagnosed set to false, mismatch and displayName are never compared, because the
// test reads them just when a diagnosis came back. Their values in those rows are fillers.
struct DiagnosisCase {
    const char *name;
    std::exception_ptr error;
    StorefrontIdentity account;
    bool diagnosed;
    bool mismatch;
    QString displayName;
};

class StorefrontDiagnosisTest : public ::testing::TestWithParam<DiagnosisCase> {};

TEST_P(StorefrontDiagnosisTest, RecognisesTheStoreRegionError) {
    const auto &c = GetParam();
    const auto diagnosis = AppleMusicStorefrontRecovery::fromError(c.error, c.account);
    ASSERT_EQ(diagnosis.has_value(), c.diagnosed) << c.name;
    if (diagnosis) {
        EXPECT_EQ(diagnosis->mismatch, c.mismatch) << c.name;
        EXPECT_EQ(diagnosis->displayName, c.displayName) << c.name;
    }
}

// Yields a runtime_error that carries the platform error inside it, so fromError has to look
// through the nesting to find the code and details. std::throw_with_nested captures the exception
// being handled at that moment, so it must be called within the inner catch. The outer catch then
// keeps the wrapper alive as an exception_ptr.
std::exception_ptr storefrontNested() {
    try {
        try {
            std::rethrow_exception(storefrontError(storefrontDetails("143443")));
        } catch (...) {
            std::throw_with_nested(std::runtime_error("play failed"));
        }
    } catch (...) {
        return std::current_exception();
    }
    // Not reached, since the inner catch always throws; it gives the function a return value on
    // every written path.
    return nullptr;
}

// For account "us", a reported 143443 is a mismatch and 143441 is not. A missing or non-numeric
// identifier still gives a diagnosis, but without a mismatch. The display name falls back to the
// trimmed, upper-case region code when the account has no name: " GB " becomes "GB". Another error
// code, an unknown region or an exception of another type gives no diagnosis, even if its message
// text equals the expected code.
INSTANTIATE_TEST_SUITE_P(
    Diagnoses, StorefrontDiagnosisTest,
    ::testing::Values(DiagnosisCase{"other_store_region",
                                    storefrontError(storefrontDetails("143443")),
                                    {QStringLiteral("us"), QStringLiteral("United States")},
                                    true,
                                    true,
                                    QStringLiteral("United States")},
                      DiagnosisCase{"own_store_region",
                                    storefrontError(storefrontDetails("143441")),
                                    {QStringLiteral("us"), QStringLiteral("United States")},
                                    true,
                                    false,
                                    QStringLiteral("United States")},
                      DiagnosisCase{"no_store_region_reported",
                                    storefrontError(storefrontDetails(nullptr)),
                                    {QStringLiteral("gb"), QString()},
                                    true,
                                    false,
                                    QStringLiteral("GB")},
                      DiagnosisCase{"region_not_digits",
                                    storefrontError(storefrontDetails("de-DE")),
                                    {QStringLiteral(" GB "), QString()},
                                    true,
                                    false,
                                    QStringLiteral("GB")},
                      DiagnosisCase{"nested_error",
                                    storefrontNested(),
                                    {QStringLiteral("us"), QString()},
                                    true,
                                    true,
                                    QStringLiteral("US")},
                      DiagnosisCase{"other_code",
                                    storefrontError(storefrontDetails("143443"), "play_failed"),
                                    {QStringLiteral("us"), QString()},
                                    false,
                                    false,
                                    {}},
                      DiagnosisCase{"unknown_storefront",
                                    storefrontError(storefrontDetails("143443")),
                                    {QStringLiteral("zz"), QString()},
                                    false,
                                    false,
                                    {}},
                      DiagnosisCase{
                          "not_a_platform_error",
                          std::make_exception_ptr(std::runtime_error("queue_prepare_failed")),
                          {QStringLiteral("us"), QString()},
                          false,
                          false,
                          {}}),
    [](const auto &info) { return std::string(info.param.name); });

// Region and error code match the "other_store_region" row, which is diagnosed, so the one changed
// field must be what turns the result empty. The details are rebuilt between the checks; otherwise
// the denied authorization would still be there and hide the effect of catalogPlayback.
TEST(StorefrontDiagnosis, NeedsAuthorisedCatalogPreparation) {
    auto details = storefrontDetails("143443");
    details["authorization"] = "denied";
    EXPECT_FALSE(AppleMusicStorefrontRecovery::fromError(
        storefrontError(details), StorefrontIdentity{QStringLiteral("us"), {}}));
    details = storefrontDetails("143443");
    details["catalogPlayback"] = false;
    EXPECT_FALSE(AppleMusicStorefrontRecovery::fromError(
        storefrontError(details), StorefrontIdentity{QStringLiteral("us"), {}}));
}

AppleMusicStorefrontRecovery storefrontDiagnosis(bool mismatch) {
    AppleMusicStorefrontRecovery diagnosis;
    diagnosis.code = QStringLiteral("us");
    diagnosis.displayName = QStringLiteral("United States");
    diagnosis.storeId = QStringLiteral("143441");
    diagnosis.mismatch = mismatch;
    return diagnosis;
}

TEST(AppleMusicStorefrontErrorTest, OpensTheStoreOnceAndShowsAFailureUntilAnOpenSucceeds) {
    utils::VirtualScheduler scheduler;
    ui::theme::CustomTheme theme;
    int retries = 0;
    bool answered = false;
    bool nextAnswer = false;
    int calls = 0;
    std::function<void()> release;
    // The checks in here must be EXPECT and not ASSERT: ASSERT leaves with a plain return, which a
    // coroutine doesn't allow.
    ExternalUrlOpener opener = [&](QUrl url) -> QCoro::Task<bool> {
        ++calls;
        EXPECT_TRUE(url.toString().contains(QStringLiteral("dsf=143441")));
        answered = false;
        // Answers when the test says so.
        QTimer gate;
        gate.setSingleShot(true);
        // The timer lives in the coroutine frame, so release may be called just while that call is
        // suspended. Starting the timer with 0 doesn't answer at once; the coroutine resumes when
        // the event loop next runs. nextAnswer is read after that resumption.
        release = [&gate]() { gate.start(0); };
        co_await qCoro(&gate, &QTimer::timeout);
        answered = true;
        co_return nextAnswer;
    };
    AppleMusicStorefrontError card(
        {theme, scheduler}, storefrontDiagnosis(true), [&retries]() { ++retries; }, opener);
    auto *failure = card.findChild<QLabel *>(QStringLiteral("apple_music_restore_store_failed"));
    ASSERT_NE(failure, nullptr);
    // The card is never shown in this test, so isVisible would be false for its children in any
    // case. isHidden reflects the label's own state.
    EXPECT_TRUE(failure->isHidden());

    nextAnswer = false;
    card.restoreStore();
    // The first attempt is still waiting for release, so this second request must be dropped and
    // the opener's count stays at 1.
    card.restoreStore();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(card.isOpening());
    release();
    while (!answered) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // answered turns true just before the coroutine hands back its result, so one more pass lets
    // work the card may have queued run before its state is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(card.isOpening());
    EXPECT_TRUE(card.hasFailed());
    EXPECT_FALSE(failure->isHidden());

    nextAnswer = true;
    // A failed attempt must not block the next one: the opener is called a second time, and its
    // success clears the failure text.
    card.restoreStore();
    EXPECT_EQ(calls, 2);
    release();
    while (!answered) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(card.hasFailed());
    EXPECT_TRUE(failure->isHidden());

    auto *retry =
        card.findChild<components::KitButton *>(QStringLiteral("apple_music_retry_playback"));
    ASSERT_NE(retry, nullptr);
    EXPECT_TRUE(retry->isEnabled());
}

TEST(AppleMusicStorefrontErrorTest, WithoutARetryTheRetryButtonIsDisabled) {
    utils::VirtualScheduler scheduler;
    ui::theme::CustomTheme theme;
    // The empty retry callback disables the retry button, while the empty opener leaves the
    // restore button enabled. The button's label takes its store name from the diagnosis's
    // displayName.
    AppleMusicStorefrontError card({theme, scheduler}, storefrontDiagnosis(false), {}, {});
    auto *retry =
        card.findChild<components::KitButton *>(QStringLiteral("apple_music_retry_playback"));
    auto *restore =
        card.findChild<components::KitButton *>(QStringLiteral("apple_music_restore_store"));
    ASSERT_NE(retry, nullptr);
    ASSERT_NE(restore, nullptr);
    EXPECT_FALSE(retry->isEnabled());
    EXPECT_TRUE(restore->isEnabled());
    EXPECT_EQ(restore->label(), QStringLiteral("Return to the United States store"));
}

// Under the explanation the card reads, top to bottom: the restore button,
// its hint, the failure of the last attempt, the retry.
TEST(AppleMusicStorefrontErrorTest, RestoreHintFailureThenRetryTopToBottom) {
    utils::VirtualScheduler scheduler;
    ui::theme::CustomTheme theme;
    AppleMusicStorefrontError card(
        {theme, scheduler}, storefrontDiagnosis(true), [] {},
        [](QUrl) -> QCoro::Task<bool> { co_return false; });
    card.resize(599, 900);
    card.show();
    card.restoreStore();
    // The opener answers false without suspending; a few passes of the event loop give the failure
    // text and the layout time to settle before positions are read.
    for (int turn = 0; turn < 5; ++turn) {
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(card.hasFailed());
    // Positions are mapped to the card, so they compare correctly even if the widgets have
    // different parents. A missing widget yields -1 after the failed check has named its key, and
    // the test goes on to report the others.
    const auto top = [&card](const char *key) {
        auto *widget = card.findChild<QWidget *>(QString::fromLatin1(key));
        EXPECT_NE(widget, nullptr) << key;
        EXPECT_TRUE(widget != nullptr && widget->isVisible()) << key;
        return widget != nullptr ? widget->mapTo(&card, QPoint(0, 0)).y() : -1;
    };
    const int restore = top("apple_music_restore_store");
    const int hint = top("apple_music_restore_store_hint");
    const int failure = top("apple_music_restore_store_failed");
    const int retry = top("apple_music_retry_playback");
    EXPECT_LT(restore, hint);
    EXPECT_LT(hint, failure);
    EXPECT_LT(failure, retry);
}

TEST(AppleMusicStorefrontErrorTest, Screenshots) {
    utils::VirtualScheduler scheduler;
    for (const auto brightness :
         {services::settings::Brightness::light, services::settings::Brightness::dark}) {
        ui::theme::CustomTheme theme(brightness);
        const QString tone = brightness == services::settings::Brightness::light
                                 ? QStringLiteral("light")
                                 : QStringLiteral("dark");
        // Two tones and two widths give four images each of the card and the notice, for example
        // storefront_light_599. An empty result from saveScreenshot counts as a failure.
        for (const int width : {599, 1024}) {
            AppleMusicStorefrontError card({theme, scheduler}, storefrontDiagnosis(true), [] {},
                                           {});
            card.setAutoFillBackground(true);
            card.setPalette(theme.theme().palette());
            card.resize(width, 640);
            EXPECT_FALSE(
                test::saveScreenshot(
                    card, QStringLiteral("now_playing/storefront_%1_%2").arg(tone).arg(width))
                    .isEmpty());
            int taps = 0;
            AppleMusicStorefrontNotice notice({theme, scheduler}, storefrontDiagnosis(true),
                                              [&taps]() { ++taps; });
            notice.resize(width, 56);
            EXPECT_FALSE(
                test::saveScreenshot(
                    notice, QStringLiteral("now_playing/notice_%1_%2").arg(tone).arg(width))
                    .isEmpty());
        }
    }
}

} // namespace
} // namespace lirva::app::screens::now_playing
