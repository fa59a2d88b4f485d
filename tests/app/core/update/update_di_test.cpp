// Updates in the container: the app follows the host's updater over
// "/update", opens the update screen when a version is found, and the
// screen shows the download and the verified package.
#include "app/base/di/service_container.h"
#include "app/base/navigation/navigation_di.h"
#include "app/base/navigation/navlv_router_delegate.h"
#include "app/core/update/update_di.h"
#include "app/screens/update/update_page.h"
#include "tests/support/run_task.h"
#include "tests/utils/log_capture.h"
#include "toolkit/binary_messenger.h"
#include "toolkit/channel_names.h"
#include "toolkit/method_channel.h"

#include <gtest/gtest.h>

namespace lirva::app::core::update {
namespace {

using services::update::UpdateProgress;
using services::update::UpdaterService;
using services::update::UpdateStatus;

// Builds the map the host sends, both as its answer to "state" and as the argument of "status".
// The version is fixed, so two "available" messages from one test always mean the same version.
toolkit::Value hostState(const char *status, qint64 received = 0, qint64 total = 0,
                         const char *message = "") {
    toolkit::Value map = toolkit::Value::object();
    map["active"] = true;
    map["status"] = status;
    map["version"] = "1.5.0";
    map["received"] = received;
    map["total"] = total;
    map["message"] = message;
    return map;
}

// Plays the host in the same process: hostEnd and app are two joined messengers, host answers on
// one of them and the app's updater talks over the other. The container is filled by the app's own
// registration code.
struct UpdateDiBed {
    UpdateDiBed() {
        // The peers are joined and the handler is set before UpdateDi registers, because attaching
        // makes the app ask for "state" and the host must be there to answer.
        toolkit::BinaryMessenger::connectPeers(hostEnd, *app);
        host.setMethodCallHandler([this](const toolkit::MethodCall &call,
                                         std::shared_ptr<toolkit::MethodResponder> responder) {
            calls << call.method;
            if (call.method == QStringLiteral("state")) {
                responder->respond(state);
            } else {
                // False is answered in one case, "install" while installOpens is false; other
                // methods get true.
                responder->respond(
                    toolkit::Value(call.method != QStringLiteral("install") || installOpens));
            }
        });
        base::navigation::NavigationDi().registerScreenBaseScope(container);
        // The container gets the end that is joined to hostEnd, so what UpdateDi sends arrives at
        // the handler above.
        container.registerSingleton<toolkit::BinaryMessenger>(app);
        UpdateDi().registerScreenBaseScope(container);
        // Navigation has to be registered before homeI() can find the router. Starting from the
        // home page gives the tests a known stack to compare with.
        base::navigation::NavigationDi::homeI(container)->replace(QUrl(QStringLiteral("home")));
    }
    // The updater is a singleton that outlives the bed; without the detach it would stay attached
    // to this bed's channel when the next test starts.
    ~UpdateDiBed() { UpdaterService::instance().detach(); }

    // Settles before it returns, so a test can check the result on the next line.
    void send(const toolkit::Value &status) {
        host.invokeMethod(QStringLiteral("status"), status);
        settle();
    }
    // A few turns of the loop: messages cross the channel on later turns.
    static void settle() {
        int turns = 0;
        // The condition counts its own calls and becomes true on the sixth.
        test::pumpUntil([&turns]() { return ++turns > 5; });
    }
    // Names run from the bottom of the stack to the top, so the page opened last is at the end.
    [[nodiscard]] QStringList pages() const {
        QStringList names;
        for (const auto &page : base::navigation::NavigationDi::homeI(container)->pages().value()) {
            names << page.name;
        }
        return names;
    }

