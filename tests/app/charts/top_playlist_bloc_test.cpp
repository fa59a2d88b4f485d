/*
 * Drives the chart bloc through its paging with a scripted provider in place of the network. Each
 * test sets how many playlists exist, which offset fails or a fixed answer, sends load events, and
 * then checks both the bloc's state and the list of requests. The pages hold up to 100 playlists.
 */
#include "app/charts/top_playlist_bloc.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

namespace lirva::app::charts {
namespace {

// A chart answer with `count` playlists from `first` on.
Json chartAnswer(int first, int count) {
    // The ids follow the offset, so chartAnswer(100, 2) gives pl.c100 and pl.c101. A count of 0
    // still sends one chart, with empty data, which differs from sending no chart.
    Json data = Json::array();
    for (int i = first; i < first + count; ++i) {
        data.push_back({{"id", "pl.c" + std::to_string(i)},
                        {"type", "playlists"},
                        {"attributes", {{"name", "Chart " + std::to_string(i)}}}});
    }
    return Json{{"results", {{"playlists", Json::array({{{"name", "Top"}, {"data", data}}})}}}};
}

// The charts of a storefront with `total` playlists, by offset; the asked
// offsets are kept.
class TopPlaylistBlocTest : public ::testing::Test {
protected:
    TopPlaylistBlocTest()
        : provider([this](QString storeFront,
                          int offset) -> QCoro::Task<std::optional<TopPlaylistsResponse>> {
            // Noted before the failure is thrown, so failed requests are in the list too.
            asked.push_back(storeFront + QLatin1Char('@') + QString::number(offset));
            if (failAt == offset) {
                throw std::runtime_error("network");
            }
            // With 250 in total the offsets 0, 100 and 200 give 100, 100 and 50; past the end the
            // difference is negative and becomes 0.
            const int count = std::clamp(total - offset, 0, 100);
            co_return TopPlaylistsResponse::fromJson(answer ? *answer : chartAnswer(offset, count),
                                                     storeFront);
        })
        , bloc(provider, [this]() { return storeFront; }) {}

    void load(bool reload) {
        // The version is read before the event is added. Waiting only for the loading flag to be
        // down could succeed before the event is handled, so the version must also rise by two.
        const int before = bloc.state().version();
        bloc.add(std::make_shared<LoadTopPlaylistEvent>(reload));
        ASSERT_TRUE(test::pumpUntil([this, before]() {
            return bloc.state().version() >= before + 2 && !bloc.state().isLoading();
        }));
    }

    int total = 250;
    int failAt = -1;
    std::optional<Json> answer;
    QString storeFront = QStringLiteral("us");
    QStringList asked;
    TopPlaylistProvider provider;
    // Declared last because it is built with the provider, which in turn reads the fields above.
    TopPlaylistBloc bloc;
};

TEST_F(TopPlaylistBlocTest, TwoFullPagesThenNoThirdRequest) {
    load(false);
    load(false);
    ASSERT_TRUE(bloc.state().data());
    EXPECT_EQ(bloc.state().data()->count(), 200U);
    EXPECT_FALSE(bloc.state().data()->hasReachedMax);
    // 50 more playlists exist and the end is not marked as reached, yet the bloc stops by itself
    // at 200.
    load(false);
    EXPECT_EQ(asked, (QStringList{"us@0", "us@100"}));
    EXPECT_EQ(bloc.state().data()->count(), 200U);
}

TEST_F(TopPlaylistBlocTest, AShortFirstPageReachesTheEndAtOnce) {
    total = 57;
    load(false);
    EXPECT_EQ(bloc.state().data()->count(), 57U);
    EXPECT_TRUE(bloc.state().data()->hasReachedMax);
    const std::vector<apple::Playlist> tiles =
        bloc.state().data()->dataPlaylistsWithAll(QStringLiteral("All Top Playlists"));
    // The 57 playlists come after one added tile, which carries all of them as its resources.
    ASSERT_EQ(tiles.size(), 58U);
    EXPECT_EQ(tiles[0].id, QStringLiteral("id.all"));
    ASSERT_TRUE(tiles[0].resources);
    EXPECT_EQ(tiles[0].resources->size(), 57U);
}

TEST_F(TopPlaylistBlocTest, AnEmptyChartListIsAnEmptyChartNotAFailure) {
    answer = Json{{"results", {{"playlists", Json::array()}}}};
    load(false);
    ASSERT_TRUE(bloc.state().data());
    EXPECT_EQ(bloc.state().error(), nullptr);
    EXPECT_EQ(bloc.state().data()->count(), 0U);
    EXPECT_TRUE(bloc.state().data()->hasReachedMax);
}

TEST_F(TopPlaylistBlocTest, AFailedFirstPageIsAnErrorAndARefreshRecovers) {
    failAt = 0;
    bloc.add(std::make_shared<LoadTopPlaylistEvent>(false));
    ASSERT_TRUE(test::pumpUntil([this]() { return bloc.state().error() != nullptr; }));
    EXPECT_FALSE(bloc.state().isLoading());
    failAt = -1;
    // Read after the failure, so that only the steps of the refresh are counted.
    const int before = bloc.state().version();
    bloc.add(std::make_shared<RefreshTopPlaylistEvent>());
    ASSERT_TRUE(test::pumpUntil([this, before]() {
        return bloc.state().version() >= before + 2 && !bloc.state().isLoading();
    }));
    EXPECT_EQ(bloc.state().error(), nullptr);
    EXPECT_EQ(bloc.state().data()->count(), 100U);
}

TEST_F(TopPlaylistBlocTest, AFailedLaterPageEndsThePagingWithWhatWasLoaded) {
    load(false);
    // The same exception as on a first page, but with data present it becomes the end of the list
    // and no error.
    failAt = 100;
    load(false);
    EXPECT_EQ(bloc.state().error(), nullptr);
    EXPECT_EQ(bloc.state().data()->count(), 100U);
    EXPECT_TRUE(bloc.state().data()->hasReachedMax);
}

TEST_F(TopPlaylistBlocTest, AnotherStorefrontStartsAgainFromTheFirstPage) {
    load(false);
    storeFront = QStringLiteral("de");
    load(false);
    // The second request is de@0, not de@100: the offset belongs to the storefront it was counted
    // in.
    EXPECT_EQ(asked, (QStringList{"us@0", "de@0"}));
    EXPECT_EQ(bloc.state().data()->storeFront, QStringLiteral("de"));
}

} // namespace
} // namespace lirva::app::charts
