/*
 * Runs the app's link actions for songs and share links, and checks what they play, which page
 * they open and what they log. A bed builds a service container with the real navigation and, when
 * asked, current play, then hands the actions a song lookup that answers without a network. The
 * tests read the results from three places: the bloc events caught by an observer, the page names
 * of the router and the messages of the link logger. Missing services must end in a log message
 * and not in an exception.
 */
#include "app/apple/song/song.h"
#include "app/auth/common/auth_store_reader.h"
#include "app/base/di/service_container.h"
#include "app/base/navigation/navigation_di.h"
#include "app/catalogue/song_provider.h"
#include "app/core/app_deep_link_handlers.h"
#include "app/playback/current_play_di.h"
#include "bloc/bloc_observer.h"
#include "cache/drift_manager.h"
#include "cache/feature_databases.h"
#include "tests/support/run_task.h"
#include "tests/utils/log_capture.h"
#include "utils/logger_di.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace lirva::app::core {
namespace {

// Records the events the blocs are given.
class AppDeepLinkEvents final : public bloc::BlocObserver {
public:
    void onEvent(const QString &blocName, const QString &event) override {
        // Stored as "blocName: event", the form the tests match by prefix, for example
        // "CurrentPlayBloc: PlaySongsCurrentPlayEvent ...".
        events << blocName + QStringLiteral(": ") + event;
    }
    void onTransition(const QString &, const QString &) override {}
    void onError(const QString &, const std::exception_ptr &, const QString &) override {}
    QStringList events;
};

// The app's link actions over the real router and current play; the song
// lookup gives one song for any ISRC.
struct AppDeepLinkBed {
    // The observer is installed first, so that it is in place before any bloc is made. With
    // current play, the base services must be ready before the "screenUser" scope is pushed,
    // because the user-level registrations go into that newer scope. Without it only the
    // navigation is registered, which is the state the refusal tests need.
    explicit AppDeepLinkBed(bool withCurrentPlay = true) {
        bloc::BlocObserver::install(observer);
        base::navigation::NavigationDi().registerScreenBaseScope(container);
        if (withCurrentPlay) {
            playback::CurrentPlayDi di(folder.path());
            di.registerServiceBaseScope(container, base::di::Environment::test);
            test::runTask(container.allReady());
            container.pushNewScope(QStringLiteral("screenUser"));
            di.registerScreenUserScope(container, base::di::Environment::test);
        }
        handlers = std::make_unique<AppDeepLinkHandlers>(
            container, scheduler, utils::LoggerDi::logger(QStringLiteral("serviceDeepLink")),
            [this](QString isrc,
                   QString storefront) -> QCoro::Task<std::vector<std::shared_ptr<apple::Song>>> {
                // Kept as "isrc storefront", which shows that both arguments arrive unchanged. The
                // parameters are taken by value, so the coroutine's frame owns them while it runs.
                asked << isrc + QLatin1Char(' ') + storefront;
                co_return std::vector<std::shared_ptr<apple::Song>>{apple::Song::fromNowPlaying(
                    QStringLiteral("1440"), QStringLiteral("Midnight Tango"),
                    QStringLiteral("The Quiet Hours"), std::nullopt, isrc)};
            });
    }
    ~AppDeepLinkBed() {
        // The link actions were built on the container and go first. The current-play database is
        // then closed while the container can still give its manager; the check skips this for
        // beds made without current play. Last, the process-wide observer is taken out, so that
        // the next test does not report into this bed.
        handlers.reset();
        if (container.isRegistered<cache::CurrentPlayDriftManager>()) {
            test::runTask(playback::CurrentPlayDi::cacheManager(container)->close());
        }
        bloc::BlocObserver::install(nullptr);
    }

    QStringList pages() const {
        QStringList names;
        const auto home = base::navigation::NavigationDi::homeI(container);
        // A router without pages gives an empty list, which the tests read as "nothing was
        // opened".
        for (const auto &page : home->pages().value_or(std::vector<router::RoutePage>{})) {
            names << page.name;
        }
        return names;
    }
    QStringList warnings() const {
        QStringList messages;
        // Filters by logger name only, not by level, so any other message from this logger would
        // also make the exact comparisons fail.
        for (const auto &entry : logs.entriesOf(QStringLiteral("serviceDeepLink"))) {
            messages << entry.record.message;
        }
        return messages;
    }