    // Initialisers run in this order, and host takes hostEnd, so hostEnd must stay above it.
    test::LogCapture logs;
    toolkit::BinaryMessenger hostEnd;
    std::shared_ptr<toolkit::BinaryMessenger> app = std::make_shared<toolkit::BinaryMessenger>();
    toolkit::MethodChannel host{
        hostEnd, toolkit::ChannelPrefix::channelName(toolkit::channel_suffix::kUpdate)};
    toolkit::Value state = hostState("checking");
    bool installOpens = true;
    QStringList calls;
    base::di::ServiceContainer container;
};

TEST(UpdateDiTest, AFoundVersionOpensTheUpdateScreenWhichFollowsItToTheVerifiedPackage) {
    UpdateDiBed bed;
    // On attaching, the app asks where the host is.
    ASSERT_TRUE(test::pumpUntil([&bed]() {
        return UpdaterService::instance().progress().status == UpdateStatus::checking;
    }));
    EXPECT_TRUE(bed.calls.contains(QStringLiteral("state")));
    EXPECT_TRUE(UpdaterService::instance().isActive());
    EXPECT_EQ(bed.pages(), QStringList{QStringLiteral("HomePage")});

    bed.send(hostState("available", 0, 4800));
    EXPECT_EQ(bed.pages(), (QStringList{QStringLiteral("HomePage"), QStringLiteral("UpdatePage")}));
    // The router holds a description of the page, and build() makes the widget. The test owns that
    // widget and keeps it through the later messages, which shows that an existing screen follows
    // the updater.
    const std::unique_ptr<QWidget> built =
        base::navigation::NavigationDi::homeI(bed.container)->pages()->back().build();
    // The cast gives null if the top page is of another type, and the assertion then stops before
    // page is used.
    auto *page = dynamic_cast<screens::update::UpdatePage *>(built.get());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->screen()->message(), QStringLiteral("Please update to continue"));
    EXPECT_EQ(page->screen()->statusText(), QStringLiteral("Downloading update..."));

    bed.send(hostState("downloading", 2400, 4800));
    EXPECT_DOUBLE_EQ(UpdaterService::instance().progress().fraction(), 0.5);
    bed.send(hostState("ready", 4800, 4800));
    EXPECT_EQ(page->screen()->statusText(), QStringLiteral("Update downloaded"));
    // The same version found again does not open a second screen.
    bed.send(hostState("available", 0, 4800));
    EXPECT_EQ(bed.pages().size(), 2);
}

TEST(UpdateDiTest, InstallAsksTheHostAndAFailureIsReported) {
    UpdateDiBed bed;
    int failures = 0;
    // Declared after failures and so destroyed before it; this ends the connection to the
    // singleton before the counter it writes to is gone.
    QObject context;
    QObject::connect(&UpdaterService::instance(), &UpdaterService::installFailed, &context,
                     [&failures] { ++failures; });
    ASSERT_TRUE(test::pumpUntil([&bed]() {
        return UpdaterService::instance().progress().status == UpdateStatus::checking;
    }));
    bed.send(hostState("ready", 4800, 4800));
    UpdaterService::instance().install();
    UpdateDiBed::settle();
    EXPECT_TRUE(bed.calls.contains(QStringLiteral("install")));
    EXPECT_EQ(failures, 0);
    // From here the host answers "install" with false, which the service has to turn into one
    // installFailed signal.
    bed.installOpens = false;
    UpdaterService::instance().install();
    UpdateDiBed::settle();
    EXPECT_EQ(failures, 1);
}

TEST(UpdateDiTest, ScreenStateFollowsTheHostOnlyWhenItUpdatesItself) {
    // No bed is needed, as screenState() works from the progress it is handed. active has not been
    // set yet, so a running download still gives the phase none.
    UpdateProgress progress;
    progress.status = UpdateStatus::downloading;
    progress.received = 1;
    progress.total = 4;
    EXPECT_EQ(UpdateDi::screenState(progress).phase,
              screens::update::UpdateScreenState::Phase::none);
    progress.active = true;
    EXPECT_EQ(UpdateDi::screenState(progress).phase,
              screens::update::UpdateScreenState::Phase::downloading);
    // 1 of 4 received gives 0.25.
    EXPECT_DOUBLE_EQ(UpdateDi::screenState(progress).fraction, 0.25);
    progress.status = UpdateStatus::readyToInstall;
    EXPECT_EQ(UpdateDi::screenState(progress).phase,
              screens::update::UpdateScreenState::Phase::verified);
}

TEST(UpdateDiTest, AnUnreadableStatusChangesNothing) {
    UpdateDiBed bed;
    ASSERT_TRUE(test::pumpUntil([&bed]() {
        return UpdaterService::instance().progress().status == UpdateStatus::checking;
    }));
    // Two kinds of bad message: a map with an unknown status word, then a known word sent as a
    // bare string instead of a map. Neither may move the status away from checking.
    toolkit::Value odd = hostState("exploded", 10, 5);
    bed.host.invokeMethod(QStringLiteral("status"), odd);
    bed.host.invokeMethod(QStringLiteral("status"), toolkit::Value("ready"));
    UpdateDiBed::settle();
    EXPECT_EQ(UpdaterService::instance().progress().status, UpdateStatus::checking);
    // A received count past the total is read as the total.
    bed.send(hostState("downloading", 9000, 4800));
    EXPECT_EQ(UpdaterService::instance().progress().received, 4800);
}

} // namespace
} // namespace lirva::app::core::update
