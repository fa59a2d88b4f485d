/*
 * Checks how resources become tiles and how two grids lay them out: one that scrolls itself and
 * one that sits inside a scrolling page. Both work out columns and tile width from the space they
 * get, and create tiles only around the rows in view, so a tile looked up by index can be null. A
 * grid without resources shows eleven skeleton tiles in the same columns as loaded data. Tile
 * names carry the resource id and the grid's scope name, and the tests use them to tell which tile
 * they hold. Geometry is read after the grid is shown and, where layouts are involved, after the
 * event loop has run.
 */
#include "app/apple/album/album.h"
#include "app/apple/playlist/playlist.h"
#include "app/apple/station/station.h"
#include "app/components/cards/resource_grid.h"
#include "app/components/cards/resource_sliver_grid.h"
#include "app/components/cards/station_card.h"
#include "app/ui/animation_clock.h"
#include "app/ui/context_extension.h"
#include "app/ui/theme/custom_theme.h"
#include "utils/virtual_scheduler.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include "app/ui/overlay_scroll_bar.h"

#include <gtest/gtest.h>

namespace lirva::app::components::cards {
namespace {

// The class and the type string are chosen separately, so a test can build a resource whose string
// does not match its class. T must derive from apple::Resource for the returned pointer to
// convert.
template <typename T>
std::shared_ptr<const apple::Resource> resourceGridMake(const QString &id, const QString &type) {
    auto resource = std::make_shared<T>();
    resource->id = id;
    resource->type = type;
    return resource;
}

struct ResourceGridFixture {
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    ui::AnimationClock clock{scheduler};
    ArtworkTileFactory factory{theme, nullptr, &clock};
    // The result points into this fixture, so the fixture must be declared before the grids that
    // use it and outlive them.
    ResourceCardServices services() {
        return {ui::UiContext{theme, scheduler}, &factory, nullptr, nullptr, &clock};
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
    // A playlist tile is named from the id, then _pl_card_, then the suffix. With a suffix, p1
    // gives p1_pl_card_Playlist_p1_g_0; without one the id is repeated, as in p2_pl_card_p2. A
    // null resource still yields a playlist tile with both parts empty, which is the name skeleton
    // tiles carry in the loading grids below.
    const Case cases[] = {
        {resourceGridMake<apple::Album>(QStringLiteral("a1"), QStringLiteral("albums")),
         {},
         "a1_album_card"},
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
    // In seven columns, 1000 tiles take 143 rows, the last holding six. Jumping to the end must
    // drop the first row's tiles as well as make the last ones, or the number of live tiles would
    // grow with each scroll.
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
    EXPECT_EQ(grid.cellAt(0), nullptr);
    EXPECT_NE(grid.cellAt(999), nullptr);
    EXPECT_LT(grid.liveCellCount(), 60);
}

TEST(ResourceGridViewRules, ElevenSkeletonPlaylistTilesWhileLoading) {
    ResourceGridFixture f;
    ResourceGridView grid(f.services(), std::nullopt, 11);
    // The height is generous on purpose: eleven tiles in two columns need six rows, and all of
    // them must be in view to be live. The tile width is 300 less three gaps of 8, halved: 138.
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
    // The position for left to right is read before the switch, and the tile is looked up again
    // afterwards because the grid may have made a new one.
    grid.setLayoutDirection(Qt::RightToLeft);
    EXPECT_GT(grid.cellAt(0)->x(), 500);
    EXPECT_LT(ltrX, 500);
}

GridResources resourceGridPlaylists(int count) {
    GridResources resources;
    for (int i = 0; i < count; ++i) {
        resources.push_back(
            resourceGridMake<apple::Playlist>(QString::number(i), QStringLiteral("playlists")));
    }
    return resources;
}

// A grid of its own width inside the content area that the adaptive frame
// publishes (the window is wider still): the compact rule reads the area.
struct GridInContentArea {
    GridInContentArea(ResourceGridFixture &f, int gridWidth, int areaWidth) {
        // The window is 400 pixels wider than the area, so a grid that measured the window would
        // fail. For an area of 440 the window is 840, far over the border where the compact rule
        // ends.
        window.resize(areaWidth + 400, 900);
        area = new QWidget(&window);
        // The area is marked before the grid is created in it, so the grid finds its content area
        // from the start. Qt's parent chain owns both, and the raw pointers are valid as long as
        // window is.
        ui::LayoutContextProvider::mark(area);
        area->setGeometry(0, 0, areaWidth, 900);
        grid = new ResourceGridView(f.services(), resourceGridPlaylists(40), 11, {}, area);
        grid->setGeometry(0, 0, gridWidth, 600);
        window.show();
    }
    QWidget window;
    QWidget *area = nullptr;
    ResourceGridView *grid = nullptr;
};

struct WorkedExample {
    const char *name;
    int gridWidth;
    int areaWidth;
    int columns;
    qreal cardWidth;
};

class ResourceGridWorkedExamples : public ::testing::TestWithParam<WorkedExample> {};

TEST_P(ResourceGridWorkedExamples, ColumnsFollowTheGridWidthAndTheCompactRuleTheContentArea) {
    const WorkedExample &c = GetParam();
    ResourceGridFixture f;
    GridInContentArea bed(f, c.gridWidth, c.areaWidth);
    EXPECT_EQ(bed.grid->gridLayout().columns, c.columns);
    EXPECT_NEAR(bed.grid->gridLayout().cardWidth, c.cardWidth, 0.01);
}

// Apart from the single-column row, the tile width is the grid width less 8 pixels for each column
// and 8 more, divided by the columns. For 1000 and seven columns that is 936 / 7, or 133.71; for
// 400 it is 368 / 3, or 122.67, in three columns and 376 / 2, or 188, in two. Areas of 440 and 441
// stand on either side of the compact border with the same grid width.
INSTANTIATE_TEST_SUITE_P(
    Widths, ResourceGridWorkedExamples,
    ::testing::Values(WorkedExample{"wide_1000", 1000, 1400, 7, 133.71},
                      WorkedExample{"compact_400", 400, 400, 3, 122.67},
                      // A grid narrower than its content area: the area is no phone's, so
                      // the wide rule clamps the single column up to two.
                      WorkedExample{"narrow_grid_250_in_a_wide_area", 250, 1200, 2, 113},
                      WorkedExample{"narrow_grid_400_in_a_wide_area", 400, 1200, 2, 188},
                      WorkedExample{"compact_200_one_column", 200, 200, 1, 50},
                      WorkedExample{"wide_1200", 1200, 1400, 8, 141},
                      WorkedExample{"wide_2000_capped", 2000, 2200, 8, 241},
                      WorkedExample{"compact_300", 300, 300, 2, 138},
                      WorkedExample{"compact_area_below_441", 400, 440, 3, 122.67},
                      WorkedExample{"wide_area_from_441", 400, 441, 2, 188}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ResourceGridViewRules, AContentAreaThatBecomesAPhonesChangesTheColumnsOfAFixedGrid) {
    ResourceGridFixture f;
    GridInContentArea bed(f, 400, 1200);
    EXPECT_EQ(bed.grid->gridLayout().columns, 2);
    bed.area->resize(420, 900);
    // The grid keeps its own width and so gets no resize of its own; it has to notice the change
    // of the area around it.
    EXPECT_EQ(bed.grid->width(), 400);
    EXPECT_EQ(bed.grid->gridLayout().columns, 3);
    bed.area->resize(900, 900);
    EXPECT_EQ(bed.grid->gridLayout().columns, 2);
}

// The loading grid and the loaded one that replaces it stand in the same
// columns, although only the loaded one scrolls: the scroll bar floats over
// the trailing edge instead of narrowing the tiles.
TEST(ResourceGridViewRules, SkeletonsTakeTheColumnsOfTheDataWhetherOrNotTheGridScrolls) {
    ResourceGridFixture f;
    struct Case {
        int width;
        int columns;
        qreal cardWidth;
    };
    const Case cases[] = {{1000, 7, 133.71}, {980, 7, 130.86}, {600, 4, 140}, {599, 4, 139.75}};
    for (const Case &c : cases) {
        ResourceGridView loading(f.services(), std::nullopt, 11);
        ResourceGridView loaded(f.services(), resourceGridPlaylists(200), 11);
        for (ResourceGridView *grid : {&loading, &loaded}) {
            grid->resize(c.width, 400);
            grid->show();
            // The scroll area places its bar on its next layout pass.
            QApplication::processEvents();
            // The full width shows that no room is set aside for a scroll bar. A bar beside the
            // viewport would narrow the loaded grid alone and shift its tiles against the
            // skeletons.
            EXPECT_EQ(grid->viewport()->width(), c.width) << c.width;
            EXPECT_EQ(grid->gridLayout().columns, c.columns) << c.width;
            EXPECT_NEAR(grid->gridLayout().cardWidth, c.cardWidth, 0.01) << c.width;
        }
        EXPECT_GT(loaded.verticalScrollBar()->maximum(), 0);
        // Index 3 is in the first row in both layouts and ends it when there are four columns; 10
        // lies in a later row, so wrapping is compared too.
        for (const int index : {0, 3, 10}) {
            ASSERT_NE(loading.cellAt(index), nullptr);
            ASSERT_NE(loaded.cellAt(index), nullptr);
            EXPECT_EQ(loading.cellAt(index)->x(), loaded.cellAt(index)->x()) << index;
            EXPECT_EQ(loading.cellAt(index)->width(), loaded.cellAt(index)->width()) << index;
        }
        // The kit's bar floats over the trailing edge instead of taking
        // width from the tiles, and shows a thumb since the grid scrolls.
        const ui::OverlayScrollBar *bar = nullptr;
        for (QWidget *child : loaded.findChildren<QWidget *>()) {
            if (const auto *overlay = dynamic_cast<const ui::OverlayScrollBar *>(child)) {
                bar = overlay;
            }
        }
        ASSERT_NE(bar, nullptr);
        EXPECT_FALSE(bar->thumbRect().isEmpty()) << c.width;
        EXPECT_EQ(QRect(bar->mapTo(&loaded, QPoint(0, 0)), bar->size()).right(), c.width - 1)
            << c.width;
    }
}

// A sliver grid in a scrolling page: a header above it.
struct SliverPage {
    explicit SliverPage(ResourceGridFixture &f, std::optional<GridResources> resources,
                        int width = 1000) {
        // A resizable page takes the width of the viewport, and with no frame, margins or spacing
        // the grid gets exactly the width given here. The scroll area owns the page and, through
        // it, the grid, so the grid pointer must not be used once area is gone.
        area.setWidgetResizable(true);
        area.setFrameShape(QFrame::NoFrame);
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto *header = new QWidget;
        header->setFixedHeight(300);
        column->addWidget(header);
        grid = new ResourceSliverGrid(f.services(), std::move(resources), 11, std::nullopt,
                                      QStringLiteral("week"));
        column->addWidget(grid);
        area.setWidget(page);
        area.resize(width, 500);
        area.show();
        settle();
    }
    // The page's layout and the scroll area's range settle over a few turns
    // of the loop (each posts the next layout request).
    static void settle() {
        for (int turn = 0; turn < 4; ++turn) {
            QApplication::processEvents();
        }
    }
    QScrollArea area;
    ResourceSliverGrid *grid = nullptr;
};

TEST(ResourceSliverGridRules, ElevenPlaylistTilesWithSkeletonArtworkWhileNone) {
    ResourceGridFixture f;
    SliverPage page(f, std::nullopt);
    EXPECT_EQ(page.grid->cellCount(), 11);
    EXPECT_EQ(page.grid->gridLayout().columns, 7);
    // Two rows of seven: the whole grid is in view under the header.
    EXPECT_EQ(page.grid->liveCellCount(), 11);
    for (int index = 0; index < 11; ++index) {
        ASSERT_NE(page.grid->cellAt(index), nullptr);
        EXPECT_EQ(page.grid->cellAt(index)->objectName(), QStringLiteral("_pl_card_"));
        EXPECT_NE(qobject_cast<ResourceTile *>(page.grid->cellAt(index)), nullptr);
    }
    // The grid does not scroll by itself: it takes the whole height its rows need and leaves
    // scrolling to the page.
    EXPECT_EQ(page.grid->height(), page.grid->heightForWidth(page.grid->width()));
}

TEST(ResourceSliverGridRules, OnlyTheRowsThePageShowsHaveTilesAndTheyFollowTheScroll) {
    ResourceGridFixture f;
    SliverPage page(f, resourceGridPlaylists(700));
    EXPECT_EQ(page.grid->cellCount(), 700);
    // Seven columns make 100 rows, each over 100 pixels high on average. The grid has that full
    // height although fewer than 50 of its 700 tiles exist.
    EXPECT_GT(page.grid->height(), 10000);
    EXPECT_LT(page.grid->liveCellCount(), 50);
    ASSERT_NE(page.grid->cellAt(0), nullptr);
    EXPECT_EQ(page.grid->cellAt(0)->objectName(), QStringLiteral("0_pl_card_Playlist_0_week_0"));
    page.area.verticalScrollBar()->setValue(page.area.verticalScrollBar()->maximum());
    SliverPage::settle();
    EXPECT_EQ(page.grid->cellAt(0), nullptr);
    EXPECT_NE(page.grid->cellAt(699), nullptr);
    EXPECT_LT(page.grid->liveCellCount(), 50);
}

TEST(ResourceSliverGridRules, ALayoutPassAtAnUnchangedWidthKeepsTheTiles) {
    ResourceGridFixture f;
    SliverPage page(f, resourceGridPlaylists(20));
    QWidget *first = page.grid->cellAt(0);
    ASSERT_NE(first, nullptr);
    // Only the height changes here, and updateGeometry asks for one more layout pass. The same
    // pointer afterwards shows that the tile was kept, not rebuilt. The later step to 800 pixels
    // changes the width, so there only the presence of a tile is required.
    page.area.resize(1000, 520);
    page.grid->updateGeometry();
    SliverPage::settle();
    EXPECT_EQ(page.grid->cellAt(0), first);
    page.area.resize(800, 520);
    SliverPage::settle();
    EXPECT_EQ(page.grid->gridLayout().columns, 5);
    EXPECT_NE(page.grid->cellAt(0), nullptr);
}

TEST(ResourceSliverGridRules, ScopeNameComesFirstThenTheKey) {
    ResourceGridFixture f;
    ResourceSliverGrid named(f.services(), resourceGridPlaylists(1), 11, QStringLiteral("top"),
                             QStringLiteral("key"));
    // No layout manages this grid, so the test gives it the height its rows need at 600 pixels;
    // without that height its rows might not be in view.
    named.resize(600, named.heightForWidth(600));
    named.show();
    EXPECT_EQ(named.cellAt(0)->objectName(), QStringLiteral("0_pl_card_Playlist_0_top_0"));
    ResourceSliverGrid keyed(f.services(), resourceGridPlaylists(1), 11, std::nullopt,
                             QStringLiteral("key"));
    EXPECT_EQ(keyed.scopeName(), QStringLiteral("key"));
    ResourceSliverGrid plain(f.services(), std::nullopt, 11);
    EXPECT_TRUE(plain.scopeName().startsWith(QStringLiteral("grid_")));
}

} // namespace
} // namespace lirva::app::components::cards
