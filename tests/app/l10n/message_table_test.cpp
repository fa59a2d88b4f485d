// The stored form of a table: what is read, and what is refused because it
// disagrees with the key list.
#include "app/l10n/message_table.h"

#include <gtest/gtest.h>

namespace lirva::app::l10n {
namespace {

// Checks how MessageTable::fromJson turns JSON into a table and how the stored messages become
// text. Failures come at two levels: a bad entry is dropped and reported as a problem while the
// table survives, but a malformed document yields no table at all. Messages that were accepted are
// then applied to arguments, and argumentText is checked on its own for the text each kind of JSON
// value gives. All calls to apply share one set of English plural rules, built on the first use.
const PluralRules &englishRules() {
    static const PluralRules rules(QStringLiteral("en"));
    return rules;
}

struct RefusedCase {
    const char *name;
    // One bare member without outer braces, such as "albums": 3. The test splices it in after the
    // valid album entry and closes both objects itself.
    QByteArray messages; // the "messages" object
    QString problem;     // expected start of the one problem
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RefusedCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const RefusedCase &c, std::ostream *os) {
    *os << c.name;
}

class RefusedEntryTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedEntryTest, LeavesTheEntryOutAndKeepsTheRest) {
    const QByteArray json =
        R"({"localeName": "xx", "messages": {"album": "Albumo", )" + GetParam().messages + "}}";
    const auto result = MessageTable::fromJson(json);
    ASSERT_TRUE(result.table);
    // Must stop here on a wrong count, since first() below needs a non-empty list.
    ASSERT_EQ(result.problems.size(), 1) << result.problems.join(u'\n').toStdString();
    EXPECT_TRUE(result.problems.first().startsWith(GetParam().problem))
        << result.problems.first().toStdString();
    EXPECT_EQ(result.table->size(), 1);
    // The size alone could be met by the refused entry, so the survivor is looked up by its key.
    ASSERT_NE(result.table->find(QStringLiteral("album")), nullptr);
}

// An object of plural forms is refused outright for authorSelectedCount, while for
// artistReleaseSongCount the complaints concern the forms inside it. The case name becomes the
// test suffix, so it must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Entries, RefusedEntryTest,
    ::testing::Values(
        RefusedCase{"unknown_key", R"("required_error": "x")",
                    "required_error: not in the key list"},
        RefusedCase{"fixed_key_with_pieces", R"("albums": ["x", 0])",
                    "albums: must be a fixed text"},
        RefusedCase{"function_key_as_fixed", R"("shareJoinError": "x")",
                    "shareJoinError: must take"},
        RefusedCase{"argument_out_of_range", R"("shareJoinError": ["x", 1])",
                    "shareJoinError: reads argument"},
        RefusedCase{"plural_for_plain_function", R"("authorSelectedCount": {"other": ["x", 0]})",
                    "authorSelectedCount: must not be a plural"},
        RefusedCase{"plural_without_other", R"("artistReleaseSongCount": {"one": "x"})",
                    "artistReleaseSongCount: plural forms need"},
        RefusedCase{"unknown_category",
                    R"("artistReleaseSongCount": {"other": [0], "several": [0]})",
                    "artistReleaseSongCount: unknown plural category"},
        RefusedCase{"negative_index", R"("shareJoinError": ["x", -1])",
                    "shareJoinError: a piece must be"},
        RefusedCase{"number_as_message", R"("albums": 3)", "albums: a message must be"}),
    [](const ::testing::TestParamInfo<RefusedCase> &info) { return std::string(info.param.name); });

// The four inputs are unfinished JSON, an array as the root, a missing localeName and an array in
// place of the messages object.
TEST(MessageTableTest, RefusesMalformedTables) {
    for (const QByteArray &json :
         {QByteArray("{"), QByteArray("[]"), QByteArray(R"({"messages": {}})"),
          QByteArray(R"({"localeName": "xx", "messages": []})")}) {
        const auto result = MessageTable::fromJson(json);
        EXPECT_FALSE(result.table) << json.toStdString();
        EXPECT_FALSE(result.problems.isEmpty());
    }
}

TEST(MessageTableTest, AppliesEachKindOfMessage) {
    const auto result = MessageTable::fromJson(R"({"localeName": "xx", "messages": {
    "albums": "Alben",
    "spotifyTracksCount": [1, " Titel von ", 0],
    "stationHistoryTrackCount": ["Titel: ", 0]
  }})");
    ASSERT_TRUE(result.table);
    // A refused entry would be absent from the table, and the find calls below are dereferenced
    // without a null check.
    ASSERT_TRUE(result.problems.isEmpty());
    const MessageTable &table = *result.table;
    EXPECT_EQ(table.find(QStringLiteral("albums"))->apply({}, englishRules()), u"Alben");
    // Arguments may stand in any order the wording needs.
    EXPECT_EQ(
        table.find(QStringLiteral("spotifyTracksCount"))->apply({"Mia", "12"}, englishRules()),
        u"12 Titel von Mia");
    // A count key may use one form for every number.
    EXPECT_EQ(table.find(QStringLiteral("stationHistoryTrackCount"))->apply({7}, englishRules()),
              u"Titel: 7");
    // Piece 1 needs a second argument and only one is given: apply must throw instead of returning
    // a text with a gap.
    EXPECT_THROW(
        (void)table.find(QStringLiteral("spotifyTracksCount"))->apply({"Mia"}, englishRules()),
        std::invalid_argument);
}

struct ArgumentCase {
    const char *name;
    // Keeps the JSON type of the value, so 3.0 is stored as a double and tests another path than
    // an integer 3 would.
    nlohmann::ordered_json argument;
    QString expected;
};

void PrintTo(const ArgumentCase &c, std::ostream *os) {
    *os << c.name;
}

class ArgumentTextTest : public ::testing::TestWithParam<ArgumentCase> {};
TEST_P(ArgumentTextTest, FormatsPlainly) {
    EXPECT_EQ(argumentText(GetParam().argument), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(
    Arguments, ArgumentTextTest,
    ::testing::Values(ArgumentCase{"text", "caf\u00e9", QStringLiteral("caf\u00e9")},
                      ArgumentCase{"empty_text", "", ""},
                      ArgumentCase{"integer_no_grouping", 1234567, "1234567"},
                      ArgumentCase{"negative", -42, "-42"}, ArgumentCase{"whole_double", 3.0, "3"},
                      ArgumentCase{"fraction", 2.5, "2.5"}, ArgumentCase{"boolean", true, "true"},
                      ArgumentCase{"null", nullptr, "null"}),
    [](const ::testing::TestParamInfo<ArgumentCase> &info) {
        return std::string(info.param.name);
    });

} // namespace
} // namespace lirva::app::l10n
