// A scroll of a grid on the page's plain ground moves the tiles already
// painted and paints only what came into view, with the kit's thumb still at
// the trailing edge, above the tiles made meanwhile.
#include "app/apple/playlist/playlist.h"
#include "app/components/cards/resource_grid.h"
#include "app/ui/animation_clock.h"
#include "app/ui/overlay_scroll_bar.h"
#include "app/ui/theme/custom_theme.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QEvent>
#include <QtGui/QPaintEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

namespace lirva::app::components::cards {
namespace {

// The artwork has a background colour and no image address is set here, so the tiles have
// something to paint without an image being named.
GridResources gridScrollPlaylists(int count) {
    GridResources resources;
    for (int i = 0; i < count; ++i) {
        auto playlist = std::make_shared<apple::Playlist>();
        playlist->id = QString::number(i);
        playlist->type = QStringLiteral("playlists");
        playlist->attributes.emplace();
        playlist->attributes->name = QStringLiteral("Playlist %1").arg(i);
        playlist->attributes->artwork.emplace();
        playlist->attributes->artwork->bgColor = QColor(0x5B, 0x7C, 0xFF);
        resources.push_back(std::move(playlist));
    }
    return resources;
}

// What the viewport was asked to paint since the last `clear`.
class GridScrollPaints final : public QObject {
public:
    QRegion painted;
    void clear() { painted = {}; }

protected:
    // Paint regions are added up because one scroll may be painted in several events. Returning
    // false passes each event on, so the viewport still paints as usual.
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent *>(event)->region();
        }
        return false;
    }
};

// Members are built in the order they are declared: the clock needs the scheduler, the factory
// needs the theme and the clock, and the grid needs them all. Moving one above what it uses would
// hand out an object that does not exist yet. The constructor ends by clearing the recorded
// region, so a test sees its own scroll and not the first frame.
struct GridScrollFixture {
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    ui::AnimationClock clock{scheduler};
    ArtworkTileFactory factory{theme, nullptr, &clock};
    ResourceGridView grid{
        ResourceCardServices{ui::UiContext{theme, scheduler}, &factory, nullptr, nullptr, &clock},
        gridScrollPlaylists(300), 11};
    GridScrollPaints paints;

    explicit GridScrollFixture(bool opaque) {
        grid.setOpaque(opaque);
        grid.resize(1000, 600);
        grid.show();
        grid.viewport()->installEventFilter(&paints);
        // The first frame, and the layout passes before it.
        for (int turn = 0; turn < 3; ++turn) {
            QApplication::processEvents();
        }
        paints.clear();
    }

    void scrollTo(int value) {
        grid.verticalScrollBar()->setValue(value);
        QApplication::processEvents();
    }

    [[nodiscard]] const ui::OverlayScrollBar *thumb() const {
        for (QWidget *child : grid.findChildren<QWidget *>()) {
            if (const auto *overlay = dynamic_cast<const ui::OverlayScrollBar *>(child)) {
                return overlay;
            }
        }
        return nullptr;
    }
};

TEST(ResourceGridScrollRules, AnOpaqueGridPaintsOnlyTheStripThatCameIntoViewAndTheThumb) {
    GridScrollFixture f(true);
    // The scroll range has to exceed the distance used below, or setValue would be clamped and the
    // exposed strip would be less than 120 pixels high.
    ASSERT_GT(f.grid.verticalScrollBar()->maximum(), 240);
    f.scrollTo(120);
    ASSERT_FALSE(f.paints.painted.isEmpty());
    // The 120 pixels that came in at the bottom, and the 6-pixel column of
    // the thumb at the trailing edge: nothing else.
    QRegion rest = f.paints.painted;
    rest -= QRect(0, 480, 1000, 120);
    rest -= QRect(994, 0, 6, 600);
    EXPECT_TRUE(rest.isEmpty()) << rest.boundingRect().x() << "," << rest.boundingRect().y() << " "
                                << rest.boundingRect().width() << "x"
                                << rest.boundingRect().height();
}

TEST(ResourceGridScrollRules, ASeeThroughGridPaintsItsWholeViewAgain) {
    GridScrollFixture f(false);
    f.scrollTo(120);
    // Without an opaque ground the old pixels cannot simply be moved, since what lies behind the
    // grid does not move with them. The repaint therefore reaches all four edges of the view.
    EXPECT_EQ(f.paints.painted.boundingRect(), QRect(0, 0, 1000, 600));
}

TEST(ResourceGridScrollRules, TheThumbStaysAtTheTrailingEdgeAboveTheTilesMadeOnTheWay) {
    GridScrollFixture f(true);
    const int tilesBefore = f.grid.liveCellCount();
    // The steps range from short ones to long jumps, and the last goes back up, so tiles are made
    // at both ends of the view.
    for (const int value : {120, 240, 900, 2000, 1000}) {
        f.scrollTo(value);
        const ui::OverlayScrollBar *thumb = f.thumb();
        ASSERT_NE(thumb, nullptr);
        EXPECT_EQ(QRect(thumb->mapTo(&f.grid, QPoint(0, 0)), thumb->size()), QRect(994, 0, 6, 600))
            << value;
        // Qt stacks sibling widgets in the order of the children list, with the last on top. The
        // loop keeps the last visible one, which must be the thumb; a tile added later without
        // raising the thumb again would be found here instead.
        QWidget *top = nullptr;
        for (QObject *child : f.grid.viewport()->children()) {
            if (child->isWidgetType() && static_cast<QWidget *>(child)->isVisible()) {
                top = static_cast<QWidget *>(child);
            }
        }
        EXPECT_EQ(top, thumb) << value;
    }
    EXPECT_GT(f.grid.liveCellCount(), 0);
    EXPECT_GT(tilesBefore, 0);
}

} // namespace
} // namespace lirva::app::components::cards
