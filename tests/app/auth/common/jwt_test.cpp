/*
 * Feeds hand-made tokens to the usable-token check and to the parser, then tests claim lookup and
 * nonces directly. Two tables pair a token with its expected outcome, and the suites run one test
 * for each row. The current time is passed in as a constant, so no result depends on the machine's
 * clock. Malformed tokens give false from the check but an exception from the parser.
 */
#include "app/auth/common/jwt.h"
#include "app/auth/common/secure_random.h"
#include "tests/app/auth/auth_test_support.h"

#include <QtCore/QSet>

namespace lirva::app::auth {
namespace {

using test_support::jwtExpiringAt;
using test_support::jwtWithPayload;

// The literal payloads below use 1,800,000,000, which is 100,000,000 seconds later, so those rows
// can fail for their shape alone and not for their time.
constexpr qint64 kJwtNow = 1'700'000'000;

struct UsableCase {
    // Becomes the suffix of the test's name, so it must be unique in its table and hold just
    // letters, digits and underscores.
    const char *name;
    QString token;
    bool usable;
};

class JwtUsableTokenTest : public ::testing::TestWithParam<UsableCase> {};

TEST_P(JwtUsableTokenTest, OnlyThreePartsWithAnIntegerExpInTheFutureAreUsable) {
    EXPECT_EQ(ApiOld::isUsableToken(GetParam().token, kJwtNow), GetParam().usable);
}

// The bound is strict: an exp of now + 1 is usable, an exp equal to now is not.
// 18446744073709551615 is 2^64 - 1, which would turn into -1 if it were forced into a signed
// 64-bit value, yet it must count as the future. "eyJle" has five characters, and 5 mod 4 = 1 is a
// length that no base64 text can have.
INSTANTIATE_TEST_SUITE_P(
    Shapes, JwtUsableTokenTest,
    ::testing::Values(
        UsableCase{"one_second_ahead", jwtExpiringAt(kJwtNow + 1), true},
        UsableCase{"an_hour_ahead", jwtExpiringAt(kJwtNow + 3600), true},
        UsableCase{"expiring_now", jwtExpiringAt(kJwtNow), false},
        UsableCase{"expired", jwtExpiringAt(kJwtNow - 60), false},
        UsableCase{"beyond_signed_64_bits", jwtWithPayload(R"({"exp":18446744073709551615})"),
                   true},
        UsableCase{"exp_as_text", jwtWithPayload(R"({"exp":"1800000000"})"), false},
        UsableCase{"exp_as_real", jwtWithPayload(R"({"exp":1800000000.0})"), false},
        UsableCase{"no_exp", jwtWithPayload(R"({"iss":"team"})"), false},
        UsableCase{"array_payload", jwtWithPayload(R"([1800000000])"), false},
        UsableCase{"payload_not_json", jwtWithPayload("exp=1800000000"), false},
        UsableCase{"payload_not_utf8",
                   jwtWithPayload(QByteArray("{\"exp\":1800000000,\"n\":\"\xff\"}")), false},
        UsableCase{"two_parts", QStringLiteral("eyJhbGciOiJFUzI1NiJ9.eyJleHAiOjE4MDAwMDAwMDB9"),
                   false},
        UsableCase{"four_parts", jwtExpiringAt(kJwtNow + 60) + QStringLiteral(".x"), false},
        UsableCase{"payload_one_mod_four", QStringLiteral("a.eyJle.b"), false},
        UsableCase{"payload_not_base64", QStringLiteral("a.e$J!.b"), false},
        UsableCase{"empty", QString(), false}),
    [](const ::testing::TestParamInfo<UsableCase> &info) { return std::string(info.param.name); });

struct ParseCase {
    const char *name;
    QString token;
    const char *message;
};

class JwtParseFailureTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(JwtParseFailureTest, UnreadableTokensFailWithTheirMessage) {
    try {
        (void)Jwt::parse(GetParam().token);
        FAIL() << "parsed";
    } catch (const JwtFormatError &error) {
        EXPECT_STREQ(error.what(), GetParam().message);
    }
}

// "[1]" and a quoted string are valid JSON but not objects, so they get another message than
// "{UserId", which is not JSON at all.
INSTANTIATE_TEST_SUITE_P(
    Shapes, JwtParseFailureTest,
    ::testing::Values(ParseCase{"two_parts", QStringLiteral("a.b"), "invalid token"},
                      ParseCase{"length_five", QStringLiteral("a.abcde.c"),
                                "Illegal base64url string!\""},
                      ParseCase{"array", jwtWithPayload("[1]"), "invalid payload"},
                      ParseCase{"text", jwtWithPayload("\"UserId\""), "invalid payload"},
                      ParseCase{"not_json", jwtWithPayload("{UserId"), "invalid payload encoding"}),
    [](const ::testing::TestParamInfo<ParseCase> &info) { return std::string(info.param.name); });

TEST(JwtClaimsTest, PayloadsAreReadFromBase64UrlWithoutPadding) {
    // "?>" encodes to "Pz4" in base64url: '-' and '_' must be mapped back.
    const utils::Json claims = Jwt::parse(jwtWithPayload(R"({"UserId":"u?>","n":1})"));
    // The payload is 22 bytes long, which gives 30 characters where padded base64 has 32, so the
    // parser has to cope with the two missing "=".
    EXPECT_EQ(claims["UserId"], "u?>");
    EXPECT_FALSE(Jwt::parse(std::optional<QString>()).has_value());
}

TEST(JwtClaimsTest, AClaimCountsWhenItsTextFormIsNotEmpty) {
    const utils::Json claims{{"empty", ""}, {"number", 42}, {"text", "u1"}, {"null", nullptr}};
    EXPECT_FALSE(Jwt::hasNonEmptyClaim(claims, "empty"));
    EXPECT_TRUE(Jwt::hasNonEmptyClaim(claims, "number"));
    EXPECT_TRUE(Jwt::hasNonEmptyClaim(claims, "text"));
    // Null counts as empty, just like a missing key, while the number 42 counts through its text
    // "42".
    EXPECT_FALSE(Jwt::hasNonEmptyClaim(claims, "null"));
    EXPECT_FALSE(Jwt::hasNonEmptyClaim(claims, "missing"));
}

TEST(SecureRandomTest, NoncesHave32CharactersOfTheAlphabetAndDoNotRepeat) {
    const QString alphabet =
        QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-._");
    QSet<QString> seen;
    QSet<QChar> used;
    // A uniform draw misses a given character 6,400 times in a row with a chance of (64/65)^6400,
    // about e^-99, so the check for all 65 does not fail by bad luck.
    for (int i = 0; i < 200; ++i) {
        const QString nonce = SecureRandom::nonce(32);
        ASSERT_EQ(nonce.size(), 32);
        for (const QChar c : nonce) {
            ASSERT_TRUE(alphabet.contains(c)) << int(c.unicode());
            used.insert(c);
        }
        seen.insert(nonce);
    }
    EXPECT_EQ(seen.size(), 200);
    // 6,400 draws from 65 characters reach every one of them.
    EXPECT_EQ(used.size(), 65);
}

} // namespace
} // namespace lirva::app::auth
