#include "app/apple/album/album.h"
#include "app/apple/playlist/playlist.h"
#include "app/apple/station/station.h"
#include "app/components/cards/resource_grid.h"
#include "app/components/cards/station_card.h"
#include "app/core/theme/custom_theme.h"
#include "app/core/ui/animation_clock.h"
#include "utils/virtual_scheduler.h"

#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

namespace lirva::app::components::cards {
namespace {

template <typename T>
std::shared_ptr<const apple::Resource> resourceGridMake(const QString &id, const QString &type) {
    auto resource = std::make_shared<T>();
    resource->id = id;
    resource->type = type;
    return resource;
}

struct ResourceGridFixture {
    core::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    core::ui::AnimationClock clock{scheduler};
    ArtworkTileFactory factory{theme, nullptr, &clock};
    ResourceCardServices services() {
        return {core::ui::UiContext{theme, scheduler}, &factory, nullptr, nullptr, &clock};
    }
};

TEST(GetResourceCardRules, AlbumsPlaylistsAndStationsGetTheirOwnTiles) {
    ResourceGridFixture f;
    QWidget host;
    struct Case {
        std::shared_ptr<const apple::Resource> resource;
        std::optional<QString> suffix;
        const char *key;
    };
    const Case cases[] = {
        {resourceGridMake<apple::Album>(QStringLiteral("a1"), QStringLiteral("albums")),
         {},
         "a1_album_card}"},
        {resourceGridMake<apple::Playlist>(QStringLiteral("p1"), QStringLiteral("playlists")),
         QStringLiteral("Playlist_p1_g_0"), "p1_pl_card_Playlist_p1_g_0"},
        {resourceGridMake<apple::Playlist>(QStringLiteral("p2"), QStringLiteral("spotifyPlaylist")),
         {},
         "p2_pl_card_p2"},
        {resourceGridMake<apple::Station>(QStringLiteral("ra.1"), QStringLiteral("stations")),
         {},
         "station_card_ra.1"},
        // A station type that is no station, and an album that is a playlist.
        {resourceGridMake<apple::Playlist>(QStringLiteral("x"), QStringLiteral("stations")),
         {},
         "resource_grid_empty_cell"},
        {resourceGridMake<apple::Playlist>(QStringLiteral("y"), QStringLiteral("albums")),
         {},
         "resource_grid_empty_cell"},
        {nullptr, {}, "_pl_card_"},
    };
    for (const Case &c : cases) {
        QWidget *card = getResourceCard(f.services(), c.resource.get(), 120, c.suffix, &host);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->objectName(), QString::fromUtf8(c.key));
    }
}

TEST(ResourceGridViewRules, MakesTilesOnlyForTheRowsInView) {
    ResourceGridFixture f;
    GridResources resources;
    for (int i = 0; i < 1000; ++i) {
        resources.push_back(
            resourceGridMake<apple::Playlist>(QString::number(i), QStringLiteral("playlists")));
    }
    ResourceGridView grid(f.services(), resources, 11, QStringLiteral("library_grid"));
    grid.resize(1000, 600);
    grid.show();
    EXPECT_EQ(grid.gridLayout().columns, 7);
    EXPECT_EQ(grid.cellCount(), 1000);
    EXPECT_LT(grid.liveCellCount(), 60);
    ASSERT_NE(grid.cellAt(0), nullptr);
    EXPECT_EQ(grid.cellAt(0)->objectName(), QStringLiteral("0_pl_card_Playlist_0_library_grid_0"));
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
    EXPECT_EQ(grid.cellAt(0), nullptr);
    EXPECT_NE(grid.cellAt(999), nullptr);
    EXPECT_LT(grid.liveCellCount(), 60);
}

TEST(ResourceGridViewRules, ElevenSkeletonPlaylistTilesWhileLoading) {
    ResourceGridFixture f;
    ResourceGridView grid(f.services(), std::nullopt, 11);
    grid.resize(300, 2000);
    grid.show();
    EXPECT_EQ(grid.gridLayout().columns, 2);
    EXPECT_NEAR(grid.gridLayout().cardWidth, 138, 1e-9);
    EXPECT_EQ(grid.liveCellCount(), 11);
    EXPECT_EQ(grid.cellAt(10)->objectName(), QStringLiteral("_pl_card_"));
    EXPECT_TRUE(grid.scopeName().startsWith(QStringLiteral("grid_")));
}

TEST(ResourceGridViewRules, RightToLeftStartsAtTheRightEdge) {
    ResourceGridFixture f;
    GridResources resources{
        resourceGridMake<apple::Playlist>(QStringLiteral("p"), QStringLiteral("playlists"))};
    ResourceGridView grid(f.services(), resources, 11);
    grid.resize(1000, 600);
    grid.show();
    const int ltrX = grid.cellAt(0)->x();
    grid.setLayoutDirection(Qt::RightToLeft);
    EXPECT_GT(grid.cellAt(0)->x(), 500);
    EXPECT_LT(ltrX, 500);
}

} // namespace
} // namespace lirva::app::components::cards
