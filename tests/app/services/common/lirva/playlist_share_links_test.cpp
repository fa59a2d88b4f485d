/*
 * Checks the helpers behind playlist sharing without a server or service object. They decide
 * whether an id has a public link, derive a name-based UUID, build the key under which a share is
 * remembered, pick the owner that goes into that key, and recognise the ids of shared playlists.
 * The UUID and key tests compare with fixed results, so a change in how the hashed text is put
 * together shows up as a failure.
 */
#include "app/services/common/lirva/playlist_share_cache.h"
#include "app/services/common/lirva/playlist_share_links.h"

#include <QtCore/QUuid>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace lirva::app::services::common::lirva {
namespace {

// Has no trailing slash, because the link builder adds "/playlist/..." or "/album/..." itself.
const QString kShareLinksOrigin = QStringLiteral("https://lirva.example");

// An expected value of nullopt means that the list has no public link.
struct PublicShareLinkCase {
    const char *name;
    std::optional<QString> id;
    bool composite;
    std::optional<QString> expected;
};

class PublicShareLinkTest : public ::testing::TestWithParam<PublicShareLinkCase> {};

TEST_P(PublicShareLinkTest, GivesTheSiteLinkOnlyForListsTheSiteCanShow) {
    const PublicShareLinkCase &c = GetParam();
    EXPECT_EQ(publicPlaylistShareUrl(kShareLinksOrigin, c.id, QStringLiteral("us"), c.composite),
              c.expected);
}

// The id's form chooses the path: digits alone and "sp.a-" lead to /album, while "pl.", "sp.p-",
// "lv.a-" and "ai.m-" lead to /playlist. An id starting with "p." gets no link, so the check must
// tell "p." from "pl.". The composite flag overrides the form: "pl.u-123" has a link when the flag
// is false and none when it is true. In the encoded case each slash becomes %2F and the question
// mark %3F, while the dots stay.
INSTANTIATE_TEST_SUITE_P(
    Ids, PublicShareLinkTest,
    ::testing::Values(
        PublicShareLinkCase{"catalogue", QStringLiteral("pl.u-123"), false,
                            QStringLiteral("https://lirva.example/playlist/us/pl.u-123")},
        PublicShareLinkCase{"catalogue_composite", QStringLiteral("pl.u-123"), true, std::nullopt},
        PublicShareLinkCase{"imported", QStringLiteral("sp.p-9"), false,
                            QStringLiteral("https://lirva.example/playlist/us/sp.p-9")},
        PublicShareLinkCase{"shared", QStringLiteral("lv.a-4"), false,
                            QStringLiteral("https://lirva.example/playlist/us/lv.a-4")},
        PublicShareLinkCase{"kept", QStringLiteral("ai.m-5"), false,
                            QStringLiteral("https://lirva.example/playlist/us/ai.m-5")},
        PublicShareLinkCase{"numeric_album", QStringLiteral("1440857781"), false,
                            QStringLiteral("https://lirva.example/album/us/1440857781")},
        PublicShareLinkCase{"imported_album", QStringLiteral("sp.a-7"), false,
                            QStringLiteral("https://lirva.example/album/us/sp.a-7")},
        PublicShareLinkCase{"library", QStringLiteral("p.AbCd"), false, std::nullopt},
        PublicShareLinkCase{"absent", std::nullopt, false, std::nullopt},
        // A hostile id stays one segment of the link.
        PublicShareLinkCase{"encoded", QStringLiteral("pl.a/../x?y"), false,
                            QStringLiteral("https://lirva.example/playlist/us/pl.a%2F..%2Fx%3Fy")}),
    [](const ::testing::TestParamInfo<PublicShareLinkCase> &info) { return info.param.name; });

// nameSpace is the text form of a UUID and is parsed before use, while text is hashed as raw
// bytes.
struct NameBasedUuidCase {
    const char *name;
    const char *nameSpace;
    QByteArray text;
    const char *expected;
};

class NameBasedUuidTest : public ::testing::TestWithParam<NameBasedUuidCase> {};

// Vectors: the DNS-namespace example of RFC 4122's errata and values computed
// independently (Python's uuid.uuid5).
TEST_P(NameBasedUuidTest, MatchesKnownVectors) {
    const NameBasedUuidCase &c = GetParam();
    // The result is compared as text, so it must be lowercase and without the braces that
    // QUuid::toString adds by default.
    EXPECT_EQ(nameBasedUuidText(QUuid(QString::fromLatin1(c.nameSpace)), c.text),
              QString::fromLatin1(c.expected));
}

// The third group of each expected value starts with 5, the version digit of a SHA-1 name-based
// UUID. The namespaces differ in one digit, 6ba7b810 against 6ba7b811, so the last case also shows
// that the namespace takes part in the hash.
INSTANTIATE_TEST_SUITE_P(
    Vectors, NameBasedUuidTest,
    ::testing::Values(NameBasedUuidCase{"dns_example", "6ba7b810-9dad-11d1-80b4-00c04fd430c8",
                                        "www.example.com", "2ed6657d-e927-568b-95e1-2665a8aea6a2"},
                      NameBasedUuidCase{"dns_python", "6ba7b810-9dad-11d1-80b4-00c04fd430c8",
                                        "python.org", "886313e1-3b8a-5372-9b90-0c9aee199e5d"},
                      NameBasedUuidCase{"url", "6ba7b811-9dad-11d1-80b4-00c04fd430c8",
                                        "https://lirva.example/playlist",
                                        "392638d9-05c0-5458-bc45-ca62c5fbeb21"}),
    [](const ::testing::TestParamInfo<NameBasedUuidCase> &info) { return info.param.name; });

// The fixed hashes pin the exact text that is hashed. Adding a space after a comma, swapping two
// fields or writing "é" as an escape would give other keys, and shares remembered under the old
// ones would no longer be found. The input "US" is hashed as "us" and " Road Mix " as "Road Mix".
TEST(PlaylistShareMemoKeyTest, HashesTheCompactArrayOfOwnerStorefrontNameAndIsrcs) {
    // uuid5(NAMESPACE_URL, '["user:u-1","us","Road Mix",["USRC17607839","GBAYE0601498"]]')
    EXPECT_EQ(PlaylistShareCache::memoKey(
                  QStringLiteral("user:u-1"), QStringLiteral("US"), QStringLiteral(" Road Mix "),
                  {QStringLiteral("USRC17607839"), QStringLiteral("GBAYE0601498")}),
              QStringLiteral("playlistShare.v1.75efae52-cf03-5dea-835d-228435f0170f"));
    // Quotes escaped, non-ASCII kept, repeats kept.
    EXPECT_EQ(PlaylistShareCache::memoKey(
                  QStringLiteral("device:d-9"), QStringLiteral("de"),
                  QStringLiteral("Café \"Nacht\""),
                  {QStringLiteral("DEA620900001"), QStringLiteral("DEA620900001")}),
              QStringLiteral("playlistShare.v1.162ac9ec-35ed-5766-9a5e-a685d35010c3"));
}

// Storefront and name are normalised before hashing, so " US " and "  Mix " give the same key as
// "us" and "Mix". The song list is hashed in its given order, so A1, B2 and B2, A1 count as
// different playlists, and another owner also changes the key.
TEST(PlaylistShareMemoKeyTest, BlanksAndCaseDoNotMatterButOrderDoes) {
    const std::vector<QString> songs{QStringLiteral("A1"), QStringLiteral("B2")};
    const QString key = PlaylistShareCache::memoKey(QStringLiteral("user:1"), QStringLiteral("us"),
                                                    QStringLiteral("Mix"), songs);
    EXPECT_EQ(PlaylistShareCache::memoKey(QStringLiteral("user:1"), QStringLiteral(" US "),
                                          QStringLiteral("  Mix "), songs),
              key);
    EXPECT_NE(PlaylistShareCache::memoKey(QStringLiteral("user:1"), QStringLiteral("us"),
                                          QStringLiteral("Mix"),
                                          {QStringLiteral("B2"), QStringLiteral("A1")}),
              key);
    EXPECT_NE(PlaylistShareCache::memoKey(QStringLiteral("user:2"), QStringLiteral("us"),
                                          QStringLiteral("Mix"), songs),
              key);
}

// An empty UserId counts as missing and falls through to DeviceId. The "user:" and "device:"
// prefixes keep a user and a device with the same id apart.
TEST(PlaylistShareOwnerKeyTest, PrefersTheUserThenTheDevice) {
    EXPECT_EQ(playlistShareOwnerKey(utils::Json{{"UserId", "u7"}, {"DeviceId", "d1"}}),
              QStringLiteral("user:u7"));
    EXPECT_EQ(playlistShareOwnerKey(utils::Json{{"UserId", ""}, {"DeviceId", "d1"}}),
              QStringLiteral("device:d1"));
    // Three ways of having no owner: no claims at all, a UserId that is a number instead of text
    // with no device, and both ids empty.
    for (const std::optional<utils::Json> &claims :
         {std::optional<utils::Json>(), std::optional<utils::Json>(utils::Json{{"UserId", 5}}),
          std::optional<utils::Json>(utils::Json{{"UserId", ""}, {"DeviceId", ""}})}) {
        try {
            (void)playlistShareOwnerKey(claims);
            // Without this line a call that returns normally would let the test pass, since the
            // text is checked only in the catch block.
            ADD_FAILURE() << "an owner without id";
        } catch (const PlaylistShareError &error) {
            EXPECT_EQ(error.text(),
                      QStringLiteral("Could not identify the playlist owner. Please try again."));
        }
    }
}

// At least one character must follow "lv.a-", and the whole text must match. The newline case
// matters because "$" in a Perl-style pattern also matches just before a final newline, so such a
// check would accept "lv.a-1\n".
TEST(SharedPlaylistIdTest, AcceptsOnlyTheSharedForm) {
    EXPECT_TRUE(isSharedPlaylistId(QStringLiteral("lv.a-3f2c")));
    EXPECT_FALSE(isSharedPlaylistId(QStringLiteral("lv.a-")));
    EXPECT_FALSE(isSharedPlaylistId(QStringLiteral("pl.123")));
    EXPECT_FALSE(isSharedPlaylistId(QStringLiteral("lv.a-1/../x")));
    EXPECT_FALSE(isSharedPlaylistId(QStringLiteral("lv.a-1\n")));
    EXPECT_FALSE(isSharedPlaylistId(QString()));
}

} // namespace
} // namespace lirva::app::services::common::lirva
