// An album of the second streaming service as the app puts its page
// together, over HTTP to the loopback fakes: the album page from the page
// registry, its bloc and the import provider.
#include "app/base/config/app_settings.h"
#include "app/base/di/main_di_configurator.h"
#include "app/base/di/service_container.h"
#include "app/base/navigation/navigation_di.h"
#include "app/base/navigation/page_registry.h"
#include "app/catalogue/song_repository.h"
#include "app/components/song/list/song_list_model.h"
#include "app/core/main.h"
#include "app/screens/album/album_page.h"
#include "tests/support/fake_services/fake_services.h"
#include "tests/support/run_task.h"
#include "toolkit/binary_messenger.h"
#include "toolkit/channel_names.h"
#include "toolkit/method_channel.h"
#include "utils/logger_di.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>

#include <gtest/gtest.h>

namespace lirva::app::core {
namespace {

class ImportedAlbumWiringTest : public ::testing::Test {
protected:
    // Order matters: the home directory, the fakes and the configuration variable must be in place
    // before initDependencies builds the services that depend on them.
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        // Kept before HOME is replaced, so that TearDown can put it back for the tests that follow
        // in this process.
        oldHome = qgetenv("HOME");
        qputenv("HOME", home.path().toLocal8Bit());
        QStandardPaths::setTestModeEnabled(true);
        Main::initialiseAssets();
        ASSERT_TRUE(fakes.start(0)) << fakes.errorString().toStdString();
        const QString config = home.filePath(QStringLiteral("config.json"));
        ASSERT_TRUE(fakes.writeConfiguration(config));
        qputenv(base::config::AppSettingsPersistent::kConfigFileVariable, config.toLocal8Bit());
        // Joins the two messengers, so a call made on the app's side is answered by a handler on
        // the host's. The identity handler is set before the app starts and can ask for it.
        toolkit::BinaryMessenger::connectPeers(host, app);
        identity = std::make_unique<toolkit::MethodChannel>(
            host, toolkit::ChannelPrefix::channelName(toolkit::channel_suffix::kIdentity));
        identity->setMethodCallHandler(
            [](const toolkit::MethodCall &, std::shared_ptr<toolkit::MethodResponder> responder) {
                responder->success(
                    toolkit::Value{{"deviceId", "imported-album-device"}, {"token", nullptr}});
            });
        // The deleter does nothing because the scheduler is a member of this fixture; the
        // container shares it but must not delete it.
        container.registerSingleton(
            std::shared_ptr<utils::Scheduler>(&scheduler, [](utils::Scheduler *) {}));
        configurator = test::runTask(Main::initDependencies(
            base::di::Environment::release, utils::LoggerDi::logger(QStringLiteral("main")), app,
            container));
        // The user's services form a second scope, set up after the base ones; the album page is
        // built from the container only after both.
        test::runTask(configurator->configureUserScopeDependencies());
    }

    void TearDown() override {
        // The services go first, while the configuration variable and the temporary home they were
        // started with are still in place.
        container.tearDown();
        qunsetenv(base::config::AppSettingsPersistent::kConfigFileVariable);
        qputenv("HOME", oldHome);
    }

    QTemporaryDir home;
    QByteArray oldHome;
    // Declared before the container and so destroyed after it, since the container holds a pointer
    // to it that owns nothing.
    utils::VirtualScheduler scheduler;
    test::FakeServices fakes;
    toolkit::BinaryMessenger host;
    toolkit::BinaryMessenger app;
    std::unique_ptr<toolkit::MethodChannel> identity;
    base::di::ServiceContainer container;
    std::shared_ptr<base::di::MainDIConfiguratorX> configurator;
};

// The fakes serve "Low Sun" with three tracks known by their ISRCs: the page
// lists the three, not "No songs".
TEST_F(ImportedAlbumWiringTest, AnImportedAlbumsPageListsItsTracks) {
    // Taking the builder from the registry tests the page with the dependencies the app gives it,
    // not with ones chosen here.
    const base::navigation::PageRegistry::Builder build =
        base::navigation::NavigationDi::pages(container)->builderFor(
            base::navigation::RouteId::album);
    ASSERT_TRUE(build);
    router::RouteState state;
    // The id in the query is all the page is told; name and tracks have to come from the fakes.
    state.uri = QUrl(QStringLiteral("/album?id=sp.a-spalbum01"));
    std::unique_ptr<QWidget> widget = build(state);
    auto *page = qobject_cast<screens::album::AlbumPage *>(widget.get());
    ASSERT_NE(page, nullptr);
    page->resize(900, 700);
    page->show();
    auto *noTracks = page->findChild<QLabel *>(QStringLiteral("album_no_tracks"));
    // Waits for either outcome, rows or the visible "no tracks" label, so a wrong result fails at
    // the checks below instead of running into the wait's limit. Virtual time moves on meanwhile,
    // which lets delayed work run.
    ASSERT_TRUE(test::pumpAdvancingUntil(
        [page, noTracks]() {
            return page->rowCount() > 0 || (noTracks != nullptr && noTracks->isVisible());
        },
        scheduler));
    EXPECT_EQ(page->name(), QStringLiteral("Low Sun"));
    EXPECT_EQ(page->rowCount(), 3);
    EXPECT_FALSE(noTracks != nullptr && noTracks->isVisible());
    const QAbstractItemModel *model = page->trackList()->model();
    // Asserted before single rows are read: an index outside the model would give only empty
    // strings.
    ASSERT_EQ(model->rowCount(), 3);
    const auto row = [model](int index, int role) {
        return model->index(index, 0).data(role).toString();
    };
    EXPECT_EQ(row(0, components::song::SongListModel::TitleRole), QStringLiteral("Morning Low"));
    EXPECT_EQ(row(2, components::song::SongListModel::TitleRole), QStringLiteral("Last Light Low"));
    // Found in the catalogue by its ISRC, the first row becomes the
    // catalogue's song in place.
    EXPECT_TRUE(test::pumpAdvancingUntil(
        [&row]() {
            return row(0, components::song::SongListModel::SongIdRole) ==
                   QStringLiteral("700000001");
        },
        scheduler));
    // The lookup's cache writes end before the caches close.
    const std::shared_ptr<catalogue::SongRepository> repository =
        container.get<catalogue::SongRepository>();
    // The count of pending writes must reach 0 here, because TearDown takes the container down
    // without waiting for them.
    EXPECT_TRUE(test::pumpAdvancingUntil(
        [&repository]() { return repository->pendingWrites() == 0; }, scheduler));
}

} // namespace
} // namespace lirva::app::core
