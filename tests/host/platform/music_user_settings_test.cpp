/*
 * Checks how the music settings are parsed and kept on disk, and how the authorization answers
 * from them. The parsing cases come from a table, while the file tests write to a temporary folder
 * and read back. In the authorization tests the user token comes from the vault and the storefront
 * from the settings file, and both end up in a shared credentials store together with the
 * developer token. That store is looked at after a call to the authorization, since such a call
 * brings it in line with the vault.
 */
#include "host/platform/desktop_music_authorization.h"
#include "host/platform/music_user_settings.h"
#include "host/secure_storage/secret_items.h"
#include "tests/support/run_task.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace lirva::host::platform {
namespace {

// readable says whether parsing gives settings at all; a missing token or storefront in a readable
// case means that the field was absent or refused on its own.
struct SettingsParseCase {
    const char *name;
    const char *bytes;
    bool readable;
    std::optional<QString> token;
    std::optional<QString> storefront;
};

class MusicUserSettingsParse : public ::testing::TestWithParam<SettingsParseCase> {};

TEST_P(MusicUserSettingsParse, ReadsOnlySafeValues) {
    const SettingsParseCase &c = GetParam();
    const auto settings = MusicUserSettingsFile::parse(QByteArray(c.bytes));
    // One bad field does not spoil the rest: a userToken of 5 is dropped, but the storefront "us"
    // beside it is still expected.
    ASSERT_EQ(settings.has_value(), c.readable);
    if (settings) {
        EXPECT_EQ(settings->userToken, c.token);
        EXPECT_EQ(settings->storefront, c.storefront);
    }
}

// The storefront is lower-cased on the way in, so "GB" is expected as "gb". In the line break case
// the raw string holds JSON escapes, so the break exists only once the JSON is decoded, and the
// token has to be checked after that.
INSTANTIATE_TEST_SUITE_P(
    Cases, MusicUserSettingsParse,
    ::testing::Values(SettingsParseCase{"both", R"({"userToken":"abc.DEF-1","storefront":"GB"})",
                                        true, QStringLiteral("abc.DEF-1"), QStringLiteral("gb")},
                      SettingsParseCase{"empty", "{}", true, std::nullopt, std::nullopt},
                      SettingsParseCase{"tokenWithLineBreak", R"({"userToken":"a\r\nX-Evil: 1"})",
                                        true, std::nullopt, std::nullopt},
                      SettingsParseCase{"tokenNotText", R"({"userToken":5,"storefront":"us"})",
                                        true, std::nullopt, QStringLiteral("us")},
                      SettingsParseCase{"storefrontPath", R"({"storefront":"us/../x"})", true,
                                        std::nullopt, std::nullopt},
                      SettingsParseCase{"notAnObject", "[1]", false, std::nullopt, std::nullopt},
                      SettingsParseCase{"notJson", "userToken=abc", false, std::nullopt,
                                        std::nullopt}),
    [](const ::testing::TestParamInfo<SettingsParseCase> &info) {
        return std::string(info.param.name);
    });

TEST(MusicUserSettingsFile, IsWrittenForItsOwnerOnlyAndReadBack) {
    QTemporaryDir dir;
    // The folder "lirva" does not exist yet in the fresh temporary folder, so the write has to
    // create it.
    const MusicUserSettingsFile file(dir.filePath(QStringLiteral("lirva/music-service.json")));
    EXPECT_EQ(file.read().outcome, MusicUserSettingsFile::Outcome::Missing);
    const MusicUserSettings settings{QStringLiteral("token"), QStringLiteral("us")};
    ASSERT_TRUE(file.write(settings));
    // Compared for equality and not with a mask, so one extra bit for the group or for others
    // fails the test. Qt reports the User flags for the current user, who is the owner here.
    EXPECT_EQ(QFile::permissions(file.path()), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ReadUser | QFileDevice::WriteUser);
    const auto reading = file.read();
    EXPECT_EQ(reading.outcome, MusicUserSettingsFile::Outcome::Read);
    EXPECT_EQ(reading.settings, settings);
    // A token that could not go into a header is not written.
    EXPECT_FALSE(file.write(MusicUserSettings{QStringLiteral("a b"), std::nullopt}));
    // The refused write leaves the earlier file as it was, with "token" and "us" still in it.
    EXPECT_EQ(file.read().settings, settings);
}

TEST(MusicUserSettingsFile, AFileOthersMayReadIsNotUsed) {
    QTemporaryDir dir;
    const MusicUserSettingsFile file(dir.filePath(QStringLiteral("music-service.json")));
    ASSERT_TRUE(file.write(MusicUserSettings{QStringLiteral("token"), QStringLiteral("us")}));
    // One added read bit is enough to turn the outcome from Read into Exposed, and the token is
    // then withheld although the file still holds it.
    QFile::setPermissions(file.path(), QFile::permissions(file.path()) | QFileDevice::ReadOther);
    const auto reading = file.read();
    EXPECT_EQ(reading.outcome, MusicUserSettingsFile::Outcome::Exposed);
    EXPECT_FALSE(reading.settings.userToken.has_value());
    EXPECT_EQ(DesktopMusicAuthorization::statusOf(reading), AuthorizationStatus::Restricted);
}

TEST(DesktopMusicAuthorization, TheStatusFollowsTheVaultAndTheSettingsFile) {
    QTemporaryDir dir;
    const MusicUserSettingsFile file(dir.filePath(QStringLiteral("music-service.json")));
    auto credentials = std::make_shared<MusicApiCredentialStore>();
    auto vault = std::make_shared<MusicTokenVault>(file);
    // The dispatch is left empty, so this test needs no worker thread of its own.
    vault->attach(std::make_shared<secure_storage::MemorySecretItems>(), {});
    DesktopMusicAuthorization authorization(file, vault, credentials);
    EXPECT_EQ(authorization.status(), AuthorizationStatus::NotDetermined);
    EXPECT_FALSE(lirva::test::runTask(authorization.canPlayCatalogContentAsync()));
    (void)vault->write(QStringLiteral("token"));
    EXPECT_EQ(lirva::test::runTask(authorization.requestAsync()), AuthorizationStatus::Authorized);
    // A token without a storefront: no catalogue playback yet.
    EXPECT_FALSE(lirva::test::runTask(authorization.canPlayCatalogContentAsync()));
    // The file gets only a storefront. Playback becomes possible because the token is in the
    // vault, which shows that the two halves are put together from different places.
    ASSERT_TRUE(file.write(MusicUserSettings{std::nullopt, QStringLiteral("us")}));
    EXPECT_TRUE(lirva::test::runTask(authorization.canPlayCatalogContentAsync()));
    EXPECT_EQ(lirva::test::runTask(authorization.userTokenAsync(QStringLiteral("dev"))),
              QStringLiteral("token"));
    // Asking for the user token is what fills the credentials: the "dev" passed in is stored
    // beside the token from the vault.
    const auto issued = credentials->current();
    ASSERT_TRUE(issued.has_value());
    EXPECT_EQ(issued->developerToken, QStringLiteral("dev"));
    EXPECT_EQ(issued->userToken, QStringLiteral("token"));
}

// The player signs with the credentials store; it must lose the tokens when
// the user signs out (the token leaves the vault) and sign with the new
// token once the user gives another one, before anything asks for a token.
TEST(DesktopMusicAuthorization, TheCredentialsFollowTheVault) {
    QTemporaryDir dir;
    const MusicUserSettingsFile file(dir.filePath(QStringLiteral("music-service.json")));
    // The storefront is there from the start, so in this test only the token decides whether the
    // catalogue can be played.
    ASSERT_TRUE(file.write(MusicUserSettings{std::nullopt, QStringLiteral("us")}));
    auto credentials = std::make_shared<MusicApiCredentialStore>();
    auto vault = std::make_shared<MusicTokenVault>(file);
    vault->attach(std::make_shared<secure_storage::MemorySecretItems>(), {});
    DesktopMusicAuthorization authorization(file, vault, credentials);
    (void)vault->write(QStringLiteral("first-token"));
    EXPECT_EQ(lirva::test::runTask(authorization.userTokenAsync(QStringLiteral("dev"))),
              QStringLiteral("first-token"));
    ASSERT_TRUE(credentials->current().has_value());

    vault->remove();
    // The storefront is still in the file, so the missing token alone makes this false. The same
    // check also empties the credentials, which is why it comes before the look at them.
    EXPECT_FALSE(lirva::test::runTask(authorization.canPlayCatalogContentAsync()));
    EXPECT_FALSE(credentials->current().has_value());

    // Signed in again: the check before playing already signs with it.
    (void)vault->write(QStringLiteral("second-token"));
    EXPECT_TRUE(lirva::test::runTask(authorization.canPlayCatalogContentAsync()));
    const auto again = credentials->current();
    ASSERT_TRUE(again.has_value());
    // Nobody has passed "dev" again since the sign-out, so the authorization must keep the
    // developer token even while the credentials are empty.
    EXPECT_EQ(again->developerToken, QStringLiteral("dev"));
    EXPECT_EQ(again->userToken, QStringLiteral("second-token"));
    (void)vault->write(QStringLiteral("third-token"));
    // Here the token is replaced without a removal in between, and the plain status call is enough
    // to bring the third token into the credentials.
    EXPECT_EQ(authorization.status(), AuthorizationStatus::Authorized);
    const auto issued = credentials->current();
    ASSERT_TRUE(issued.has_value());
    EXPECT_EQ(issued->developerToken, QStringLiteral("dev"));
    EXPECT_EQ(issued->userToken, QStringLiteral("third-token"));
    EXPECT_EQ(issued->storefront, QStringLiteral("us"));
}

} // namespace
} // namespace lirva::host::platform
