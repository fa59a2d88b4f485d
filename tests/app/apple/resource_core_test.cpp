/*
 * Pins down the value types that the Apple models share: paging links, artwork colours, play
 * parameters, notes, previews, relationships and the loaded state. Most checks feed a small Json
 * value to a reader and compare either the fields or the dumped text, so both the casts and the
 * written key order are fixed. Bad input ends in one of three ways, depending on the type: the
 * field is left unset, the whole value is absent, or an exception is thrown. Tables of cases print
 * their input on failure.
 */
#include "app/apple/common/resource.h"
#include "app/apple/common/resource_values.h"
#include "utils/base_exception.h"

#include <gtest/gtest.h>

namespace lirva::app::apple {
namespace {

TEST(ResourceCore, OffsetIsTheNumberOfTheNextLink) {
    struct Case {
        std::optional<QString> next;
        std::optional<QString> expected;
    };
    // The offset is found in the middle or at the end of the query and stays text. A link without
    // one, or no link at all, gives nothing.
    const Case cases[] = {
        {QStringLiteral("search?term=x&offset=25&types=songs"), QStringLiteral("25")},
        {QStringLiteral("/v1/catalog/us/albums/1/tracks?offset=300"), QStringLiteral("300")},
        {QStringLiteral("search?term=x&types=songs"), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        ResponseRoot root;
        root.next = c.next;
        EXPECT_EQ(root.offset(), c.expected)
            << c.next.value_or(QStringLiteral("<none>")).toStdString();
    }
}

TEST(ResourceCore, ArtworkColoursReadSixOrEightDigitsAndWriteAlphaFirst) {
    struct Case {
        Json bgColor;
        std::optional<std::string> written;
    };
    // Six digits gain an opaque FF alpha in front, so 1a2b3c becomes FF1A2B3C; eight digits
    // already start with their alpha. The word "null", five digits and non-hex letters are not
    // colours.
    const Case cases[] = {
        {"1a2b3c", "FF1A2B3C"}, {"#1a2b3c", "FF1A2B3C"}, {"801a2b3c", "801A2B3C"},
        {"null", std::nullopt}, {"1a2b3", std::nullopt}, {"zz2b3c", std::nullopt},
    };
    for (const Case &c : cases) {
        const Artwork artwork = Artwork::fromMap(Json{{"bgColor", c.bgColor}});
        const Json written = artwork.toMap();
        if (c.written) {
            EXPECT_EQ(written.at("bgColor"), *c.written) << c.bgColor;
        } else {
            // An unreadable colour is dropped on reading, so nothing is written back and the
            // values derived from the background are absent too.
            EXPECT_FALSE(written.contains("bgColor")) << c.bgColor;
            EXPECT_FALSE(artwork.isDarkBackground().has_value());
            EXPECT_FALSE(artwork.shadows().has_value());
        }
    }
}

TEST(ResourceCore, ArtworkWritesItsKeysInOrderAndFillsTheTemplate) {
    const Artwork artwork = Artwork::fromMap(Json{{"url", "https://img/{w}x{h}.jpg"},
                                                  {"height", "300"},
                                                  {"width", 300.5},
                                                  {"textColor1", "ffffff"},
                                                  {"bgColor", "000000"}});
    // The string "300" is accepted as a whole number, but the width of 300.5 is dropped, not
    // rounded.
    EXPECT_EQ(artwork.height, 300);
    EXPECT_FALSE(artwork.width.has_value());
    // The one size fills both placeholders and is cut to a whole number: 120.7 gives 120, where
    // rounding would give 121.
    EXPECT_EQ(artwork.imageUrl(120.7), QStringLiteral("https://img/120x120.jpg"));
    EXPECT_EQ(
        artwork.toMap().dump(),
        R"({"height":300,"url":"https://img/{w}x{h}.jpg","bgColor":"FF000000","textColor1":"FFFFFFFF"})");
    EXPECT_EQ(artwork.isDarkBackground(), true);
    ASSERT_TRUE(artwork.shadows().has_value());
    EXPECT_EQ(artwork.shadows()->size(), 4U);
    EXPECT_DOUBLE_EQ(artwork.shadows()->front().blurRadius, 100.0);
}

TEST(ResourceCore, LuminanceOfWhiteAndMidGrey) {
    EXPECT_EQ(Artwork::fromMap(Json{{"bgColor", "ffffff"}}).isDarkBackground(), false);
    // sRGB 188 is just above a relative luminance of 0.5; 187 just below.
    EXPECT_EQ(Artwork::fromMap(Json{{"bgColor", "bcbcbc"}}).isDarkBackground(), false);
    // For a grey the luminance equals one linearised channel. 187 / 255 is 0.733, and ((0.733 +
    // 0.055) / 1.055) ^ 2.4 is about 0.497; the same sum for 188 gives about 0.503.
    EXPECT_EQ(Artwork::fromMap(Json{{"bgColor", "bbbbbb"}}).isDarkBackground(), true);
}

TEST(ResourceCore, IsLibraryReadsTheBooleanCasts) {
    struct Case {
        Json value;
        std::optional<bool> expected;
    };
    // 1, true and the word "true" in any case of letters count as true. Other numbers and words
    // are false, not missing; an array cannot be cast and leaves the field unset.
    const Case cases[] = {
        {1, true},
        {true, true},
        {"TRUE", true},
        {0, false},
        {"yes", false},
        {2, false},
        {Json::array(), std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(PlayParameters::fromMap(Json{{"isLibrary", c.value}}).isLibrary, c.expected)
            << c.value;
    }
}

TEST(ResourceCore, PlayParametersAndNotesRoundTripInKeyOrder) {
    // The keys are deliberately out of order here, since the output must follow the order of toMap
    // and not that of the input.
    const Json params = {{"kind", "song"},    {"catalogId", "1001"}, {"id", "i.abc"},
                         {"isLibrary", true}, {"versionHash", "v1"}, {"globalId", "g1"}};
    EXPECT_EQ(
        PlayParameters::fromMap(params).toMap().dump(),
        R"({"id":"i.abc","isLibrary":true,"globalId":"g1","catalogId":"1001","versionHash":"v1","kind":"song"})");
    // The number 12 is read into a text field and so comes back quoted.
    EXPECT_EQ(EditorialNotes::fromMap(Json{{"short", "S"}, {"standard", 12}}).toMap().dump(),
              R"({"standard":"12","short":"S"})");
}

TEST(ResourceCore, PreviewTakesItsArtworkFromItself) {
    // There is no artwork key in the map: the preview's artwork is read from the preview's own
    // map, so both share the url.
    const Preview withUrl = Preview::fromMap(Json{{"url", "https://a/1.m4a"}});
    ASSERT_TRUE(withUrl.artwork.has_value());
    EXPECT_EQ(withUrl.artwork->url, QStringLiteral("https://a/1.m4a"));
    // A width alone is not enough to make an artwork; without a url it stays absent.
    const Preview without = Preview::fromMap(Json{{"width", 10}});
    EXPECT_FALSE(without.url.has_value());
    EXPECT_FALSE(without.artwork.has_value());
}

TEST(ResourceCore, RelationshipMetaKeepsANullTotal) {
    // An unset total is still written, as null, whereas an artwork leaves its unset colours out.
    EXPECT_EQ(RelationshipMeta{}.toMap().dump(), R"({"total":null})");
    EXPECT_EQ(RelationshipMeta::fromMap(Json{{"total", 12}})->total, 12);
    EXPECT_FALSE(RelationshipMeta::fromMap(Json("x")).has_value());
}

TEST(ResourceCore, RelationshipResponseRequiresItsData) {
    // The two failures differ in type: a missing list is a RequiredException, a list with an
    // unreadable element a ResourceReadError.
    EXPECT_THROW((void)RelationshipResponse::fromMap(Json{{"href", "x"}}),
                 utils::RequiredException);
    EXPECT_THROW((void)RelationshipResponse::fromMap(Json{{"data", Json::array({1})}}),
                 ResourceReadError);
    const auto empty = RelationshipResponse::fromMap(Json{{"data", Json::array()}});
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->data.empty());
    // A null value means no relationship at all and does not throw, unlike an object that lacks
    // its data.
    EXPECT_FALSE(RelationshipResponse::fromMap(Json()).has_value());
}

TEST(ResourceCore, LoadedStateReadsIndexOrNameAndRefusesTheRest) {
    // The index follows the order unload, loaded, unavailable, counted from 0, so reordering the
    // states would change what stored numbers mean.
    EXPECT_EQ(LoadedStates::fromJson(Json(2)), LoadedState::unavailable);
    EXPECT_EQ(LoadedStates::fromJson(Json("LOADED")), LoadedState::loaded);
    EXPECT_EQ(LoadedStates::toString(LoadedState::unload), QStringLiteral("LoadedState.unload"));
    // 3 and -1 lie just outside the range 0 to 2, and 1.5 must not be cut down to 1.
    for (const Json &bad : {Json(3), Json(-1), Json("done"), Json(1.5), Json::array()}) {
        EXPECT_THROW((void)LoadedStates::fromJson(bad), utils::RequiredException) << bad;
    }
}

} // namespace
} // namespace lirva::app::apple
