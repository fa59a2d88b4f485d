/*
 * Saves reference pictures of the create, rename and playback history sheets. SetUp() gives the
 * backend a scripted session with three songs, and the single test then walks through brightness,
 * width and direction, building a fresh page for each combination. On that page it opens a sheet,
 * lets it settle, saves a picture and closes it before the next one opens. For the history sheet
 * the backend's next answer is arranged before opening, which is how its loading, error and empty
 * states are reached.
 */
#include "app/components/sheet/bottom_sheet.h"
#include "app/screens/share_link/share_link_name_sheets.h"
#include "app/screens/share_link/share_playback_history_sheet.h"
#include "app/ui/motion_settings.h"
#include "app/ui/theme/custom_theme.h"
#include "tests/app/playback/current_play_host_fixture.h"
#include "tests/app/share_link/share_link_bloc_rig.h"
#include "tests/support/fake_services/fake_http_host.h"
#include "tests/support/fake_services/fake_shared_host_control.h"
#include "tests/support/screenshot.h"

#include <QtCore/QLocale>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

namespace lirva::app::screens::share_link {
// Named, not anonymous: the test files of this folder build as one unit.
namespace sheets_screenshots_test {

using Json = nlohmann::ordered_json;

class ShareLinkSheetsScreenshotsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::MotionSettings::shared().setReduceMotion(false);
        ASSERT_TRUE(rig.started);
        // The author's host plays three songs of the fixture catalogue, the
        // second now: liked, disliked and unrated, the last without ISRC.
        Json queue = Json::array();
        const struct {
            const char *id;
            // No value means unrated, which is not the same as 0: the key is then left out of the
            // queue item.
            std::optional<int> rating;
            bool isrc;
        } played[] = {{"700000001", 1, true}, {"700000002", -1, true}, {"700000003", {}, false}};
        for (const auto &song : played) {
            const std::optional<Json> found = rig.fakes.catalogSong(QString::fromLatin1(song.id));
            // Ends SetUp() if the catalogue lacks the song; `*found` just below needs a value.
            ASSERT_TRUE(found.has_value());
            Json item = test::FakeSharedHostControl::queueItem(*found);
            if (song.rating) {
                item["authorRating"] = *song.rating;
            }
            if (!song.isrc) {
                // The code stands in two places of the item, and both have to go for the song to
                // count as one without it.
                item.erase("isrc");
                item["metadata"]["attributes"].erase("isrc");
            }
            queue.push_back(item);
        }
        // The last argument is the zero-based position of the playing song: 1 is the second of the
        // three.
        rig.backend().hostScriptedSession(QStringLiteral("fri9x2"), QStringLiteral("Friday mix"),
                                          QStringLiteral("author-1"), queue, 1);
    }

