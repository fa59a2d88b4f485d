/*
 * Checks how NextFunction::fillByNext follows next links and merges pages, using album responses
 * held in memory instead of a server. A test puts the later pages into NextFunctionPages by
 * offset, then hands fillByNext the first response and the table's fetcher. The result is read
 * from that same first response, which is changed in place, and the recorded offsets show which
 * fetches were made and how many.
 */
#include "app/apple/album/album_lists.h"
#include "app/services/network/https/apis/next_function.h"
#include "tests/app/services/network/https/apis/apis_services_test_support.h"

namespace lirva::app::services::network {
namespace {

// A response of one page: albums named by `ids`, linking to `next`.
apple::AlbumResponse nextFunctionPage(std::vector<const char *> ids, const char *next) {
    apple::AlbumResponse page;
    std::vector<apple::Album> albums;
    for (const char *id : ids) {
        apple::Album album;
        album.id = QString::fromLatin1(id);
        albums.push_back(album);
    }
    // The list is set even when it is empty, which differs from a response whose data is absent.
    page.data = albums;
    // A null pointer leaves next unset, which marks the last page.
    if (next != nullptr) {
        page.next = QString::fromLatin1(next);
    }
    return page;
}

// Pages by offset; each fetch is recorded. No page for an unknown offset.
struct NextFunctionPages {
    std::map<QString, apple::AlbumResponse> byOffset;
    std::vector<std::optional<QString>> asked;

    // The returned function holds a pointer to this object, so the object must outlive it and any
    // task it started. The tests keep it as a local until runTask has returned.
    NextFunction<apple::AlbumResponse>::PageFetcher fetcher() {
        return
            [this](
                std::optional<QString> offset) -> QCoro::Task<std::optional<apple::AlbumResponse>> {
                // Recorded before the lookup, so a fetch that finds no page counts too.
                asked.push_back(offset);
                // An absent offset is looked up under the empty string, while the record above
                // keeps it apart from an empty one.
                const auto found = byOffset.find(offset.value_or(QString()));
                if (found == byOffset.end()) {
                    co_return std::nullopt;
                }
                co_return found->second;
            };
    }
};

std::vector<QString> nextFunctionIds(const apple::AlbumResponse &response) {
    std::vector<QString> ids;
    // Absent data gives an empty list, and an album without an id gives an empty string, so the
    // number of ids equals the number of albums.
    for (const apple::Album &album : response.data.value_or(std::vector<apple::Album>{})) {
        ids.push_back(album.id.value_or(QString()));
    }
    return ids;
}

TEST(NextFunctionTest, TheOffsetOfTheNextLinkIsAskedOnceAndThePagesAreMerged) {
    ApisServicesTestLogger logger;
    NextFunctionPages pages;
    pages.byOffset[QStringLiteral("100")] = nextFunctionPage({"b"}, nullptr);
    apple::AlbumResponse first = nextFunctionPage({"a"}, "/v1/me/library/albums?offset=100");
    test::runTask(NextFunction<apple::AlbumResponse>::fillByNext(&first, pages.fetcher(), &logger,
                                                                 QStringLiteral("test")));
    ASSERT_EQ(pages.asked.size(), 1U);
    // The fetcher is given the bare offset 100, not the link it was read from.
    EXPECT_EQ(pages.asked[0], QStringLiteral("100"));
    EXPECT_EQ(nextFunctionIds(first),
              (std::vector<QString>{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_FALSE(first.next.has_value());
    EXPECT_EQ(first.lastPageLoaded, true);
    EXPECT_TRUE(logger.records.empty());
}

TEST(NextFunctionTest, AnAbsentPageStopsThereAndThePagesSoFarAreMerged) {
    ApisServicesTestLogger logger;
    NextFunctionPages pages;
    // This page links to offset 2, which has no entry in the table, so the second fetch returns
    // nothing.
    pages.byOffset[QStringLiteral("1")] = nextFunctionPage({"b"}, "x?offset=2");
    apple::AlbumResponse first = nextFunctionPage({"a"}, "x?offset=1");
    test::runTask(NextFunction<apple::AlbumResponse>::fillByNext(&first, pages.fetcher(), &logger,
                                                                 QStringLiteral("test")));
    // Offsets 1 and 2 were both asked. The missing page adds no albums but does not undo the merge
    // either, and the result still counts as fully loaded.
    EXPECT_EQ(pages.asked.size(), 2U);
    EXPECT_EQ(nextFunctionIds(first),
              (std::vector<QString>{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(first.lastPageLoaded, true);
}

TEST(NextFunctionTest, PagesThatLinkInACircleAreEachFetchedOnce) {
    ApisServicesTestLogger logger;
    NextFunctionPages pages;
    // The first response leads to 10, whose page leads to 20, whose page leads back to 10. That
    // offset has been asked already, so the paging stops after two fetches and album b is not
    // added twice.
    pages.byOffset[QStringLiteral("10")] = nextFunctionPage({"b"}, "x?offset=20");
    pages.byOffset[QStringLiteral("20")] = nextFunctionPage({"c"}, "x?offset=10");
    apple::AlbumResponse first = nextFunctionPage({"a"}, "x?offset=10");
    test::runTask(NextFunction<apple::AlbumResponse>::fillByNext(&first, pages.fetcher(), &logger,
                                                                 QStringLiteral("test")));
    EXPECT_EQ(pages.asked.size(), 2U);
    EXPECT_EQ(
        nextFunctionIds(first),
        (std::vector<QString>{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(logger.count(QStringLiteral("repeating the offset 10")), 1);
}

TEST(NextFunctionTest, AFirstResponseWithoutDataStillCollectsTheLaterPages) {
    ApisServicesTestLogger logger;
    NextFunctionPages pages;
    pages.byOffset[QStringLiteral("5")] = nextFunctionPage({"b"}, nullptr);
    // Left without data, unlike a page built from an empty id list, so the merge has to create the
    // list before it can add to it.
    apple::AlbumResponse first;
    first.next = QStringLiteral("x?offset=5");
    test::runTask(NextFunction<apple::AlbumResponse>::fillByNext(&first, pages.fetcher(), &logger,
                                                                 QStringLiteral("test")));
    EXPECT_EQ(nextFunctionIds(first), (std::vector<QString>{QStringLiteral("b")}));
}

TEST(NextFunctionTest, AFailingPageLeavesTheFirstResponseUnchanged) {
    ApisServicesTestLogger logger;
    apple::AlbumResponse first = nextFunctionPage({"a"}, "x?offset=100");
    NextFunction<apple::AlbumResponse>::PageFetcher failing =
        [](std::optional<QString>) -> QCoro::Task<std::optional<apple::AlbumResponse>> {
        throw std::runtime_error("page failed");
        // Never reached, but a co_return makes this lambda a coroutine. Without it the exception
        // would leave the call itself instead of the task that fillByNext awaits.
        co_return std::nullopt;
    };
    EXPECT_THROW(test::runTask(NextFunction<apple::AlbumResponse>::fillByNext(
                     &first, failing, &logger, QStringLiteral("test"))),
                 std::runtime_error);
    // The link and the single album are still there, so nothing is written to the first response
    // before the pages have been fetched.
    EXPECT_EQ(first.next, QStringLiteral("x?offset=100"));
    EXPECT_EQ(nextFunctionIds(first).size(), 1U);
}

} // namespace
} // namespace lirva::app::services::network
