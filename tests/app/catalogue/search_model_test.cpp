/*
 * Checks how search pages merge into one model and when a kind of result counts as finished. The
 * helpers build page parts as JSON, SearchModel::fromJson parses them, and addMore folds each page
 * into the model so far and returns the result. A table then compares presence, count, end and
 * next offset for one kind after its last page. The other tests cover a page that carries a single
 * kind, a receiver left unchanged by a merge, and copies of the songs in a view.
 */
#include "app/catalogue/search_model.h"

#include <gtest/gtest.h>

namespace lirva::app::catalogue {
namespace {

using apple::Json;

// A page part of `n` items of a kind, with a next link when `next` is set.
Json searchPart(const char *kind, int n, int offset, bool next) {
    Json data = Json::array();
    for (int i = 0; i < n; ++i) {
        // Numbering goes on from the offset, so a page of 24 at offset 24 holds ids 24 to 47 and
        // no id repeats across pages.
        const std::string id = std::string(kind) + std::to_string(offset + i);
        data.push_back({{"id", id},
                        {"type", kind},
                        {"attributes", {{"name", id}, {"genreNames", Json::array()}}}});
    }
    Json part{{"href", "/v1/catalog/us/search"}, {"data", data}};
    if (next) {
        // The link points just past this page: offset 24 with 11 items gives 35.
        part["next"] = "/v1/catalog/us/search?offset=" + std::to_string(offset + n);
    }
    return part;
}

// A full page part whose next link names `nextText` as its offset.
Json searchPartLinking(const char *kind, int offset, const std::string &nextText) {
    // Built without a link so that any text can be set as the offset, even one that goes backwards
    // or is no usable number. At 24 items the page is never too short, so the link alone decides
    // whether the kind ends.
    Json part = searchPart(kind, 24, offset, false);
    part["next"] = "/v1/catalog/us/search?offset=" + nextText;
    return part;
}

struct SearchMergeCase {
    const char *name;
    // The parts of the pages merged one after another; an absent kind is
    // missing from its page, a null page is a page that gave nothing.
    std::vector<Json> pages;
    SearchType type;
    bool exists;
    int count;
    bool ended;
    // Kept as text because nextOffset() gives back what the link said, even where it exceeds every
    // integer type. It is "0" when there was no link.
    const char *offset;
};

class SearchMergeTest : public ::testing::TestWithParam<SearchMergeCase> {};

// Each row starts from an empty model and merges its pages in order. addMore() returns the merged
// model and leaves the old one as it was, so the result has to be assigned back.
TEST_P(SearchMergeTest, MergesByTheRulesOfItsKind) {
    const SearchMergeCase &c = GetParam();
    SearchModel model;
    for (const Json &page : c.pages) {
        // A null page stands for a request that gave nothing, which is not the same as an empty
        // object, a page that arrived without any kind. Both leave absent albums absent, but a
        // null page also ends albums that already have items.
        if (page.is_null()) {
            model = model.addMore(std::nullopt);
        } else {
            model = model.addMore(SearchModel::fromJson(page, QStringLiteral("us")));
        }
    }
    // Presence is separate from the count. A page without artists or songs gives them an empty
    // list, so they are present with 0 items, while albums stay absent. A song part with no items
    // leaves no song list, yet an album part with no items leaves an empty list that has ended.
    EXPECT_EQ(model.has(c.type), c.exists);
    EXPECT_EQ(model.count(c.type), c.count);
    // A page that is too short ends its kind even if it carries a link. On a first page 11 artists
    // end and 12 go on, while songs end at 6 and go on at 7. A later page is held to a higher
    // limit: 11 songs after a full page end the list at 24 + 11 = 35, though a first page of 7
    // would go on.
    EXPECT_EQ(model.isEnd(c.type), c.ended);
    // The offset is reported even once the kind has ended: 11 artists with a link still give "11".
    // isEnd() therefore has to be asked before the offset is used for another request.
    EXPECT_EQ(model.nextOffset(c.type), QString::fromLatin1(c.offset));
}

// The short page rows set a link, so the length alone ends them. The link rows use full pages, so
// the link alone decides: it has to move forward from the page that carried it. From offset 24, a
// link to 48 goes on, while 24 and 0 both end the kind, as does a number too large to read. In all
// these cases the items already merged are kept, so the count stays at 24 or 48.
INSTANTIATE_TEST_SUITE_P(
    Cases, SearchMergeTest,
    ::testing::Values(
        SearchMergeCase{"FirstPageOf11ArtistsEnds",
                        {{{"artists", searchPart("artists", 11, 0, true)}}},
                        SearchType::artists,
                        true,
                        11,
                        true,
                        "11"},
        SearchMergeCase{"FirstPageOf12ArtistsGoesOn",
                        {{{"artists", searchPart("artists", 12, 0, true)}}},
                        SearchType::artists,
                        true,
                        12,
                        false,
                        "12"},
        SearchMergeCase{"FirstPageOf11AlbumsEnds",
                        {{{"albums", searchPart("albums", 11, 0, true)}}},
                        SearchType::albums,
                        true,
                        11,
                        true,
                        "11"},
        SearchMergeCase{"FirstPageOf11PlaylistsEnds",
                        {{{"playlists", searchPart("playlists", 11, 0, true)}}},
                        SearchType::playlists,
                        true,
                        11,
                        true,
                        "11"},
        SearchMergeCase{"FirstPageOf6SongsEnds",
                        {{{"songs", searchPart("songs", 6, 0, true)}}},
                        SearchType::songs,
                        true,
                        6,
                        true,
                        "6"},
        SearchMergeCase{"FirstPageOf7SongsGoesOn",
                        {{{"songs", searchPart("songs", 7, 0, true)}}},
                        SearchType::songs,
                        true,
                        7,
                        false,
                        "7"},
        SearchMergeCase{"LaterPageOf11SongsEnds",
                        {{{"songs", searchPart("songs", 24, 0, true)}},
                         {{"songs", searchPart("songs", 11, 24, true)}}},
                        SearchType::songs,
                        true,
                        35,
                        true,
                        "35"},
        SearchMergeCase{"TwoFullPagesAppendAndGoOn",
                        {{{"artists", searchPart("artists", 24, 0, true)}},
                         {{"artists", searchPart("artists", 24, 24, true)}}},
                        SearchType::artists,
                        true,
                        48,
                        false,
                        "48"},
        // Without a next link the kind is over: asking again would start it
        // from offset 0 and show its first page twice.
        SearchMergeCase{"FullPageWithoutNextLinkEnds",
                        {{{"playlists", searchPart("playlists", 24, 0, false)}}},
                        SearchType::playlists,
                        true,
                        24,
                        true,
                        "0"},
        SearchMergeCase{"MissingArtistsAreEmptyAndEnded",
                        {Json::object()},
                        SearchType::artists,
                        true,
                        0,
                        true,
                        "0"},
        SearchMergeCase{"MissingAlbumsStayAbsentAndNotEnded",
                        {Json::object()},
                        SearchType::albums,
                        false,
                        0,
                        false,
                        "0"},
        SearchMergeCase{"MissingSongsAreEmptyAndEnded",
                        {Json::object()},
                        SearchType::songs,
                        true,
                        0,
                        true,
                        "0"},
        SearchMergeCase{"EmptySongPartLeavesNoSongList",
                        {{{"songs", {{"data", Json::array()}}}}},
                        SearchType::songs,
                        false,
                        0,
                        false,
                        "0"},
        SearchMergeCase{"EmptyAlbumPartEndsAnEmptyList",
                        {{{"albums", {{"data", Json::array()}}}}},
                        SearchType::albums,
                        true,
                        0,
                        true,
                        "0"},
        SearchMergeCase{"NoPageEndsExistingAlbums",
                        {{{"albums", searchPart("albums", 24, 0, true)}}, Json()},
                        SearchType::albums,
                        true,
                        24,
                        true,
                        "24"},
        SearchMergeCase{
            "NoPageLeavesAbsentAlbumsAbsent", {Json()}, SearchType::albums, false, 0, false, "0"},
        SearchMergeCase{"NoPageEndsPlaylists", {Json()}, SearchType::playlists, true, 0, true, "0"},
        // A next link back to a page already shown ends the kind: asking it
        // would show its items twice, and again without end.
        SearchMergeCase{"NextLinkToTheFirstPageEnds",
                        {{{"artists", searchPartLinking("artists", 0, "0")}}},
                        SearchType::artists,
                        true,
                        24,
                        true,
                        "0"},
        SearchMergeCase{"NextLinkBackToTheSamePageEnds",
                        {{{"songs", searchPartLinking("songs", 0, "24")}},
                         {{"songs", searchPartLinking("songs", 24, "24")}}},
                        SearchType::songs,
                        true,
                        48,
                        true,
                        "24"},
        SearchMergeCase{"NextLinkBackToAnEarlierPageEnds",
                        {{{"albums", searchPartLinking("albums", 0, "24")}},
                         {{"albums", searchPartLinking("albums", 24, "0")}}},
                        SearchType::albums,
                        true,
                        48,
                        true,
                        "0"},
        SearchMergeCase{
            "NextLinkBeyondAnyOffsetEnds",
            {{{"playlists", searchPartLinking("playlists", 0, "99999999999999999999999")}}},
            SearchType::playlists,
            true,
            24,
            true,
            "99999999999999999999999"},
        SearchMergeCase{"NextLinkForwardGoesOn",
                        {{{"playlists", searchPartLinking("playlists", 0, "24")}},
                         {{"playlists", searchPartLinking("playlists", 24, "48")}}},
                        SearchType::playlists,
                        true,
                        48,
                        false,
                        "48"}),
    [](const ::testing::TestParamInfo<SearchMergeCase> &info) {
        // The name becomes part of the test's name, so GoogleTest needs each one to be unique and
        // made of letters and digits.
        return std::string(info.param.name);
    });

TEST(SearchModel, PageOfOneKindEndsTheKindsItLacks) {
    // Every kind merges the whole page: a page answering artists alone ends
    // the songs and playlists it does not carry.
    const SearchModel model = SearchModel().addMore(
        SearchModel::fromJson({{"artists", searchPart("artists", 24, 0, true)}}, "us"));
    EXPECT_FALSE(model.isEnd(SearchType::artists));
    EXPECT_TRUE(model.isEnd(SearchType::songs));
    EXPECT_TRUE(model.isEnd(SearchType::playlists));
    // Albums are the exception: missing from the page, they stay absent and get no empty list, so
    // they are not marked as ended either.
    EXPECT_FALSE(model.has(SearchType::albums));
}

// Both models are read after the merge: the first still counts 24 and the second 48, so adding the
// new page may not write into a list the two share.
TEST(SearchModel, MergingLeavesTheReceiverAsItWas) {
    const SearchModel first = SearchModel().addMore(
        SearchModel::fromJson({{"artists", searchPart("artists", 24, 0, true)}}, "us"));
    const SearchModel second = first.addMore(
        SearchModel::fromJson({{"artists", searchPart("artists", 24, 24, true)}}, "us"));
    EXPECT_EQ(first.count(SearchType::artists), 24);
    EXPECT_EQ(second.count(SearchType::artists), 48);
}

TEST(SearchViewModel, CopiesOfSongsAreNewObjectsInOrder) {
    const SearchModel model = SearchModel().addMore(
        SearchModel::fromJson({{"songs", searchPart("songs", 3, 0, false)}}, "us"));
    const SearchViewModel view{model, QStringLiteral("q")};
    const std::vector<apple::SongPtr> copies = view.getCopySongs();
    ASSERT_EQ(copies.size(), 3U);
    // Compares pointers: the copy must be another object than the model's own song.
    EXPECT_NE(copies[0], (*model.songs->data)[0]);
    // Ids count from 0, so the third copy is songs2, which shows that the order was kept.
    EXPECT_EQ(copies[2]->id, QStringLiteral("songs2"));
    // A default view has no song list at all, and copying from it gives an empty vector.
    EXPECT_TRUE(SearchViewModel{}.getCopySongs().empty());
}

} // namespace
} // namespace lirva::app::catalogue
