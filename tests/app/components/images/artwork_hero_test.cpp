/*
 * Tests the flight of artwork between two heroes that carry the same tag. One test finds the
 * partner by tag, starts a flight and steps the virtual clock through its middle to its end,
 * checking which widget is visible at each point. The other checks the cases in which no flight is
 * created.
 */
#include "app/components/images/artwork_hero.h"
#include "utils/virtual_scheduler.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

namespace lirva::app::components::images {
namespace {

TEST(ArtworkHeroRules, FliesFromTheTileToTheHeaderAndThenShowsTheHeader) {
    utils::VirtualScheduler scheduler;
    QWidget window;
    window.resize(800, 600);
    auto *row = new QHBoxLayout(&window);
    auto *tileArt = new QLabel(QStringLiteral("tile"));
    tileArt->setFixedSize(100, 100);
    auto *headerArt = new QLabel(QStringLiteral("header"));
    headerArt->setFixedSize(300, 300);
    auto *tile = new ArtworkHero(QStringLiteral("album_1"), tileArt, &window);
    auto *header = new ArtworkHero(QStringLiteral("album_1"), headerArt, &window);
    row->addWidget(tile);
    row->addWidget(header);
    window.show();
    // The second argument is left out of the search; without it the header could find itself, as
    // both share the tag.
    EXPECT_EQ(ArtworkHero::find(QStringLiteral("album_1"), header), tile);
    EXPECT_EQ(ArtworkHero::find(QStringLiteral("album_2")), nullptr);

    QPointer<ArtworkHeroFlight> flight = ArtworkHeroFlight::fly(tile, header, scheduler);
    ASSERT_NE(flight, nullptr);
    EXPECT_TRUE(headerArt->isHidden());
    EXPECT_EQ(flight->geometry(), flight->fromRect());
    // Halfway through the 300 ms flight, the width must lie strictly between the tile's 100 and
    // the header's 300.
    scheduler.advance(150);
    EXPECT_TRUE(flight->isFlying());
    EXPECT_GT(flight->width(), 100);
    EXPECT_LT(flight->width(), 300);
    scheduler.advance(150);
    EXPECT_FALSE(headerArt->isHidden());
    EXPECT_TRUE(flight->isHidden());
    // Deferred deletion needs an event loop, which is not running here, so the pending deletes are
    // delivered by hand. The QPointer then turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(flight, nullptr);
}

TEST(ArtworkHeroRules, NoFlightBetweenWindowsOrToNothing) {
    utils::VirtualScheduler scheduler;
    QWidget first;
    QWidget second;
    // Declared after their parent windows, the heroes are destroyed first and detach themselves,
    // so no parent deletes a stack object.
    ArtworkHero a(QStringLiteral("t"), new QLabel, &first);
    ArtworkHero b(QStringLiteral("t"), new QLabel, &second);
    EXPECT_EQ(ArtworkHeroFlight::fly(&a, &b, scheduler), nullptr);
    EXPECT_EQ(ArtworkHeroFlight::fly(&a, nullptr, scheduler), nullptr);
}

} // namespace
} // namespace lirva::app::components::images
