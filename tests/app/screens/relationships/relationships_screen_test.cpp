// The relationships screen against the fake relationships backend over
// loopback: what it shows once loaded, and where its controls lead (the
// session port, the invitation screen, the invitation dialogs, the backend).
#include "api/models/relationship_dto.h"
#include "api/models/relationship_invite_dto.h"
#include "api/models/relationship_invite_preview_dto.h"
#include "api/models/relationship_kind.h"
#include "api/rest/api_client.h"
#include "app/screens/relationships/relationship_cards.h"
#include "app/screens/relationships/relationships_screen.h"
#include "app/ui/motion_settings.h"
#include "app/ui/theme/custom_theme.h"
#include "tests/support/fake_services/fake_relationships.h"
#include "tests/support/fake_services/fake_services.h"
#include "tests/support/run_task.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QLocale>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

namespace lirva::app::screens::relationships {
namespace relationships_screen_test {

using app::share_link::relationships::GeneratedRelationshipsGateway;
using test::FakeRelationships;

const QString kFamily = QString::fromLatin1(FakeRelationships::kFamilyRelationshipId);
// Has to match a device the fake backend serves, because the tests build widget names from it,
// such as family_connect_fake-family-device-1.
const QString kDevice = QStringLiteral("fake-family-device-1");

// A failed ASSERT leaves just this helper, not the test that called it. The test is marked as
// failed and goes on, without the click having been sent.
void press(QWidget *control) {
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(control->isEnabled());
    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, control->rect().center());
    // Views a press replaced show on the next turn of the loop.
    QCoreApplication::processEvents();
}

// Each test gets its own fake server, window and log. The callbacks handed to the screen append a
// line to the log in the order they are called, so comparing the whole list also shows that
// nothing else was called.
class RelationshipsScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::MotionSettings::shared().setReduceMotion(true);
        ASSERT_TRUE(fakes.start(0)) << fakes.errorString().toStdString();
        token = QString::fromLatin1(fakes.signInToken(QStringLiteral("relationships-screen")));
        // Child widgets inherit the window's locale, so it is fixed before a screen is added,
        // whatever the machine's own setting.
        window.setLocale(QLocale(QStringLiteral("en_US")));
        window.resize(1024, 1400);
        new QVBoxLayout(&window);
    }

    // Shows a screen on the given section and returns once its model has stopped loading, so tests
    // can look for widgets straight away. The window owns the returned screen. The wait uses
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    RelationshipsScreen *open(RelationshipsSection section) {
        RelationshipsScreenDeps deps;
        deps.section = section;
        deps.relationships = sharedBloc;
        // The client is built when the screen asks for it, with the token and the server address
        // read at that moment.
        deps.makeGateway = [this]() {
            return GeneratedRelationshipsGateway(
                api::rest::ApiClient::create(api::rest::HttpBearerAuth(token),
                                             QStringLiteral("http://") + fakes.backendAuthority()));
        };
        RelationshipsSessionPort port;
        // Reports that no family session is running. The removal test relies on this when it
        // expects no "close" in the log.
        port.activeFamilyRelationshipId = []() { return std::optional<QString>(); };
        port.closeSession = [this]() { log << QStringLiteral("close"); };
        port.selectFamilyDevice = [this](const QString &relationshipId, const QString &deviceId,
                                         std::function<void(std::exception_ptr)> onDone) {
            log << QStringLiteral("select ") + relationshipId + QLatin1Char(' ') + deviceId;
            // The callback is kept instead of called, so a test can look at the screen while the
            // selection is still pending and then finish it itself. A second selection would
            // replace the first callback.
            pendingDone = std::move(onDone);
        };
        deps.session = port;
        deps.openNowPlaying = [this]() { log << QStringLiteral("now playing"); };
        deps.openInviteEntry = [this]() { log << QStringLiteral("enter code"); };
        deps.linkActions.onCopy = [this](const QString &url) {
            log << QStringLiteral("copy ") + url;
        };
        deps.linkActions.onShare = [this](const QString &url) {
            log << QStringLiteral("share ") + url;
        };
        auto *screen = new RelationshipsScreen(ui, std::move(deps), &window);
        window.layout()->addWidget(screen);
        window.show();
        EXPECT_TRUE(test::pumpUntil([screen]() { return !screen->model().loading(); }));
        // The model stops loading before the widgets have necessarily followed; one more turn of
        // the loop lets them catch up.
        QCoreApplication::processEvents();
        return screen;
    }

    // Several widgets can carry the same name while one view replaces another, so hidden ones are
    // skipped and the first one visible within the window is taken. Returns null when there is
    // none, which tests also use to check that something is gone.
    template <typename T = QWidget>
    T *find(const QString &key) {
        const auto all = window.findChildren<T *>(key);
        for (T *widget : all) {
            if (widget->isVisibleTo(&window)) {
                return widget;
            }
        }
        return nullptr;
    }

    test::FakeServices fakes;
    QString token;
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    // Declared before the window, so that the screens are deleted with the window while the theme
    // and the scheduler still exist.
    ui::UiContext ui{theme, scheduler};
    QWidget window;
    QStringList log;
    std::function<void(std::exception_ptr)> pendingDone;
    // The user's relationships the screens opened next read; none: each its own.
    std::shared_ptr<app::share_link::relationships::RelationshipsBloc> sharedBloc;
};

