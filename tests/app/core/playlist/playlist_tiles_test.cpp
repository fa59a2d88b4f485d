#include "app/apple/album/album.h"
#include "app/apple/playlist/playlist.h"
#include "app/base/di/service_container.h"
#include "app/base/navigation/navigation_di.h"
#include "app/components/apple_interactive_surface.h"
#include "app/components/cards/resource_grid.h"
#include "app/core/playlist/playlist_pages.h"
#include "app/screens/playlist/playlist_card.h"
#include "router/base_router_delegate.h"

#include <QtCore/QUrlQuery>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

#include <memory>

namespace lirva::app::core::playlist {
namespace {

// Album tiles as a named placeholder, to see that they come from here.
class PlaylistTilesAlbums final : public components::cards::ResourceCardFactory {
public:
    // The id ends up in the object name, so a test can tell both that this factory was asked and
    // for which album.
    QWidget *albumCard(const apple::Album &album, qreal, QWidget *parent) override {
        auto *tile = new QWidget(parent);
        tile->setObjectName(QStringLiteral("albums_tile_") + album.id.value_or(QString()));
        return tile;
    }
    // A bare widget, not a PlaylistCard: if playlists were passed on to this factory, the casts in
    // the tests would give null.
    QWidget *playlistCard(const apple::Playlist *, const QString &, qreal,
                          QWidget *parent) override {
        return new QWidget(parent);
    }
};

// The attributes are set even when the name is nullopt, so such a playlist has attributes without
// a name, not no attributes at all.
apple::Playlist playlistTilesPlaylist(const QString &id, const std::optional<QString> &name) {
    apple::Playlist playlist;
    playlist.id = id;
    playlist.type = QStringLiteral("playlists");
    apple::PlaylistAttributes attributes;
    attributes.name = name;
    playlist.attributes = attributes;
    return playlist;
}

class PlaylistTilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        base::navigation::NavigationDi().registerScreenBaseScope(container);
        // The factory is given the address of albums, which is declared before tiles and so is
        // destroyed after it.
        tiles = makePlaylistTiles(container, &albums);
    }

    // Taps the tile's surface and answers where the home router went.
    router::RouteState tap(QWidget *tile) {
        auto *surface = tile->findChild<components::AppleInteractiveSurface *>();
        // ASSERT_NE needs a void function and this one returns a route, hence the expectation
        // followed by a null check. Without a surface the test fails, and the route comes back
        // unchanged.
        EXPECT_NE(surface, nullptr);
        if (surface != nullptr) {
            QTest::mouseClick(surface, Qt::LeftButton);
        }
        return base::navigation::NavigationDi::homeI(container)->currentConfiguration();
    }

    base::di::ServiceContainer container;
    PlaylistTilesAlbums albums;
    std::unique_ptr<components::cards::ResourceCardFactory> tiles;
    // Declared last and so destroyed first: the tiles it owns go while the factory and the
    // container still exist.
    QWidget parent;
};

// Every case has its own id, so a tap that did nothing would leave the previous case's route in
// place and fail the id check.
TEST_F(PlaylistTilesTest, PlaylistsAreTilesThatOpenTheirPageWithThePlaylistHandedOver) {
    struct Case {
        QString id;
        std::optional<QString> name;
        const char *title;
    };
    const Case cases[] = {
        {QStringLiteral("pl.fake000000000000000000000001"), QStringLiteral("Evening Calm"),
         "Evening Calm"},
        {QStringLiteral("lv.a-fake-shared-2"), QStringLiteral("Songs for the Road"),
         "Songs for the Road"},
        {QStringLiteral("id.all"), std::nullopt, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        apple::Playlist playlist = playlistTilesPlaylist(c.id, c.name);
        // Only this case contains another playlist, which shows that the contents travel with the
        // playlist and not just its id.
        if (c.id == QStringLiteral("id.all")) {
            playlist.resources = std::vector<std::shared_ptr<const apple::Resource>>{
                std::make_shared<apple::Playlist>(playlistTilesPlaylist(
                    QStringLiteral("pl.fake000000000000000000000002"), std::nullopt))};
        }
        QWidget *tile = tiles->playlistCard(&playlist, QString(), 160, &parent);
        auto *card = qobject_cast<screens::playlist::PlaylistCard *>(tile);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->title(), QString::fromUtf8(c.title));
        const router::RouteState route = tap(card);
        // The path is the single segment "playlist"; the id travels in the query.
        EXPECT_EQ(route.segments(), QStringList{QStringLiteral("playlist")});
        ASSERT_TRUE(route.uri);
        EXPECT_EQ(QUrlQuery(*route.uri).queryItemValue(QStringLiteral("id")), c.id);
        // The pointer form of any_cast gives null on another type instead of throwing, so a wrong
        // state fails the assertion below.
        const auto *handed = std::any_cast<apple::Playlist>(&route.innerState);
        ASSERT_NE(handed, nullptr);
        EXPECT_EQ(handed->id, c.id);
        // Missing resources count as 0, so the expected sizes are 0, 0 and 1 over the three cases.
        EXPECT_EQ(handed->resources ? handed->resources->size() : 0U,
                  c.id == QStringLiteral("id.all") ? 1U : 0U);
    }
}

TEST_F(PlaylistTilesTest, TheAllRecommendationsMixHasItsOwnArtworkAndAlbumsComeFromTheirFactory) {
    const apple::Playlist mix = playlistTilesPlaylist(QStringLiteral("id.all"), std::nullopt);
    QWidget *tile = tiles->playlistCard(&mix, QString(), 140, &parent);
    auto *name =
        tile->findChild<QLabel *>(QStringLiteral("playlist_card_all_recommendations_name"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("Play all recommendations"));
    // Scaled down until its longest word fits the 124 px inside the margins.
    EXPECT_LE(QFontMetrics(name->font()).horizontalAdvance(QStringLiteral("recommendations")), 124);
    // The tile is 140 px wide, which leaves 16 px for the margins: 140 - 16 = 124.
    EXPECT_EQ(name->width(), 124);
    const apple::Playlist plain =
        playlistTilesPlaylist(QStringLiteral("pl.fake000000000000000000000001"), std::nullopt);
    // The counterpart: an ordinary playlist must not get the special artwork, even though it has
    // no name either.
    EXPECT_EQ(tiles->playlistCard(&plain, QString(), 160, &parent)
                  ->findChild<QWidget *>(QStringLiteral("playlist_card_all_recommendations")),
              nullptr);
    // A loading slot is a tile too, and opens nothing.
    QWidget *slot = tiles->playlistCard(nullptr, QString(), 160, &parent);
    ASSERT_NE(qobject_cast<screens::playlist::PlaylistCard *>(slot), nullptr);
    // Compared with the location before the tap, so the test does not depend on where the router
    // starts. tap() also expects a surface, so a slot lacking one cannot pass as opening nothing.
    const QString before =
        base::navigation::NavigationDi::homeI(container)->currentConfiguration().location();
    EXPECT_EQ(tap(slot).location(), before);
    apple::Album album;
    album.id = QStringLiteral("800000001");
    EXPECT_EQ(tiles->albumCard(album, 160, &parent)->objectName(),
              QStringLiteral("albums_tile_800000001"));
}

} // namespace
} // namespace lirva::app::core::playlist
