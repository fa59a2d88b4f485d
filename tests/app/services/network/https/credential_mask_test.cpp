// What the request log may show of a body or an address: every credential
// masked, everything else readable.

#include "app/services/network/https/credential_mask.h"

#include <gtest/gtest.h>

namespace lirva::app::services::network {
namespace {

// The body as sent and the body as the log may show it. Both are decoded before they are compared,
// so spacing in these texts does not matter.
struct CredentialMaskBodyCase {
    const char *name;
    const char *body;
    const char *logged;
};

class CredentialMaskBodies : public ::testing::TestWithParam<CredentialMaskBodyCase> {};

TEST_P(CredentialMaskBodies, MaskSecretsAndKeepTheRest) {
    const CredentialMaskBodyCase &c = GetParam();
    const utils::Json masked =
        CredentialMask::maskJson(utils::JsonSync::decode(QString::fromUtf8(c.body)));
    EXPECT_EQ(masked, utils::JsonSync::decode(QString::fromUtf8(c.logged)));
}

// The cases come in pairs that mark the limits of the mask. A text under "value" is hidden, but
// the number 1 of a rating stays. "state" is hidden, but "playerState" stays, so a key that merely
// ends in the word is not enough. The refresh token sits in an object within an array, which shows
// that the mask goes down through both.
INSTANTIATE_TEST_SUITE_P(
    Cases, CredentialMaskBodies,
    ::testing::Values(
        CredentialMaskBodyCase{"push_token", R"({"value":"abc123"})", R"({"value":"[REDACTED]"})"},
        CredentialMaskBodyCase{"rating_value_stays", R"({"attributes":{"value":1}})",
                               R"({"attributes":{"value":1}})"},
        CredentialMaskBodyCase{"exchange_state", R"({"code":"c","state":"s","other":"o"})",
                               R"({"code":"[REDACTED]","state":"[REDACTED]","other":"o"})"},
        CredentialMaskBodyCase{"nested_refresh_token", R"({"a":[{"refreshToken":"r"}]})",
                               R"({"a":[{"refreshToken":"[REDACTED]"}]})"},
        CredentialMaskBodyCase{"player_state_object_stays", R"({"playerState":{"playing":true}})",
                               R"({"playerState":{"playing":true}})"}),
    [](const ::testing::TestParamInfo<CredentialMaskBodyCase> &info) {
        return std::string(info.param.name);
    });

TEST(CredentialMaskUrl, MasksTheStateAndTokensOfAQuery) {
    const QString logged = CredentialMask::maskUrl(
        QUrl(QStringLiteral("https://api.example/cb?state=s1&code=c1&lang=en")));
    // "s1" and "c1" occur nowhere else in the address, so their absence proves that the values
    // were masked, while the harmless language parameter has to survive unchanged.
    EXPECT_FALSE(logged.contains(QStringLiteral("s1")));
    EXPECT_FALSE(logged.contains(QStringLiteral("c1")));
    EXPECT_TRUE(logged.contains(QStringLiteral("lang=en")));
}

} // namespace
} // namespace lirva::app::services::network