TEST_F(RelationshipsScreenTest, DevicesAnotherPageRefreshedShowAsTheyLand) {
    // Has to be set before open(), which passes it to the screen. The test keeps its own handle
    // and can then act as the other page.
    sharedBloc = std::make_shared<app::share_link::relationships::RelationshipsBloc>();
    open(RelationshipsSection::family);
    ASSERT_NE(find(QStringLiteral("family_device_fake-family-device-2")), nullptr);
    app::share_link::FamilyDeviceView kitchen{.deviceId = QStringLiteral("kitchen"),
                                              .name = QStringLiteral("Kitchen"),
                                              .platform = std::nullopt,
                                              .available = true,
                                              .nowPlaying = std::nullopt};
    // What the share-links page's family quick access found meanwhile.
    sharedBloc->devicesRefreshed({{kFamily, {kitchen}}});
    QCoreApplication::processEvents();
    EXPECT_NE(find(QStringLiteral("family_device_kitchen")), nullptr);
    // The refreshed list replaces the devices of that relationship and is not merged with them:
    // the kitchen is the one device left.
    EXPECT_EQ(find(QStringLiteral("family_device_fake-family-device-2")), nullptr);
}

TEST_F(RelationshipsScreenTest, ControllingAFamilyDeviceGoesThroughTheSessionToNowPlaying) {
    open(RelationshipsSection::family);
    ASSERT_NE(find(QStringLiteral("family_card_") + kFamily), nullptr);
    ASSERT_NE(find(QStringLiteral("family_device_fake-family-device-2")), nullptr);
    // The second device is offline: its button cannot be pressed.
    EXPECT_FALSE(find(QStringLiteral("family_connect_fake-family-device-2"))->isEnabled());
    press(find(QStringLiteral("family_connect_") + kDevice));
    // The whole log is compared: the press has asked the session for the device, and the
    // now-playing page has not been opened yet.
    EXPECT_EQ(log, QStringList{QStringLiteral("select ") + kFamily + QLatin1Char(' ') + kDevice});
    QCoreApplication::processEvents();
    EXPECT_FALSE(find(QStringLiteral("family_connect_") + kDevice)->isEnabled());
    ASSERT_TRUE(pendingDone);
    // The member is emptied before the callback runs, so a selection started from inside it could
    // store a new one. The null exception pointer reports success.
    std::exchange(pendingDone, {})(nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(log.last(), QStringLiteral("now playing"));
    EXPECT_TRUE(find(QStringLiteral("family_connect_") + kDevice)->isEnabled());
}

TEST_F(RelationshipsScreenTest, EnterCodeOpensTheInvitationScreen) {
    open(RelationshipsSection::friends);
    press(find(QStringLiteral("relationships_enter_invite")));
    EXPECT_EQ(log, QStringList{QStringLiteral("enter code")});
}

TEST_F(RelationshipsScreenTest, AnInvitationIsCreatedCopiedAndThenListed) {
    RelationshipsScreen *screen = open(RelationshipsSection::requests);
    ASSERT_NE(find(QStringLiteral("relationships_requests_empty")), nullptr);
    press(find(QStringLiteral("relationships_add")));
    QCoreApplication::processEvents();
    ASSERT_NE(find(QStringLiteral("relationship_invite_composer")), nullptr);
    press(find(QStringLiteral("relationship_create_invite")));
    // Creating the invitation is a real request to the fake server, so the result view comes some
    // turns of the loop later.
    ASSERT_TRUE(test::pumpUntil(
        [this]() { return find(QStringLiteral("relationship_invite_ready")) != nullptr; }));
    const QString url = find<QLabel>(QStringLiteral("relationship_invite_url"))->text();
    EXPECT_TRUE(url.startsWith(QStringLiteral("https://lirva.app/invite/"))) << url.toStdString();
    // Friend, as preselected on the invitations section.
    EXPECT_EQ(fakes.relationships()
                  .requests()
                  .filter(QStringLiteral("POST /api/relationship-invites"))
                  .size(),
              1);
    press(find(QStringLiteral("relationship_invite_copy")));
    EXPECT_EQ(log, QStringList{QStringLiteral("copy ") + url});
    press(find(QStringLiteral("relationship_invite_done")));
    // Both conditions are needed: the model is also not loading before the reload starts, and the
    // count alone could be met while the reload is still running.
    ASSERT_TRUE(test::pumpUntil([screen]() {
        return screen->model().invites().size() == 1 && !screen->model().loading();
    }));
    QCoreApplication::processEvents();
    EXPECT_EQ(screen->model().invites()[0].kind, app::share_link::RelationshipKind::Friend);
    // Without an id the name looked up next would be the bare prefix relationship_revoke_,
    // matching no button that carries an id.
    const QString id = screen->model().invites()[0].id.value_or(QString());
    ASSERT_NE(find(QStringLiteral("relationship_revoke_") + id), nullptr);
    EXPECT_EQ(find(QStringLiteral("relationship_invite_ready")), nullptr);
}

TEST_F(RelationshipsScreenTest, RemovingTheFamilyMemberEmptiesTheFamilySection) {
    RelationshipsScreen *screen = open(RelationshipsSection::family);
    auto *card = find<FamilyCard>(QStringLiteral("family_card_") + kFamily);
    ASSERT_NE(card, nullptr);
    card->chooseMenuEntry(QStringLiteral("remove"));
    // An empty busy list also describes the time before a removal, so the count is checked with
    // it. One relationship remains although the family section ends up empty: the model holds the
    // other kinds too.
    ASSERT_TRUE(test::pumpUntil([screen]() {
        return screen->model().busyIds().isEmpty() && screen->model().relationships().size() == 1;
    }));
    QCoreApplication::processEvents();
    EXPECT_NE(find(QStringLiteral("relationships_family_empty")), nullptr);
    // No session was running on that device: nothing closed.
    EXPECT_FALSE(log.contains(QStringLiteral("close")));
}

TEST_F(RelationshipsScreenTest, AFailedLoadShowsItsSentenceUnderTheList) {
    // Queued before open(), because opening the screen starts the load. The other requests of the
    // load keep their normal answers, and the load still has to end, or the wait in open() would
    // fail.
    fakes.relationships().answerNext(QStringLiteral("GET /api/relationship-invites"), 409, "");
    open(RelationshipsSection::requests);
    auto *notice = find(QStringLiteral("relationships_error"));
    ASSERT_NE(notice, nullptr);
    QStringList texts;
    // Gathers the texts of the labels inside the notice, so the check does not depend on which of
    // them carries the sentence.
    for (const QLabel *label : notice->findChildren<QLabel *>()) {
        texts << label->text();
    }
    EXPECT_TRUE(
        texts.contains(QStringLiteral("The data has changed. Refresh the list and try again.")));
}

} // namespace relationships_screen_test
} // namespace lirva::app::screens::relationships
