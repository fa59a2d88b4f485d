/*
 * Drives the search from query to shown results against a fake paged catalogue on a virtual clock.
 * SearchBloc hands a query to four TypeSearchBlocs, one per kind, which share one provider; the
 * provider calls answer(), which notes the request, sleeps and returns a page or throws. Tests
 * that need replies to overtake each other call load() on the artists bloc directly and set a
 * delay per query. A reply arrives only when the clock moves, so each test advances or settles
 * before it reads a state.
 */
#include "app/catalogue/search_bloc.h"
#include "app/catalogue/search_provider.h"
#include "app/services/network/https/https_exception.h"
#include "tests/support/run_task.h"
#include "utils/virtual_scheduler.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtCore/QSet>

namespace lirva::app::catalogue {
namespace {

using apple::Json;

// One request as the fake catalogue saw it.
struct SearchAsked {
    QString query;
    SearchType type;
    // The offset as text: "0" for a first page, "24" for the one after a full page.
    QString offset;
};

// A catalogue that answers each query after the delay set for it on the
// virtual clock, with pages of `pageSize` items and next links until
// `total`; a query in `failing` fails.
class SearchBlocTest : public ::testing::Test {
protected:
    SearchBlocTest()
        : provider([this](QString storeFront, QString query, SearchType type, QString offset) {
            return answer(storeFront, query, type, offset);
        }) {
        for (const SearchType type :
             {SearchType::artists, SearchType::albums, SearchType::songs, SearchType::playlists}) {
            // The kind's value is its index, which artists() relies on. The empty last member
            // means no ratings are filled in; the ratings test builds its own bloc with one.
            blocs[static_cast<std::size_t>(type)] = std::make_shared<TypeSearchBloc>(
                TypeSearchBloc::Deps{type, &provider, []() { return QStringLiteral("us"); }, {}});
        }
        search = std::make_unique<SearchBloc>(blocs);
    }

    // The arguments are taken by value because the coroutine reads them again after its sleep. The
    // request is noted before that sleep, so `asked` also counts requests that later fail or are
    // overtaken.
    QCoro::Task<SearchModel> answer(QString storeFront, QString query, SearchType type,
                                    QString offset) {
        asked.push_back({query, type, offset});
        EXPECT_EQ(storeFront, QStringLiteral("us"));
        co_await scheduler.sleepAsync(delays.value(query, 10));
        if (failing.contains(query)) {
            throw services::network::UnexpectedResponseException();
        }
        const int from = offset.toInt();
        // A page holds up to 24 items. With a total of 30, offset 0 gives 24 and offset 24 gives
        // 6; an offset past the total gives 0, not a negative count.
        const int n = std::max(0, std::min(24, total - from));
        Json data = Json::array();
        for (int i = 0; i < n; ++i) {
            const std::string id = query.toStdString() + "-" + std::to_string(from + i);
            data.push_back({{"id", id},
                            {"type", searchTypeName(type).toStdString()},
                            {"attributes", {{"name", id}, {"genreNames", Json::array()}}}});
        }
        Json part{{"data", data}};
        // The link is left out once the total is reached: 24 < 30 links to offset 24, while 24 + 6
        // = 30 ends the list.
        if (from + n < total) {
            part["next"] = "/v1/catalog/us/search?offset=" + std::to_string(from + n);
        }
        co_return SearchModel::fromJson({{searchTypeName(type).toStdString(), part}}, "us");
    }

    TypeSearchBloc &artists() { return *blocs[0]; }

    // Runs what is due now, without moving the clock.
    void drain() {
        // Alternates the two queues several times, since work run by one can post more to the
        // other.
        for (int turn = 0; turn < 5; ++turn) {
            QCoreApplication::processEvents();
            scheduler.runPending();
        }
    }

    // Runs the virtual clock on until every kind is idle.
    void settle() {
        // Each check first moves the clock 1 ms, so sleeping replies fall due. A bloc whose state
        // is still at version 0 is passed over; otherwise a test that loads artists alone could
        // wait on kinds it never started.
        ASSERT_TRUE(test::pumpUntil(
            [this]() {
                scheduler.advance(1);
                for (const auto &bloc : blocs) {
                    if (bloc->state().version() > 0 && bloc->state().isLoading()) {
                        return false;
                    }
                }
                return search->state().version() == 0 || !search->state().isLoading();
            },
            scheduler));
    }

    // Reads the artist list whatever the bloc's kind, and gives an empty list when there is no
    // data. An artist without an id still counts, as an empty string.
    [[nodiscard]] static QStringList ids(const TypeSearchBloc &bloc) {
        QStringList out;
        const auto &data = bloc.state().data();
        if (data && data->model.artists && data->model.artists->data) {
            for (const apple::Artist &artist : *data->model.artists->data) {
                out.push_back(artist.id.value_or(QString()));
            }
        }
        return out;
    }

