// The host's catalogue reads go where the configuration the app reads says:
// the file LIRVA_CONFIG_FILE names (the fakes write one), else the shipped one.
#include "host/platform/desktop_music_service.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

namespace lirva::host::platform {
namespace {

struct ConfigurationCase {
    const char *name;
    const char *configuration;
    // Empty where the configuration must be refused; the expected address is then an empty QUrl.
    const char *base;
};

class WebApiBaseOfConfiguration : public ::testing::TestWithParam<ConfigurationCase> {};

TEST_P(WebApiBaseOfConfiguration, IsTheMusicEntrysDomainOverItsScheme) {
    EXPECT_EQ(DesktopMusicService::webApiBaseOfConfiguration(GetParam().configuration),
              QUrl(QString::fromUtf8(GetParam().base)));
}

INSTANTIATE_TEST_SUITE_P(
    Configurations, WebApiBaseOfConfiguration,
    ::testing::Values(
        ConfigurationCase{"shipped", R"({"appleApi": {"domain": "api.music.example"}})",
                          "https://api.music.example"},
        ConfigurationCase{"fakesOnLoopback",
                          R"({"appleApi": {"domain": "127.0.0.1:47811",
                                            "properties": {"plainHttp": "true"}}})",
                          "http://127.0.0.1:47811"},
        ConfigurationCase{"plainHttpIgnoredElsewhere",
                          R"({"appleApi": {"domain": "music.example:8443",
                                            "properties": {"plainHttp": "true"}}})",
                          "https://music.example:8443"},
        ConfigurationCase{"plainHttpOnlyAsText",
                          R"({"appleApi": {"domain": "127.0.0.1:47811",
                                            "properties": {"plainHttp": true}}})",
                          "https://127.0.0.1:47811"},
        ConfigurationCase{"pathInDomain", R"({"appleApi": {"domain": "music.example/v1"}})", ""},
        ConfigurationCase{"userInDomain", R"({"appleApi": {"domain": "me@music.example"}})", ""},
        ConfigurationCase{"queryInDomain", R"({"appleApi": {"domain": "music.example?x=1"}})", ""},
        ConfigurationCase{"emptyDomain", R"({"appleApi": {"domain": ""}})", ""},
        ConfigurationCase{"domainNotText", R"({"appleApi": {"domain": 7}})", ""},
        ConfigurationCase{"noMusicEntry", R"({"lirvaApi": {"domain": "lirva.example"}})", ""},
        ConfigurationCase{"notAnObject", R"(["appleApi"])", ""},
        ConfigurationCase{"badJson", R"({"appleApi": )", ""}),
    [](const ::testing::TestParamInfo<ConfigurationCase> &info) { return info.param.name; });

TEST(ConfiguredWebApiBase, FollowsTheConfigurationFileTheEnvironmentNames) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("fake.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        R"({"appleApi": {"domain": "127.0.0.1:47811", "properties": {"plainHttp": "true"}}})");
    // Closing writes out buffered data, so the whole configuration is on disk before it is read.
    file.close();
    // The variable belongs to the whole process, so its old value is kept and put back for the
    // tests that run later.
    const QByteArray previous = qgetenv("LIRVA_CONFIG_FILE");
    qputenv("LIRVA_CONFIG_FILE", path.toLocal8Bit());
    const QUrl fromFile = DesktopMusicService::configurationWebApiBase();
    // This file is never created; the folder is new, so the name cannot exist by chance.
    qputenv("LIRVA_CONFIG_FILE", folder.filePath(QStringLiteral("missing.json")).toLocal8Bit());
    const QUrl fromMissingFile = DesktopMusicService::configurationWebApiBase();
    // A null array means the variable was not set, while an empty one means it was set to nothing,
    // so each state is restored as it was. This comes before the checks, and no ASSERT stands
    // between the change and here that could return early and leave the variable changed.
    if (previous.isNull()) {
        qunsetenv("LIRVA_CONFIG_FILE");
    } else {
        qputenv("LIRVA_CONFIG_FILE", previous);
    }
    EXPECT_EQ(fromFile, QUrl(QStringLiteral("http://127.0.0.1:47811")));
    // A file that cannot be read gives no address, rather than the shipped one.
    EXPECT_EQ(fromMissingFile, QUrl());
}

} // namespace
} // namespace lirva::host::platform