    test::LogCapture logs;
    std::shared_ptr<AppDeepLinkEvents> observer = std::make_shared<AppDeepLinkEvents>();
    // Declared before the container, so it is destroyed after it: the database files live in this
    // folder.
    QTemporaryDir folder;
    utils::VirtualScheduler scheduler;
    base::di::ServiceContainer container;
    QStringList asked;
    std::unique_ptr<AppDeepLinkHandlers> handlers;
};

TEST(AppDeepLinkHandlersTest, ASongLinkPlaysTheSongsOfItsIsrcAndOpensNowPlaying) {
    AppDeepLinkBed bed;
    test::runTask(
        bed.handlers->playSongByIsrcAsync(QStringLiteral("USRC17607839"), QStringLiteral("us")));
    EXPECT_EQ(bed.asked, QStringList{QStringLiteral("USRC17607839 us")});
    ASSERT_FALSE(bed.observer->events.isEmpty());
    EXPECT_TRUE(bed.observer->events.first().startsWith(
        QStringLiteral("CurrentPlayBloc: PlaySongsCurrentPlayEvent {songs.length: 1")))
        << bed.observer->events.first().toStdString();
    EXPECT_TRUE(bed.observer->events.first().contains(QStringLiteral("Midnight Tango")));
    // The now-playing page comes up on the next turn, once the queue is in.
    EXPECT_TRUE(bed.pages().isEmpty());
    // Advancing by zero runs what is due now without moving the clock. The page list is still
    // empty before this step, so the order of queue first, page second is checked too.
    bed.scheduler.advance(0);
    EXPECT_EQ(bed.pages(), QStringList{QStringLiteral("CurrentPlayPage")});
    EXPECT_TRUE(bed.warnings().isEmpty()) << bed.warnings().join(u'|').toStdString();
}

TEST(AppDeepLinkHandlersTest, WithoutCurrentPlayASongLinkSaysSoOnceAndThrowsNothing) {
    AppDeepLinkBed bed(false);
    // Three links but one expected message: the warning is given once for this set of handlers,
    // not once per link.
    for (int i = 0; i < 3; ++i) {
        EXPECT_NO_THROW(test::runTask(bed.handlers->playSongByIsrcAsync(
            QStringLiteral("USRC17607839"), QStringLiteral("us"))));
    }
    EXPECT_EQ(bed.warnings(),
              QStringList{QStringLiteral("Song links cannot play yet: the song lookup or current "
                                         "play is not registered.")});
    EXPECT_TRUE(bed.pages().isEmpty());
}

TEST(AppDeepLinkHandlersTest, ASongLookupMissingAServiceIsLoggedOnceNotThrown) {
    AppDeepLinkBed bed;
    // As in the app before sign-in: the song provider needs the account's
    // state, which nobody registered.
    base::di::ServiceContainer *c = &bed.container;
    // The factory runs only when the provider is first asked for, so the failure appears inside
    // the link action and not here. The lookup of the service that nobody registered is what
    // fails; the null return below it only completes the function.
    bed.container.registerLazySingleton<catalogue::SongProvider>(
        [c]() -> std::shared_ptr<catalogue::SongProvider> {
            (void)c->get<auth::AuthStoreReader>();
            return nullptr;
        });
    // Made without a lookup argument, unlike the bed's own handlers, so the songs come from the
    // provider in the container. The logger has the same name, so bed.warnings() sees its
    // messages.
    AppDeepLinkHandlers handlers(bed.container, bed.scheduler,
                                 utils::LoggerDi::logger(QStringLiteral("serviceDeepLink")));
    for (int i = 0; i < 2; ++i) {
        EXPECT_NO_THROW(test::runTask(
            handlers.playSongByIsrcAsync(QStringLiteral("USRC17607839"), QStringLiteral("us"))));
    }
    const QStringList warnings = bed.warnings();
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.first().startsWith(
        QStringLiteral("Song links cannot play yet: the song lookup is missing a service")))
        << warnings.first().toStdString();
    EXPECT_TRUE(bed.observer->events.isEmpty());
}

TEST(AppDeepLinkHandlersTest, WithoutSharedListeningAShareLinkSaysSoOnceAndJoinsNothing) {
    AppDeepLinkBed bed(false);
    test::runTask(bed.handlers->openShareLinkAsync(QStringLiteral("AbC")));
    test::runTask(bed.handlers->openShareLinkAsync(QStringLiteral("XyZ")));
    EXPECT_EQ(bed.warnings(),
              QStringList{QStringLiteral("Share links cannot open: shared listening is not "
                                         "registered (signed out?).")});
    EXPECT_TRUE(bed.pages().isEmpty());
}

TEST(AppDeepLinkHandlersTest, AShareLinkIdThatIsNoShortIdIsRefusedEachTime) {
    AppDeepLinkBed bed(false);
    // Empty, the two dot names and an id with a slash are refused. Shared listening is not
    // registered here either, yet its message does not appear, so the id is checked first. Four
    // ids give four messages: this warning is repeated.
    for (const QString &id :
         {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("a/b")}) {
        test::runTask(bed.handlers->openShareLinkAsync(id));
    }
    EXPECT_EQ(
        bed.warnings(),
        QStringList(4, QStringLiteral("Share link not opened: its id is not a share link id.")));
    EXPECT_TRUE(bed.pages().isEmpty());
}

} // namespace
} // namespace lirva::app::core
