/*
 * Runs the link opener screen over a provider whose one loader set here, for songs, answers from
 * memory. Each test builds a provider, puts a screen over it and calls settle before it looks at a
 * result or saves a picture, so that timed and queued work on the virtual clock gets its turn. The
 * provider is handed over by reference and keeps result and history, which lets a second screen
 * find what the first one loaded. The tests check when a first link is loaded, which widgets take
 * the Tab key, and how the screen looks.
 */
#include "app/catalogue/music_link_provider.h"
#include "app/screens/link_opener/link_opener_screen.h"
#include "app/ui/theme/custom_theme.h"
#include "tests/support/run_task.h"
#include "tests/support/screenshot.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>

#include <gtest/gtest.h>

namespace lirva::app::screens::link_opener {
namespace {

// The opener over a catalogue where every song exists and the history
// lives in memory.
class LinkOpenerScreenTest : public ::testing::Test {
protected:
    // Only the songs loader is set; the others stay as the struct leaves them. The id goes into
    // the title, so link 7 shows as "Night Drive 7" and pictures tell songs apart.
    std::unique_ptr<catalogue::AppleMusicLinkProvider> makeProvider() {
        catalogue::AppleMusicLinkLoaders loaders;
        // The lambda captures nothing and takes its arguments by value, so the coroutine owns all
        // it uses even after the loaders are moved.
        loaders.songs = [](QString id, QString) -> QCoro::Task<std::vector<apple::SongPtr>> {
            auto song = std::make_shared<apple::Song>();
            song->id = id;
            apple::SongAttributes attributes;
            attributes.name = QStringLiteral("Night Drive ") + id;
            attributes.artistName = QStringLiteral("Mira Solenne");
            attributes.albumName = QStringLiteral("Long Way Home");
            song->attributes = attributes;
            co_return std::vector<apple::SongPtr>{song};
        };
        return std::make_unique<catalogue::AppleMusicLinkProvider>(std::move(loaders),
                                                                   QStringLiteral("music.example"));
    }

    // Ten steps of 10 ms, 100 virtual milliseconds in all. Events run after each step, so work
    // posted by one timer can start another that still comes due in the same call.
    void settle() {
        for (int turn = 0; turn < 10; ++turn) {
            scheduler.advance(10);
            QCoreApplication::processEvents();
        }
    }

    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
};

TEST_F(LinkOpenerScreenTest, InitialLinkLoadsAfterTheFirstFrameAndOnlyOnce) {
    auto provider = makeProvider();
    int opened = 0;
    LinkOpenerActions actions;
    // Returning false leaves the link to the screen, so a result is expected as well. The counter
    // spans both screens and shows how often a link was really opened.
    actions.openOther = [&opened](const QString &) {
        ++opened;
        return false;
    };
    {
        LinkOpenerScreen screen({theme, scheduler}, *provider, actions,
                                QStringLiteral("https://music.example/us/song/x/7"));
        // Checked before settle: building the screen alone must not produce a result.
        EXPECT_FALSE(provider->result().has_value());
        settle();
        ASSERT_TRUE(provider->result().has_value());
        EXPECT_EQ(provider->history().size(), 1U);
    }
    // The same link shown with its result is not loaded again.
    LinkOpenerScreen again({theme, scheduler}, *provider, actions,
                           QStringLiteral("https://music.example/us/song/x/7"));
    // Without these turns the count would stay at one even if the second screen had put off a
    // second load.
    settle();
    EXPECT_EQ(opened, 1);
}

// Tab stops on the field and the buttons, not on the page's scroll area:
// a screen reader heard a nameless frame there.
TEST_F(LinkOpenerScreenTest, TheScrollAreaIsNoStopOfItsOwn) {
    auto provider = makeProvider();
    LinkOpenerScreen screen({theme, scheduler}, *provider, {}, std::nullopt);
    const QScrollArea *area = screen.findChild<QScrollArea *>();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->focusPolicy(), Qt::NoFocus);
    const auto fields = screen.findChildren<QLineEdit *>();
    ASSERT_FALSE(fields.isEmpty());
    // A focus policy is a set of bits. Qt::StrongFocus, for example, holds the tab and the click
    // bit, so the tab bit is masked out instead of comparing the whole value.
    EXPECT_EQ(fields.front()->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
}

// Two tones, two sizes and two directions make eight rounds of three pictures, 24 files. A name
// reads like "link_opener/link_opener_light_599_rtl_empty".
TEST_F(LinkOpenerScreenTest, ScreensPictured) {
    const QList<QSize> sizes{QSize(599, 800), QSize(1280, 900)};
    for (const auto brightness : {ui::theme::Brightness::light, ui::theme::Brightness::dark}) {
        theme.setBrightness(brightness);
        const QString tone = brightness == ui::theme::Brightness::light ? QStringLiteral("light")
                                                                        : QStringLiteral("dark");
        for (const QSize &size : sizes) {
            for (const auto direction : {Qt::LeftToRight, Qt::RightToLeft}) {
                const QString name =
                    QStringLiteral("link_opener/link_opener_") + tone + u'_' +
                    QString::number(size.width()) +
                    (direction == Qt::RightToLeft ? QStringLiteral("_rtl") : QString());
                // A new provider for each round; a shared one would bring the last round's history
                // into the "_empty" picture.
                auto provider = makeProvider();
                LinkOpenerScreen screen({theme, scheduler}, *provider, {}, std::nullopt);
                screen.setLayoutDirection(direction);
                screen.resize(size);
                screen.show();
                settle();
                EXPECT_FALSE(
                    test::saveScreenshot(screen, name + QStringLiteral("_empty")).isEmpty());
                screen.load(QStringLiteral("https://other.example/us/song/x/1"));
                settle();
                EXPECT_FALSE(
                    test::saveScreenshot(screen, name + QStringLiteral("_invalid")).isEmpty());
                // The preview is shot after three links in a row, a song, a station and an album
                // with an item. Each is settled before the next is loaded, so that the loads do
                // not overlap.
                screen.load(QStringLiteral("https://music.example/us/song/night-drive/456"));
                settle();
                screen.load(QStringLiteral("https://music.example/us/station/late-night/ra.9"));
                settle();
                screen.load(QStringLiteral("https://music.example/us/album/x/9?i=10"));
                settle();
                EXPECT_FALSE(
                    test::saveScreenshot(screen, name + QStringLiteral("_preview")).isEmpty());
            }
        }
    }
}

} // namespace
} // namespace lirva::app::screens::link_opener
