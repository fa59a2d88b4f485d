/*
 * Swipes and clicks painted song rows with simulated mouse events and follows the rating into the
 * model, the card host and the writes that reach the music API. A test resolves its songs first,
 * then builds the view, swipes a row open and presses one of the actions this reveals. Saving goes
 * on after the click, so settle has to run before the writes are compared.
 */
#include "app/catalogue/song_access.h"
#include "app/components/song/list/song_list_model.h"
#include "app/components/song/list/song_row_delegate.h"
#include "app/ui/theme/custom_theme.h"
#include "tests/app/catalogue/song_provider_test_support.h"
#include "tests/app/components/song/card/song_card_test_host.h"
#include "tests/support/run_task.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QListView>

#include <gtest/gtest.h>

namespace lirva::app::components::song {
namespace {

// Painted rows over the real song provider, its caches and the loopback
// music API: a swipe's rating is saved by the provider and comes back to the
// row through the song store.
class SongListProviderTest : public catalogue::SongProviderFixture {
protected:
    // Runs before the members are destroyed, so work still under way ends while the view, model
    // and access exist.
    void TearDown() override { settle(); }

    // Adds a song and fetches it back through the provider's lookup. It uses EXPECT because ASSERT
    // cannot leave a function that returns a value; an empty answer is recorded as a failure and
    // gives null.
    apple::SongPtr resolved(const QString &id, const QString &isrc) {
        addSong(id, isrc);
        auto songs = drive(provider->lookup().getSongsByIsrcAsync({isrc}));
        EXPECT_EQ(songs.size(), 1U);
        if (songs.empty()) {
            return nullptr;
        }
        // Both storefronts are made equal, as a song from another storefront than the user's would
        // be greyed and could not play.
        songs.front()->currentStoreFront = QStringLiteral("us");
        songs.front()->userStoreFront = QStringLiteral("us");
        return songs.front();
    }
    void build(std::vector<SongListEntry> rows) {
        model.setSongs(std::move(rows));
        view = std::make_unique<QListView>();
        view->setModel(&model);
        delegate = new SongRowDelegate(ui, *access, host, {}, view.get(),
                                       [](QString, int) -> QCoro::Task<QImage> { co_return {}; });
        // Six rows high, so the rows these tests swipe are in view and can take mouse events.
        view->resize(480, delegate->rowPainter().rowHeight() * 6);
        view->show();
        // Row geometry is needed to aim the mouse, so this waits until the view has laid out its
        // first row.
        ASSERT_TRUE(test::pumpUntil(
            [this] { return view->visualRect(model.index(0)).height() > 0; }, scheduler));
    }
    // Drags from the middle of the artist text in 20 small moves: 200 goes right by 10 px a move
    // and opens the like side, -200 goes left and opens the dislike side. The clock then moves on
    // 400 ms, after which the tests expect the row to stand open.
    void swipeOpen(int row, int by) {
        const QPoint from = delegate->geometryOf(model.index(row)).artist.center();
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
        for (int step = 1; step <= 20; ++step) {
            QTest::mouseMove(view->viewport(), from + QPoint(by * step / 20, 0));
        }
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, from + QPoint(by, 0));
        scheduler.advance(400);
    }
    // Needs a row already swiped open, as it clicks in the middle of a revealed action. A missing
    // action is recorded as a failure, but the test goes on.
    void press(SlideActionKind kind) {
        for (const SongRowActionPlace &place : delegate->actionPlaces()) {
            if (place.kind == kind) {
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, place.rect.center());
                return;
            }
        }
        ADD_FAILURE() << "no such action";
    }

    ui::theme::CustomTheme theme;
    ui::UiContext ui{theme, scheduler};
    SongCardTestHost host;
    std::unique_ptr<catalogue::SongProviderAccess> access =
        std::make_unique<catalogue::SongProviderAccess>(*provider);
    SongListModel model{{*access, store, host}};
    // Declared after the model, access and host, so the view is destroyed before the things it
    // shows.
    std::unique_ptr<QListView> view;
    SongRowDelegate *delegate = nullptr;
};

TEST_F(SongListProviderTest, ALoveSwipeIsSavedAndReachesEveryRowOfTheRecordingAsOneChange) {
    const apple::SongPtr first = resolved(QStringLiteral("51"), QStringLiteral("GBLST0000051"));
    const apple::SongPtr second = resolved(QStringLiteral("52"), QStringLiteral("GBLST0000052"));
    const apple::SongPtr third = resolved(QStringLiteral("53"), QStringLiteral("GBLST0000053"));
    // Row 3 shows the first recording again.
    build({{first}, {second}, {third}, {first}});
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    swipeOpen(0, 200);
    ASSERT_GT(delegate->revealed(), 0);
    press(SlideActionKind::like);
    // Already there before settle: the rows show the new rating without waiting for the save, and
    // rows 0 and 3 share one signal.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 0);
    EXPECT_EQ(changed.at(0).at(1).toModelIndex().row(), 3);
    EXPECT_EQ(model.data(model.index(3), SongListModel::RatingRole).toLongLong(), 1);
    settle();
    EXPECT_EQ(writes, QStringList{QStringLiteral("51=1")});
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("hint=1")});
    scheduler.advance(400);
    EXPECT_EQ(delegate->revealed(), 0);
}

TEST_F(SongListProviderTest, DislikingTheCurrentSongGoesThroughCurrentPlayAlone) {
    const apple::SongPtr song = resolved(QStringLiteral("54"), QStringLiteral("GBLST0000054"));
    build({{song}});
    // Set before the swipe, because being the current song is what sends the dislike to the host.
    host.setCurrent(song, services::common::PlayerStateType::play);
    swipeOpen(0, -200);
    ASSERT_LT(delegate->revealed(), 0);
    press(SlideActionKind::dislike);
    settle();
    EXPECT_EQ(host.calls,
              (QStringList{QStringLiteral("dislikeCurrent"), QStringLiteral("hint=-1")}));
    // No write may come from the provider here, or the same dislike would be sent by two ways.
    EXPECT_TRUE(writes.isEmpty());
}

} // namespace
} // namespace lirva::app::components::song
