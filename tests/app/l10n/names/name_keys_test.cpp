// The key list every name table shares: its size, its order and its exactness.
#include "app/l10n/names/name_catalogue.h"
#include "app/l10n/names/name_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

namespace lirva::app::l10n::names {
namespace {

// Pins down the key list that gives every name table its positions. The list is checked for its
// size, its order and the place of single keys, and then lookups through the English table show
// that a key matches only when it is written exactly.
TEST(NameKeysTest, Holds884KeysInCodeUnitOrder) {
    const auto &keys = nameKeys();
    ASSERT_EQ(keys.size(), 884U);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    // Sorting puts equal keys side by side, so comparing neighbours is enough to rule out
    // duplicates.
    EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
    const auto countries = std::count_if(
        keys.begin(), keys.end(), [](std::string_view key) { return key.starts_with("country_"); });
    const auto languages = std::count_if(
        keys.begin(), keys.end(), [](std::string_view key) { return key.starts_with("lang_"); });
    EXPECT_EQ(countries, 287);
    // 287 and 597 add up to 884, which leaves no room for a key with another prefix.
    EXPECT_EQ(languages, 597);
}

// The positions mark the edges of each block: digits sort before letters, so "country_830" at 32
// is followed by "country_AB" at 33, and languages start at 287.
TEST(NameKeysTest, KeepsTheKeysAtTheirPositions) {
    const auto &keys = nameKeys();
    const struct {
        std::size_t index;
        std::string_view key;
    } cases[] = {
        {0, "country_001"},  {32, "country_830"}, {33, "country_AB"},
        {286, "country_ZW"}, {287, "lang_AA"},    {883, "lang_ZZA"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(keys[c.index], c.key) << c.index;
    }
    // A key sorts before its own extensions, as "lang_AR" before "lang_ARC", but length does not
    // decide otherwise: "lang_ACE" precedes "lang_AE" because C is less than E.
    const std::string_view before[][2] = {{"lang_AR", "lang_ARC"},
                                          {"lang_ACE", "lang_AE"},
                                          {"lang_ZA", "lang_ZAP"},
                                          {"lang_ZGH", "lang_ZH"},
                                          {"lang_ZU", "lang_ZUN"}};
    for (const auto &pair : before) {
        const auto first = std::find(keys.begin(), keys.end(), pair[0]);
        const auto second = std::find(keys.begin(), keys.end(), pair[1]);
        ASSERT_NE(first, keys.end()) << pair[0];
        // A missing second key would give end(), which lies after every element and would let the
        // order check pass.
        ASSERT_NE(second, keys.end()) << pair[1];
        EXPECT_LT(first, second) << pair[0] << " before " << pair[1];
    }
}

TEST(NameKeysTest, MatchesKeysExactly) {
    NameCatalogue names;
    const NameTable *english = names.findExact(QStringLiteral("en"));
    ASSERT_NE(english, nullptr);
    EXPECT_EQ(english->find("lang_EN"), std::optional<std::string_view>("English"));
    EXPECT_EQ(english->find("country_DE"), std::optional<std::string_view>("Germany"));
    EXPECT_EQ(english->find("lang_GSW"), std::optional<std::string_view>("Swiss German"));
    for (const std::string_view absent :
         {"lang_en", "Lang_EN", "EN", "lang_EN ", " lang_EN", "DE", "country_de", "lang_MG",
          "lang_TW", "lang_IW", "country_XX", "country_", "lang_", ""}) {
        EXPECT_EQ(english->find(absent), std::nullopt) << absent;
    }
}

} // namespace
} // namespace lirva::app::l10n::names
