#include "utils/json_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace lirva::utils {
namespace json_text_test {

struct TextAtCase {
    std::string name;
    std::string map;
    std::optional<QString> expected;
};

class TextAtTest : public ::testing::TestWithParam<TextAtCase> {};

TEST_P(TextAtTest, ReadsTheMemberAsText) {
    const TextAtCase &c = GetParam();
    EXPECT_EQ(jsonTextAt(JsonSync::decode(c.map), "key"), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Members, TextAtTest,
    ::testing::Values(TextAtCase{"text", R"({"key":"Ünïcode text"})",
                                 QStringLiteral("Ünïcode text")},
                      TextAtCase{"emptyText", R"({"key":""})", QString()},
                      TextAtCase{"integer", R"({"key":42})", QStringLiteral("42")},
                      TextAtCase{"negative", R"({"key":-7})", QStringLiteral("-7")},
                      TextAtCase{"boolean", R"({"key":false})", QStringLiteral("false")},
                      TextAtCase{"list", R"({"key":[1,"a"]})", QStringLiteral("[1,\"a\"]")},
                      TextAtCase{"object", R"({"key":{"a":1}})", QStringLiteral("{\"a\":1}")},
                      TextAtCase{"null", R"({"key":null})", std::nullopt},
                      TextAtCase{"absent", R"({"other":"x"})", std::nullopt},
                      TextAtCase{"notAnObject", R"(["key"])", std::nullopt},
                      TextAtCase{"bareText", R"("key")", std::nullopt}),
    [](const ::testing::TestParamInfo<TextAtCase> &info) { return info.param.name; });

} // namespace json_text_test
} // namespace lirva::utils
