// The For-you groups as the app asks for them, over HTTP to the loopback
// fakes: their titles come in the interface language.
#include "app/base/config/app_settings.h"
#include "app/base/di/main_di_configurator.h"
#include "app/base/di/service_container.h"
#include "app/auth/sign_in/auth_store.h"
#include "app/core/main.h"
#include "app/discovery/recommendation_bloc.h"
#include "app/services/translate_service.h"
#include "tests/support/fake_services/fake_services.h"
#include "tests/support/music_channel_peer.h"
#include "tests/support/run_task.h"
#include "toolkit/binary_messenger.h"
#include "toolkit/channel_names.h"
#include "toolkit/method_channel.h"
#include "utils/logger_di.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace lirva::app::core {
namespace {

// SetUp builds the app's whole container against the loopback fakes; a test then picks a language
// and reads the titles. Everything the app looks for while starting (environment variables, joined
// messengers, the identity handler, the scheduler) has to be in place before initDependencies,
// because that call runs to its end inside SetUp.
class RecommendationWiringTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        // Environment variables belong to the process and outlive the fixture, so the old value is
        // kept for TearDown to put back.
        oldHome = qgetenv("HOME");
        qputenv("HOME", home.path().toLocal8Bit());
        QStandardPaths::setTestModeEnabled(true);
        Main::initialiseAssets();
        ASSERT_TRUE(fakes.start(0)) << fakes.errorString().toStdString();
        const QString config = home.filePath(QStringLiteral("config.json"));
        ASSERT_TRUE(fakes.writeConfiguration(config));
        // The app learns the path of the file just written from this variable. TearDown unsets it,
        // or a later test in the same process would be pointed into a deleted folder.
        qputenv(base::config::AppSettingsPersistent::kConfigFileVariable, config.toLocal8Bit());
        toolkit::BinaryMessenger::connectPeers(host, app);
        // The host's music channel: it hands the app the user token the
        // catalogue's personal requests carry.
        peer = std::make_unique<test::MusicChannelPeer>(host, scheduler);
        // The host's device identity, as the app asks for it at start.
        identity = std::make_unique<toolkit::MethodChannel>(
            host, toolkit::ChannelPrefix::channelName(toolkit::channel_suffix::kIdentity));
        // The call itself is not looked at, so each method on this channel gets the same device id
        // and a null token.
        identity->setMethodCallHandler([](const toolkit::MethodCall &,
                                          std::shared_ptr<toolkit::MethodResponder> responder) {
            responder->success(toolkit::Value{{"deviceId", "for-you-device"}, {"token", nullptr}});
        });
        // The scheduler is a member of the fixture, so the shared pointer gets a deleter that does
        // nothing; the default one would delete an object that is not on the heap.
        container.registerSingleton(
            std::shared_ptr<utils::Scheduler>(&scheduler, [](utils::Scheduler *) {}));
        configurator = test::runTask(Main::initDependencies(
            base::di::Environment::release, utils::LoggerDi::logger(QStringLiteral("main")), app,
            container));
    }

    void TearDown() override {
        // The container goes down first, while HOME, the configuration variable and the fixture's
        // other members are still there for whatever its objects do on closing.
        container.tearDown();
        qunsetenv(base::config::AppSettingsPersistent::kConfigFileVariable);
        qputenv("HOME", oldHome);
    }

    // The demo user signed in, as after the token dialog: the groups are
    // the user's own ("/me/recommendations").
    void signIn() {
        auth::sign_in::AuthModel model;
        model.userToken = QString::fromLatin1(test::FakeServices::kUserToken);
        auth::sign_in::StorefrontData storefront;
        storefront.id = QStringLiteral("us");
        model.storeFront = storefront;
        model.selectedStoreFront = model.storeFront;
        // Waiting for the save matters: the request in titles() follows at once and needs the
        // record to be stored.
        test::runTask(container.get<auth::sign_in::AuthStore>()->saveAsync(model));
    }

    // The groups' titles as the page shows them, nested ones after theirs.
    QStringList titles() {
        signIn();
        const std::vector<apple::Recommendation> groups = test::runTask(
            container.get<app::discovery::RecommendationProvider>()->getRecommendationAsync());
        QStringList shown;
        // A lambda declared with auto could not name itself in its own initialiser, hence the
        // std::function captured by reference. The walk is depth first: a group A holding B and C,
        // followed by D, gives A, B, C, D. A group without a title adds nothing, yet its nested
        // groups are still visited.
        const std::function<void(const apple::Recommendation &)> add =
            [&shown, &add](const apple::Recommendation &group) {
                if (group.attributes && group.attributes->title) {
                    // A title without a display string still takes its place as an empty entry, so
                    // the comparison with the expected list fails instead of hiding it.
                    shown << group.attributes->title->stringForDisplay.value_or(QString());
                }
                if (group.relationships && group.relationships->recommendations &&
                    group.relationships->recommendations->data) {
                    for (const apple::Recommendation &nested :
                         *group.relationships->recommendations->data) {
                        add(nested);
                    }
                }
            };
        for (const apple::Recommendation &group : groups) {
            add(group);
        }
        return shown;
    }

    // Members are destroyed from the last to the first: the container goes before the scheduler it
    // points to without owning, and the two channel objects go before the messengers they were
    // given.
    QTemporaryDir home;
    QByteArray oldHome;
    utils::VirtualScheduler scheduler;
    test::FakeServices fakes;
    toolkit::BinaryMessenger host;
    toolkit::BinaryMessenger app;
    std::unique_ptr<test::MusicChannelPeer> peer;
    std::unique_ptr<toolkit::MethodChannel> identity;
    base::di::ServiceContainer container;
    std::shared_ptr<base::di::MainDIConfiguratorX> configurator;
};

// The name becomes part of the test's name, the language is handed to changeLocale, and the titles
// are the complete list in the order shown.
struct ForYouTitlesCase {
    const char *name;
    const char *language;
    QStringList titles;
};

class RecommendationTitlesTest
    : public RecommendationWiringTest
    , public ::testing::WithParamInterface<ForYouTitlesCase> {};

TEST_P(RecommendationTitlesTest, ComeInTheInterfaceLanguage) {
    // The language changes after the start but before titles() sends its request, so the groups
    // are fetched under the new locale. Each case has a fixture of its own, with a new home
    // folder, so no language carries over from the case before.
    test::runTask(container.get<services::TranslateService>()->changeLocale(
        l10n::LocaleId(QString::fromLatin1(GetParam().language))));
    EXPECT_EQ(titles(), GetParam().titles);
}

// The name Harbor Lights stays as it is in all three lists while the words around it change.
INSTANTIATE_TEST_SUITE_P(
    Languages, RecommendationTitlesTest,
    ::testing::Values(ForYouTitlesCase{"english",
                                       "en",
                                       {"New releases for you", "Playlists you might like",
                                        "More like Harbor Lights", "Stations for you"}},
                      ForYouTitlesCase{"german",
                                       "de",
                                       {"Neuerscheinungen für dich",
                                        "Playlists, die dir gefallen könnten",
                                        "Mehr wie Harbor Lights", "Sender für dich"}},
                      ForYouTitlesCase{"arabic",
                                       "ar",
                                       {"إصدارات جديدة لك", "قوائم تشغيل قد تعجبك",
                                        "المزيد مثل Harbor Lights", "محطات لك"}}),
    [](const ::testing::TestParamInfo<ForYouTitlesCase> &info) {
        // googletest accepts only letters, digits and underscores here, and each name must be
        // unique within the suite.
        return std::string(info.param.name);
    });

} // namespace
} // namespace lirva::app::core
