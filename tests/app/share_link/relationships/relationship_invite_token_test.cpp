// The invitation token in what a person pastes.
#include "app/share_link/relationships/relationship_invite_token.h"

#include <gtest/gtest.h>

namespace lirva::app::share_link::relationships {
namespace relationship_invite_token_test {

// One pasted text and the token expected from it, where nullopt means that the text is refused.
// The name becomes part of the test's name, so it must be unique and use only letters, digits and
// underscores.
struct TokenCase {
    const char *name;
    QString input;
    std::optional<QString> token;
};

class InviteTokenFromInput : public ::testing::TestWithParam<TokenCase> {};

// Compares optionals, so a refused input differs from one that yields an empty token.
TEST_P(InviteTokenFromInput, TakesTheTokenOfALinkOrABareCode) {
    EXPECT_EQ(relationshipInviteTokenFromInput(GetParam().input), GetParam().token);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, InviteTokenFromInput,
    ::testing::Values(
        TokenCase{"web_link_any_host", QStringLiteral("https://any.example/invite/Ab-9_x"),
                  QStringLiteral("Ab-9_x")},
        TokenCase{"query_and_fragment_ignored",
                  QStringLiteral("https://lirva.app/invite/tok?x=1#top"), QStringLiteral("tok")},
        TokenCase{"blanks_around_link", QStringLiteral("  https://lirva.app/invite/tok \n"),
                  QStringLiteral("tok")},
        TokenCase{"nothing_after_invite", QStringLiteral("https://lirva.app/invite"), std::nullopt},
        TokenCase{"empty_segment_after_invite", QStringLiteral("https://lirva.app/invite/"),
                  std::nullopt},
        TokenCase{"invite_twice", QStringLiteral("https://lirva.app/invite/a/invite/b"),
                  QStringLiteral("b")},
        TokenCase{"token_reads_invite", QStringLiteral("https://lirva.app/invite/invite"),
                  QStringLiteral("invite")},
        TokenCase{"bare_code_with_blanks", QStringLiteral("  AbC123 "), QStringLiteral("AbC123")},
        TokenCase{"code_with_inner_blank", QStringLiteral("Ab C123"), std::nullopt},
        TokenCase{"share_link", QStringLiteral("https://lirva.app/share/AbC"), std::nullopt},
        TokenCase{"app_link", QStringLiteral("lirvaapp://invite/tok"), QStringLiteral("tok")},
        TokenCase{"empty", QString(), std::nullopt},
        TokenCase{"blanks", QStringLiteral(" \t "), std::nullopt},
        // Tokens the backend never issues are refused before any request.
        TokenCase{"encoded_slash", QStringLiteral("https://lirva.app/invite/a%2Fb"), std::nullopt},
        TokenCase{"dot_in_code", QStringLiteral("tok.en"), std::nullopt},
        TokenCase{"cyrillic_code", QStringLiteral("жук"), std::nullopt},
        TokenCase{"code_of_129", QString(129, QLatin1Char('a')), std::nullopt},
        TokenCase{"code_of_128", QString(128, QLatin1Char('a')), QString(128, QLatin1Char('a'))},
        TokenCase{"text_of_2049", QString(2049, QLatin1Char('a')), std::nullopt}),
    [](const ::testing::TestParamInfo<TokenCase> &info) { return std::string(info.param.name); });

} // namespace relationship_invite_token_test
} // namespace lirva::app::share_link::relationships