    utils::VirtualScheduler scheduler;
    SearchProvider provider;
    std::array<std::shared_ptr<TypeSearchBloc>, kSearchTypeCount> blocs;
    std::unique_ptr<SearchBloc> search;
    std::vector<SearchAsked> asked;
    QHash<QString, qint64> delays;
    QSet<QString> failing;
    int total = 30;
};

// Each kind sends one request for its first page, so 24 of the 30 items show.
TEST_F(SearchBlocTest, QueryFansOutToTheFourKindsInOrder) {
    search->emplace<LoadSearchEvent>(QStringLiteral("mira"));
    settle();
    ASSERT_EQ(asked.size(), 4U);
    EXPECT_EQ(asked[0].type, SearchType::artists);
    EXPECT_EQ(asked[1].type, SearchType::albums);
    EXPECT_EQ(asked[2].type, SearchType::songs);
    EXPECT_EQ(asked[3].type, SearchType::playlists);
    for (const SearchAsked &request : asked) {
        EXPECT_EQ(request.offset, QStringLiteral("0"));
    }
    EXPECT_EQ(search->state().data(), QStringLiteral("mira"));
    EXPECT_EQ(ids(artists()).size(), 24);
}

// "mi" is due at 500 ms. "mira" starts at 50 and is due at 150, where the clock stands after the
// second advance. The later advance of 500 passes the due time of "mi", whose reply must change
// nothing.
TEST_F(SearchBlocTest, OvertakenReplyIsDroppedWhenItArrivesLast) {
    // The older query answers after the newer one: only the newer shows.
    delays.insert(QStringLiteral("mi"), 500);
    delays.insert(QStringLiteral("mira"), 100);
    artists().load(QStringLiteral("mi"), false);
    scheduler.advance(50);
    artists().load(QStringLiteral("mira"), false);
    scheduler.advance(100);
    ASSERT_TRUE(test::pumpUntil([this]() { return !artists().state().isLoading(); }, scheduler));
    EXPECT_EQ(artists().state().data()->query, QStringLiteral("mira"));
    scheduler.advance(500);
    drain();
    EXPECT_EQ(artists().state().data()->query, QStringLiteral("mira"));
    EXPECT_EQ(ids(artists()).front(), QStringLiteral("mira-0"));
    EXPECT_EQ(ids(artists()).size(), 24);
}

// At 150 ms the reply for "mi" is in, but "mira" is due at 500, so there is neither data nor an
// end to loading. Another 400 ms reaches 550.
TEST_F(SearchBlocTest, OvertakenReplyIsDroppedWhenItArrivesFirst) {
    delays.insert(QStringLiteral("mi"), 100);
    delays.insert(QStringLiteral("mira"), 500);
    artists().load(QStringLiteral("mi"), false);
    artists().load(QStringLiteral("mira"), false);
    scheduler.advance(150);
    drain();
    // The first reply came but is not the latest request's: still loading.
    EXPECT_TRUE(artists().state().isLoading());
    EXPECT_FALSE(artists().state().data().has_value());
    scheduler.advance(400);
    ASSERT_TRUE(test::pumpUntil([this]() { return !artists().state().isLoading(); }, scheduler));
    EXPECT_EQ(artists().state().data()->query, QStringLiteral("mira"));
}

// "mira" takes the default 10 ms and is shown well before "mi" fails at 300, so the late failure
// must not replace a good result.
TEST_F(SearchBlocTest, FailureOfAnOvertakenRequestShowsNoError) {
    failing.insert(QStringLiteral("mi"));
    delays.insert(QStringLiteral("mi"), 300);
    artists().load(QStringLiteral("mi"), false);
    artists().load(QStringLiteral("mira"), false);
    scheduler.advance(400);
    drain();
    EXPECT_FALSE(artists().state().error());
    EXPECT_EQ(artists().state().data()->query, QStringLiteral("mira"));
}

TEST_F(SearchBlocTest, NextPageContinuesFromTheNextLinkAndStopsAtTheEnd) {
    total = 30;
    artists().load(QStringLiteral("mira"), false);
    settle();
    // The second argument asks for the next page: items 24 to 29 join the first 24, and with no
    // further link the kind has ended.
    artists().load(QStringLiteral("mira"), true);
    settle();
    ASSERT_EQ(asked.size(), 2U);
    EXPECT_EQ(asked[1].offset, QStringLiteral("24"));
    EXPECT_EQ(ids(artists()).size(), 30);
    EXPECT_TRUE(artists().state().data()->model.isEnd(SearchType::artists));
    // Ended: a further page is not asked for, and loading stops.
    artists().load(QStringLiteral("mira"), true);
    settle();
    EXPECT_EQ(asked.size(), 2U);
    EXPECT_EQ(ids(artists()).size(), 30);
}

TEST_F(SearchBlocTest, SameQueryAgainGoesOnWithTheNextPageAndKeepsWhatWasPaged) {
    total = 30;
    search->emplace<LoadSearchEvent>(QStringLiteral("mira"));
    settle();
    asked.clear();
    // Return on the shown text, reopening the page and a retry all send the
    // query again: each kind asks for its next page, nothing is lost.
    search->emplace<LoadSearchEvent>(QStringLiteral("mira"));
    settle();
    ASSERT_EQ(asked.size(), 4U);
    for (const SearchAsked &request : asked) {
        EXPECT_EQ(request.offset, QStringLiteral("24"));
    }
    // A copy, because removeDuplicates() changes the list. It returns how many it removed, so 0
    // means no item is shown twice.
    QStringList shown = ids(artists());
    EXPECT_EQ(shown.size(), 30);
    EXPECT_EQ(shown.removeDuplicates(), 0);
    // Every kind has ended: the query once more asks for nothing.
    asked.clear();
    search->emplace<LoadSearchEvent>(QStringLiteral("mira"));
    settle();
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(ids(artists()).size(), 30);
    // Another query starts over from its first page.
    search->emplace<LoadSearchEvent>(QStringLiteral("lune"));
    settle();
    ASSERT_EQ(asked.size(), 4U);
    EXPECT_EQ(asked[0].offset, QStringLiteral("0"));
    EXPECT_EQ(ids(artists()).size(), 24);
}

TEST_F(SearchBlocTest, FailedRequestIsAnErrorAndTheSameQueryCanBeRetried) {
    failing.insert(QStringLiteral("mira"));
    search->emplace<LoadSearchEvent>(QStringLiteral("mira"));
    settle();
    EXPECT_TRUE(artists().state().error());
    EXPECT_FALSE(artists().state().data().has_value());
    failing.clear();
    // This event carries no query; the bloc sends the last one again.
    search->emplace<ReLoadSearchEvent>();
    settle();
    EXPECT_FALSE(artists().state().error());
    EXPECT_EQ(artists().state().data()->query, QStringLiteral("mira"));
    EXPECT_EQ(ids(artists()).size(), 24);
}

TEST_F(SearchBlocTest, EmptyQueryAnswersAtOnceAndDropsRepliesInFlight) {
    delays.insert(QStringLiteral("mira"), 300);
    artists().load(QStringLiteral("mira"), false);
    artists().load(QString(), false);
    test::pumpUntil([this]() { return !artists().state().isLoading(); }, scheduler);
    EXPECT_EQ(artists().state().data()->query, QString());
    // The one request is for "mira": an empty query never reaches the catalogue. It still
    // overtakes "mira", whose reply at 300 ms is dropped.
    EXPECT_EQ(asked.size(), 1U);
    scheduler.advance(400);
    drain();
    EXPECT_EQ(artists().state().data()->query, QString());
    EXPECT_TRUE(ids(artists()).isEmpty());
}

// The loaded songs pass through the ratings function before the state changes, so the first state
// that is no longer loading already has them rated. settle() watches just the fixture's blocs, so
// this test moves the clock itself.
TEST_F(SearchBlocTest, SongRatingsAreFilledBeforeSongsShow) {
    auto songs = std::make_shared<TypeSearchBloc>(TypeSearchBloc::Deps{
        SearchType::songs, &provider, []() { return QStringLiteral("us"); },
        [](std::vector<apple::SongPtr> found) -> QCoro::Task<std::vector<apple::SongPtr>> {
            std::vector<apple::SongPtr> rated;
            for (const apple::SongPtr &song : found) {
                rated.push_back(song->withRating(1));
            }
            co_return rated;
        }});
    songs->load(QStringLiteral("mira"), false);
    ASSERT_TRUE(test::pumpUntil(
        [&]() {
            scheduler.advance(1);
            return !songs->state().isLoading();
        },
        scheduler));
    const auto &data = songs->state().data();
    ASSERT_TRUE(data && data->model.songs && data->model.songs->data);
    ASSERT_FALSE(data->model.songs->data->empty());
    EXPECT_EQ(data->model.songs->data->front()->attributes->rating, 1);
}

} // namespace
} // namespace lirva::app::catalogue