    // Ten short steps rather than one long one, so that work started by an answer in one step can
    // go on in the next. The number of steps is fixed, so a request that is held back does not
    // keep this from returning.
    void settle() {
        for (int i = 0; i < 10; ++i) {
            rig.run(100);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    SharePlaybackHistoryDeps deps() {
        SharePlaybackHistoryDeps made;
        // The closure captures its own copy of `sharedApi`, so it does not refer back to this
        // function's locals after deps() has returned.
        made.publicShare = [api = rig.sharedApi](QString shortId) {
            return api->getPublicShare(std::move(shortId));
        };
        // Finds no songs for whatever codes it is given, so the history sheet gets nothing from
        // this lookup.
        made.songsByIsrc = [](QStringList) -> QCoro::Task<std::vector<apple::SongPtr>> {
            co_return std::vector<apple::SongPtr>{};
        };
        return made;
    }

    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    ui::UiContext ui{theme, scheduler};
    playback::host_fixture::CurrentPlayHostEnd host{scheduler};
    app::share_link::rig::ShareLinkBlocRig rig{scheduler, host.appEnd};
};

TEST_F(ShareLinkSheetsScreenshotsTest, Screenshots) {
    // Text drawn in a substitute typeface would make the pictures differ from machine to machine.
    if (!test::appTypefaceInstalled()) {
        GTEST_SKIP() << "the app's typeface is not installed";
    }
    int saved = 0;
    for (const auto brightness : {ui::theme::Brightness::light, ui::theme::Brightness::dark}) {
        theme.setBrightness(brightness);
        for (const int width : {599, 1024}) {
            // The direction also picks the language: right-to-left pages are in Russian,
            // left-to-right ones in English. Both languages and both directions are covered
            // without another loop.
            for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
                const QString suffix =
                    QStringLiteral("%1_%2_%3")
                        .arg(brightness == ui::theme::Brightness::dark ? QStringLiteral("dark")
                                                                       : QStringLiteral("light"))
                        .arg(width)
                        .arg(direction == Qt::RightToLeft ? QStringLiteral("rtl")
                                                          : QStringLiteral("ltr"));
                QWidget page;
                page.setLayoutDirection(direction);
                page.setLocale(QLocale(direction == Qt::RightToLeft ? QStringLiteral("ru_RU")
                                                                    : QStringLiteral("en_US")));
                page.setAutoFillBackground(true);
                QPalette palette = page.palette();
                palette.setColor(QPalette::Window, theme.theme().scaffoldBackground);
                page.setPalette(palette);
                page.resize(width, 800);
                auto *column = new QVBoxLayout(&page);
                auto *anchor = new QWidget(&page);
                column->addWidget(anchor);
                column->addStretch(1);
                page.show();
                // The assertion leaves only this lambda, so the test goes on to the next picture.
                // The lost one is not counted, and the total at the end fails as well.
                const auto shoot = [&](const QString &name) {
                    settle();
                    ASSERT_FALSE(test::saveScreenshot(page, QStringLiteral("share_link/") + name +
                                                                QStringLiteral("_") + suffix)
                                     .isEmpty());
                    ++saved;
                };
                // Dismisses open bottom sheets of whatever kind, then settles so that the next
                // findChild() cannot come upon a sheet that is on its way out.
                const auto closeAll = [&]() {
                    for (auto *open : page.findChildren<components::sheet::BottomSheet *>()) {
                        open->dismiss();
                    }
                    settle();
                };

                // No callback is passed: the only name submitted on this sheet is one that gets
                // refused.
                showCreateLinkSheet(anchor, ui, {});
                shoot(QStringLiteral("create_link_sheet"));
                auto *created = page.findChild<ShareLinkNameSheet *>();
                ASSERT_NE(created, nullptr);
                QTest::keyClicks(created->nameField(), QStringLiteral("Party at lirva.app"));
                created->submit();
                shoot(QStringLiteral("create_link_sheet_refused"));
                closeAll();

                showRenameLinkSheet(anchor, ui, QStringLiteral("Friday mix"), {});
                shoot(QStringLiteral("rename_link_sheet"));
                closeAll();

                struct HistoryShot {
                    const char *name;
                    std::function<void()> script;
                };
                // Each script affects the next "public" request only, so it has to run before the
                // sheet opens and asks. The last row arranges nothing and gets the session set up
                // in SetUp().
                const HistoryShot shots[] = {
                    {"history_loading",
                     [this] { rig.backend().holdNext(QStringLiteral("public")); }},
                    {"history_error",
                     [this] {
                         rig.backend().failNext(QStringLiteral("public"), 500, "server_error");
                     }},
                    {"history_empty",
                     [this] {
                         rig.backend().answerNext(QStringLiteral("public"),
                                                  Json{{"shortId", "fri9x2"},
                                                       {"name", "Friday mix"},
                                                       {"history", Json::array()}});
                     }},
                    {"history_data", [] {}}};
                for (const HistoryShot &shot : shots) {
                    shot.script();
                    showPlaybackHistory(anchor, ui, deps(), QStringLiteral("fri9x2"));
                    shoot(QString::fromLatin1(shot.name));
                    closeAll();
                    // A held answer would keep a connection to the fakes
                    // busy for the rest of the test.
                    test::fakeDropHungRequests();
                    settle();
                }
            }
        }
    }
    // Two brightnesses, two widths and two directions make 8 pages; each gives 3 pictures of the
    // name sheets and 4 of the history.
    EXPECT_EQ(saved, 8 * 7);
}

} // namespace sheets_screenshots_test
} // namespace lirva::app::screens::share_link
