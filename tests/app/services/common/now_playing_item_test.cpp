/*
 * Checks how a loosely typed map from the player becomes a now-playing item, and how the item is
 * written back and compared. Reading tolerates text in place of numbers and flags for some fields,
 * and turns values it cannot use into empty fields instead of failing. A map without content, or a
 * value that is no map, gives no item at all. The last test covers the text forms of the playback
 * enums and the order in which the repeat and shuffle states follow each other.
 */
#include "app/services/common/now_playing_item.h"
#include "app/services/common/playback_types.h"
#include "toolkit/value.h"

#include <gtest/gtest.h>

namespace lirva::app::services::common {
namespace {

using toolkit::Value;

// The map has no "id", so the store id fills it, whereas "title" is present and wins over the
// player's own title. The text "TRUE" counts as a flag whatever its case, the isrc is trimmed and
// put in upper case, and the absent rating and play count become 0, not null.
TEST(NowPlayingItem, ReadsOwnKeysThenThePlayerProperties) {
    const auto item = NowPlayingItem::fromMap(Value{{"MPMediaItemPropertyPlaybackStoreID", "42"},
                                                    {"title", "Own"},
                                                    {"MPMediaItemPropertyTitle", "Player"},
                                                    {"MPMediaItemPropertyMediaType", 1},
                                                    {"isCloudItem", "TRUE"},
                                                    {"isrc", " usabc1234567 "},
                                                    {"playbackEntryId", "e1"}});
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(item->id, QStringLiteral("42"));
    EXPECT_EQ(item->title, QStringLiteral("Own"));
    EXPECT_EQ(item->mediaType, MediaType::audio);
    EXPECT_EQ(item->isCloudItem, true);
    EXPECT_EQ(item->isrc, QStringLiteral("USABC1234567"));
    EXPECT_EQ(item->rating, 0);
    EXPECT_EQ(item->playCount, 0);
}

// The fields after present are compared only when an item is expected.
struct NowPlayingCase {
    const char *name;
    Value map;
    bool present;
    std::optional<QString> id;
    std::optional<qint64> rating;
    MediaType mediaType;
};

class NowPlayingItemTable : public ::testing::TestWithParam<NowPlayingCase> {};

TEST_P(NowPlayingItemTable, ReadsTheAnswer) {
    const auto &c = GetParam();
    const auto item = NowPlayingItem::fromMap(c.map);
    // A wrong presence ends the test here, before the item is looked into.
    ASSERT_EQ(item.has_value(), c.present);
    if (item) {
        EXPECT_EQ(item->id, c.id);
        EXPECT_EQ(item->rating, c.rating);
        EXPECT_EQ(item->mediaType, c.mediaType);
    }
}

// A missing rating gives 0, but one that is present and unreadable, such as "high", gives null. An
// empty or nested id still yields an item, only without an id. The text "2049" is read as a
// number; it is 2048 + 1, and although 1 alone gives audio, the sum gives video.
INSTANTIATE_TEST_SUITE_P(
    Cases, NowPlayingItemTable,
    ::testing::Values(
        NowPlayingCase{"null", Value(nullptr), false, std::nullopt, std::nullopt, MediaType::none},
        NowPlayingCase{"emptyMap", Value::object(), false, std::nullopt, std::nullopt,
                       MediaType::none},
        NowPlayingCase{"list", Value::array({1}), false, std::nullopt, std::nullopt,
                       MediaType::none},
        NowPlayingCase{"emptyId", Value{{"id", ""}}, true, std::nullopt, 0, MediaType::none},
        NowPlayingCase{"ratingNotANumber", Value{{"id", "1"}, {"rating", "high"}}, true,
                       QStringLiteral("1"), std::nullopt, MediaType::none},
        NowPlayingCase{"video", Value{{"id", "1"}, {"mediaType", "2049"}, {"rating", 3}}, true,
                       QStringLiteral("1"), 3, MediaType::video},
        NowPlayingCase{"nestedValues", Value{{"id", Value::object()}, {"title", Value::array()}},
                       true, std::nullopt, 0, MediaType::none}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(NowPlayingItem, ThePreviewFlagIsReadOnlyAsAFlagAndWrittenBackWhenSet) {
    const auto preview = NowPlayingItem::fromMap(Value{{"id", "1"}, {"isPreview", true}});
    ASSERT_TRUE(preview.has_value());
    EXPECT_EQ(preview->isPreview, true);
    EXPECT_EQ(preview->toMap()["isPreview"], Value(true));
    // Unlike isCloudItem, this flag does not accept text: "true" leaves it unset, and an unset
    // flag adds no key to the written map.
    const auto text = NowPlayingItem::fromMap(Value{{"id", "1"}, {"isPreview", "true"}});
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->isPreview, std::nullopt);
    EXPECT_FALSE(text->toMap().contains("isPreview"));
}

TEST(NowPlayingItem, EqualityLooksAtIdTypeTitleAndEntry) {
    NowPlayingItem a;
    a.id = QStringLiteral("1");
    a.title = QStringLiteral("T");
    a.artist = QStringLiteral("A");
    NowPlayingItem b = a;
    // The artist and album title differ from here on, yet the items stay equal; the entry id alone
    // then makes them unequal.
    b.artist = QStringLiteral("B");
    b.albumTitle = QStringLiteral("X");
    EXPECT_EQ(a, b);
    b.playbackEntryId = QStringLiteral("e2");
    EXPECT_NE(a, b);
}

TEST(NowPlayingItem, MapKeepsNullsAndNamesTheMediaType) {
    NowPlayingItem item;
    item.id = QStringLiteral("1");
    item.mediaType = MediaType::audio;
    const Value map = item.toMap();
    // Fields without a value are written as null and still count among the 15 keys, so a reader
    // finds the same keys for a nearly empty item.
    EXPECT_EQ(map.size(), 15U);
    EXPECT_EQ(map["mediaType"], "MediaType.audio");
    EXPECT_TRUE(map["title"].is_null());
}

TEST(PlaybackTypes, TextFormsAndCycles) {
    EXPECT_EQ(toString(RepeatState::all), QStringLiteral("RepeatState.all"));
    EXPECT_EQ(toString(CallType::init_player), QStringLiteral("CallType.init_player"));
    EXPECT_EQ(audioQualityFromNative(QStringLiteral("dolbyAtmos")),
              PlaybackAudioQuality::dolbyAtmos);
    // The match is case-sensitive: a capital D is enough to make the quality unknown, as is a
    // missing name.
    EXPECT_EQ(audioQualityFromNative(QStringLiteral("DolbyAtmos")), PlaybackAudioQuality::unknown);
    EXPECT_EQ(audioQualityFromNative(std::nullopt), PlaybackAudioQuality::unknown);
    // Three steps lead back to the start: none, all, one, none.
    EXPECT_EQ(nextRepeat(RepeatState::none), RepeatState::all);
    EXPECT_EQ(nextRepeat(RepeatState::all), RepeatState::one);
    EXPECT_EQ(nextRepeat(RepeatState::one), RepeatState::none);
    EXPECT_EQ(nextShuffle(ShuffleState::none), ShuffleState::shuffle);
}

} // namespace
} // namespace lirva::app::services::common
