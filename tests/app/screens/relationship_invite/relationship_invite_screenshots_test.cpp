/*
 * Renders the invitation screen in ten situations for each screenshot variant and saves a picture
 * of each. A table of plain records says what the screen starts with, what is typed or pressed,
 * and which answer fails or is held back; shotCalls turns a record into the two calls the screen
 * is given, answered by local coroutines. A gate shared between a held answer and the test loop
 * keeps that answer pending while the picture is taken. Within a shot the order matters: show the
 * page, run the event loop, type or press, shoot, then release the gate.
 */
#include "app/components/input_base.h"
#include "app/components/link_action_field.h"
#include "app/screens/relationship_invite/relationship_invite_screen.h"
#include "app/ui/motion_settings.h"
#include "app/ui/theme/custom_theme.h"
#include "tests/app/screens/screenshot_variants.h"
#include "tests/support/screenshot.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QLocale>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>
#include <qcoro/qcorosignal.h>

#include <functional>
#include <stdexcept>

namespace lirva::app::screens::relationship_invite {
namespace relationship_invite_screenshots_test {

namespace views = app::share_link;
using Preview = std::optional<views::RelationshipInvitePreviewView>;
using Accepted = std::optional<views::RelationshipView>;

// Answers that wait until the shot is taken.
struct ShotGate {
    // Used for its objectNameChanged signal, which a coroutine can await without a QObject
    // subclass being declared here.
    QObject gate;
    bool open = false;
    // The flag is set before the name because setObjectName emits its signal at once, and a waiter
    // that wakes up tests the flag again. With the steps swapped it could find the gate still
    // closed and wait for a signal that does not come again.
    void release() {
        open = true;
        gate.setObjectName(QStringLiteral("open"));
    }
};

// The pointer is taken by value, so the suspended coroutine keeps the gate alive by itself. A gate
// that is already open lets the caller through without suspending.
QCoro::Task<void> shotWait(std::shared_ptr<ShotGate> gate) {
    while (!gate->open) {
        co_await qCoro(&gate->gate, &QObject::objectNameChanged);
    }
}

// A null gate means the answer is ready at once. Otherwise the preview, copied into the coroutine,
// is handed out after release().
QCoro::Task<Preview> shotPreview(Preview preview, std::shared_ptr<ShotGate> gate) {
    if (gate) {
        co_await shotWait(gate);
    }
    co_return preview;
}

QCoro::Task<Preview> shotFailedPreview() {
    throw std::runtime_error("the backend is unreachable");
    // The co_return makes this function a coroutine. Because of it the exception is stored in the
    // task and reaches the screen where the task is awaited; without it the throw would leave the
    // call itself.
    co_return std::nullopt;
}

QCoro::Task<Accepted> shotAccept(std::shared_ptr<ShotGate> gate) {
    if (gate) {
        co_await shotWait(gate);
    }
    co_return views::RelationshipView{};
}

// Acceptability is passed separately from the status and not derived from it, so the caller has to
// keep the two consistent. No name (nullopt) stands for an inviter whose name is not known.
views::RelationshipInvitePreviewView shotInvitation(std::optional<QString> name,
                                                    views::RelationshipKind kind,
                                                    views::RelationshipInviteStatus status,
                                                    bool canAccept) {
    views::RelationshipInvitePreviewView preview;
    preview.inviterDisplayName = std::move(name);
    preview.kind = kind;
    preview.status = status;
    preview.canAccept = canAccept;
    return preview;
}

struct Shot {
    // Becomes part of the picture's path, so two shots must not share a name or the later one
    // would take the path of the earlier.
    QString name{};
    QString initial{};
    Preview preview{};
    // Takes precedence over preview and holdPreview, because shotCalls tests it first.
    bool previewFails = false;
    // Held: the preview (loading) or the acceptance (accepting) never ends
    // before the shot.
    bool holdPreview = false;
    bool holdAccept = false;
    // Pressed before the shot: accept, or the field's submit with this text.
    bool pressAccept = false;
    QString typed{};
};

// Ten records; adding or removing one also changes the product expected at the end of the test.
// The designated initializers have to follow the order in which Shot declares its members.
std::vector<Shot> shots() {
    using Kind = views::RelationshipKind;
    using Status = views::RelationshipInviteStatus;
    const auto family =
        shotInvitation(QStringLiteral("Alex Rivera"), Kind::Family, Status::Pending, true);
    const auto friendNoName = shotInvitation(std::nullopt, Kind::Friend, Status::Pending, true);
    const auto revoked =
        shotInvitation(QStringLiteral("Sam Ortiz"), Kind::Friend, Status::Revoked, false);
    const auto used =
        shotInvitation(QStringLiteral("Dana Rivera"), Kind::Family, Status::Accepted, false);
    std::vector<Shot> all;
    all.push_back(Shot{.name = QStringLiteral("waiting")});
    all.push_back(Shot{.name = QStringLiteral("loading"),
                       .initial = QStringLiteral("tok"),
                       .preview = family,
                       .holdPreview = true});
    all.push_back(Shot{.name = QStringLiteral("preview_family"),
                       .initial = QStringLiteral("tok"),
                       .preview = family});
    all.push_back(Shot{.name = QStringLiteral("preview_friend_unnamed"),
                       .initial = QStringLiteral("tok"),
                       .preview = friendNoName});
    all.push_back(Shot{.name = QStringLiteral("preview_revoked"),
                       .initial = QStringLiteral("tok"),
                       .preview = revoked});
    all.push_back(Shot{
        .name = QStringLiteral("preview_used"), .initial = QStringLiteral("tok"), .preview = used});
    // The preview is not held here, so the accept button can appear and be pressed; the gate stops
    // just the acceptance that follows.
    all.push_back(Shot{.name = QStringLiteral("accepting"),
                       .initial = QStringLiteral("tok"),
                       .preview = family,
                       .holdAccept = true,
                       .pressAccept = true});
    all.push_back(Shot{.name = QStringLiteral("accepted"),
                       .initial = QStringLiteral("tok"),
                       .preview = family,
                       .pressAccept = true});
    all.push_back(Shot{.name = QStringLiteral("error_retry"),
                       .initial = QStringLiteral("tok"),
                       .previewFails = true});
    all.push_back(
        Shot{.name = QStringLiteral("error_input"), .typed = QStringLiteral("two words")});
    return all;
}

// The lambdas outlive this function inside the screen, so they capture copies and never the Shot
// itself. Both ignore the text they are called with: any token gets the answer the record
// describes.
RelationshipInviteCalls shotCalls(const Shot &shot, const std::shared_ptr<ShotGate> &gate) {
    RelationshipInviteCalls calls;
    const Preview preview = shot.preview;
    const bool fails = shot.previewFails;
    const std::shared_ptr<ShotGate> previewGate = shot.holdPreview ? gate : nullptr;
    calls.preview = [preview, fails, previewGate](QString) {
        return fails ? shotFailedPreview() : shotPreview(preview, previewGate);
    };
    const std::shared_ptr<ShotGate> acceptGate = shot.holdAccept ? gate : nullptr;
    calls.accept = [acceptGate](QString) { return shotAccept(acceptGate); };
    return calls;
}

TEST(RelationshipInviteScreenshots, EveryStateInBothThemesWidthsAndDirections) {
    if (!test::appTypefaceInstalled()) {
        GTEST_SKIP() << "the app's typeface is not installed";
    }
    ui::MotionSettings::shared().setReduceMotion(true);
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    ui::UiContext ui{theme, scheduler};
    int saved = 0;
    for (const test::ScreenshotVariant &variant : test::screenshotVariants()) {
        theme.setBrightness(variant.brightness);
        const QString suffix = variant.suffix();
        for (const Shot &shot : shots()) {
            // A fresh gate for each shot, since a released gate stays open and could not hold the
            // next answer.
            auto gate = std::make_shared<ShotGate>();
            QWidget page;
            test::prepareScreenshotPage(page, variant, theme, false);
            auto *column = new QVBoxLayout(&page);
            column->setContentsMargins(0, 0, 0, 0);
            auto *screen = new RelationshipInviteScreen(
                RelationshipInviteScreenDeps{.ui = ui,
                                             .initialInput = shot.initial,
                                             .close = [] {},
                                             .calls = shotCalls(shot, gate),
                                             .webHost = QStringLiteral("lirva.app")},
                &page);
            column->addWidget(screen);
            page.resize(variant.width, 900);
            page.show();
            // Lets the answer to the initial input reach the widgets. The accept button is looked
            // up right after this and has to exist by then.
            QCoreApplication::processEvents();
            if (!shot.typed.isEmpty()) {
                screen->input()->field()->setText(shot.typed);
                QTest::keyClick(screen->input()->field(), Qt::Key_Return);
            }
            if (shot.pressAccept) {
                auto *accept = screen->findChild<components::LinkActionButton *>(
                    QStringLiteral("relationship_invite_accept"));
                ASSERT_NE(accept, nullptr) << shot.name.toStdString();
                accept->accessiblePress();
            }
            // An empty result counts as a failed save and ends the whole test. The shot
            // "accepting" is stored as relationship_invite/accepting_ followed by the variant's
            // suffix.
            ASSERT_FALSE(test::settleAndShoot(page, scheduler,
                                              QStringLiteral("relationship_invite/") + shot.name +
                                                  QStringLiteral("_") + suffix)
                             .isEmpty());
            // The held coroutine resumes while the page still exists, and the turn of the loop
            // lets the work that depends on it finish before the page is destroyed at the end of
            // this iteration.
            gate->release();
            QCoreApplication::processEvents();
            ++saved;
        }
    }
    // Eight variants times ten shots make 80 pictures, so a variant or shot that drops out of the
    // lists is noticed.
    EXPECT_EQ(saved, 8 * 10);
}

} // namespace relationship_invite_screenshots_test
} // namespace lirva::app::screens::relationship_invite
