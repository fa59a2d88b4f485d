/*
 * Covers reading a JSON map into AppConfig, writing it back out, and delivering it through the
 * service container. Several tests take validMap() and change one entry, so a failure points at
 * that entry. The AppSettingsDi tests go through an asset file in a temporary directory, either by
 * registerCritical() followed by a wait on allReady(), or at once with appConfigNow(). The
 * remaining tests pin the defaults and how host names are normalised.
 */
#include "app/base/config/app_config.h"
#include "app/base/config/app_settings.h"
#include "app/base/di/service_container.h"

#include "tests/support/run_task.h"
#include "utils/base_exception.h"
#include "utils/computer_di.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace lirva::app::base::config {
namespace {

using utils::Json;

// The version is a number here, so the reader has to turn it into text: 1 is expected back as "1".
Json endpoint(const char *domain) {
    return Json{{"name", "n"},
                {"domain", domain},
                {"apiPrefix", "api"},
                {"version", 1},
                {"properties", {{"key", "value"}}}};
}

// The smallest map these tests treat as complete. It leaves out localizationDestributionId, which
// is optional, and gives nameId as a number to check its conversion to text.
Json validMap() {
    return Json{{"environment", "stage"},
                {"useJsonApi", true},
                {"nameId", 42},
                {"appleApi", endpoint("a.example")},
                {"lirvaApi", endpoint("l.example")},
                {"spotifyApi", endpoint("s.example")},
                {"spotifyBase", endpoint("b.example")},
                {"spotifyPartner", endpoint("p.example")}};
}

TEST(AppConfig, ReadsEveryKey) {
    const AppConfig config = AppConfig::fromMap(validMap());
    EXPECT_EQ(config.environment, di::Environment::stage);
    EXPECT_TRUE(config.useJsonApi);
    EXPECT_EQ(config.nameId, QStringLiteral("42"));
    EXPECT_FALSE(config.localizationDestributionId.has_value());
    EXPECT_EQ(config.lirvaApi.domain, QStringLiteral("l.example"));
    EXPECT_EQ(config.lirvaApi.version, QStringLiteral("1"));
    EXPECT_EQ(config.lirvaApi.properties.value(QStringLiteral("key")), QStringLiteral("value"));
}

struct FlagCase {
    const char *name;
    Json value;
    bool expected;
};

class UseJsonApi : public ::testing::TestWithParam<FlagCase> {};

TEST_P(UseJsonApi, ReadsLooseFlags) {
    Json map = validMap();
    // A null in the table stands for an absent key, so the key is erased instead of being set to
    // JSON null.
    if (GetParam().value.is_null()) {
        map.erase("useJsonApi");
    } else {
        map["useJsonApi"] = GetParam().value;
    }
    EXPECT_EQ(AppConfig::fromMap(map).useJsonApi, GetParam().expected);
}

// Of these values only 1 and "TRUE" switch the flag on. Others, such as 2 and "yes", count as
// false without an error, and so does a missing key.
INSTANTIATE_TEST_SUITE_P(
    Flags, UseJsonApi,
    ::testing::Values(FlagCase{"text_upper", Json("TRUE"), true}, FlagCase{"one", Json(1), true},
                      FlagCase{"zero", Json(0), false}, FlagCase{"two", Json(2), false},
                      FlagCase{"absent", Json(), false}, FlagCase{"false", Json(false), false},
                      FlagCase{"text_yes", Json("yes"), false}),
    [](const ::testing::TestParamInfo<FlagCase> &info) { return std::string(info.param.name); });

// The edit works in place on a fresh valid map, so each case fails for its own reason only.
struct BrokenCase {
    const char *name;
    std::function<void(Json &)> breakIt;
};

class BrokenConfig : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenConfig, FailsToLoad) {
    Json map = validMap();
    GetParam().breakIt(map);
    // Missing keys, wrong types and an unknown environment must all end in the same exception
    // type.
    EXPECT_THROW((void)AppConfig::fromMap(map), utils::RequiredException);
}

// Reading takes the bare environment name only. toMap() writes the prefixed form, such as
// "Environment.stage", so its result cannot be given back to fromMap() unchanged.
INSTANTIATE_TEST_SUITE_P(
    Broken, BrokenConfig,
    ::testing::Values(BrokenCase{"no_environment", [](Json &m) { m.erase("environment"); }},
                      BrokenCase{"unknown_environment",
                                 [](Json &m) { m["environment"] = "production"; }},
                      BrokenCase{"prefixed_environment",
                                 [](Json &m) { m["environment"] = "Environment.release"; }},
                      BrokenCase{"no_endpoint", [](Json &m) { m.erase("spotifyPartner"); }},
                      BrokenCase{"endpoint_not_map", [](Json &m) { m["appleApi"] = "x"; }},
                      BrokenCase{"no_domain", [](Json &m) { m["lirvaApi"].erase("domain"); }},
                      BrokenCase{"domain_not_text", [](Json &m) { m["lirvaApi"]["domain"] = 5; }}),
    [](const ::testing::TestParamInfo<BrokenCase> &info) { return std::string(info.param.name); });

TEST(AppConfig, ToMapWritesTheKeysInOrderWithTheEnvironmentTextForm) {
    const Json map = AppConfig::fromMap(validMap()).toMap();
    // The keys are not in alphabetical order, so the check holds only while Json keeps them as
    // they were inserted. localizationDestributionId is written even though the config has no
    // value for it.
    std::vector<std::string> keys;
    for (const auto &[key, value] : map.items()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"environment", "localizationDestributionId", "nameId",
                                              "useJsonApi", "appleApi", "lirvaApi", "spotifyApi",
                                              "spotifyBase", "spotifyPartner"}));
    EXPECT_EQ(map["environment"], "Environment.stage");
    EXPECT_EQ(map["appleApi"]["properties"]["key"], "value");
}

TEST(AppConfig, EmptyIsDevWithEmptyEndpoints) {
    const AppConfig config = AppConfig::empty();
    EXPECT_EQ(config.environment, di::Environment::dev);
    // The empty config has this flag on, unlike a map without the key, which reads as off.
    EXPECT_TRUE(config.useJsonApi);
    EXPECT_EQ(config.spotifyBase, ApiBase::empty());
    // An optional equals a QString only when it holds a value, so the prefix here is present but
    // empty, not absent.
    EXPECT_EQ(config.spotifyBase.apiPrefix, QString());
}

struct WebHostsCase {
    const char *name;
    std::optional<const char *> property;
    QStringList hosts;
};

class WebHosts : public ::testing::TestWithParam<WebHostsCase> {};

TEST_P(WebHosts, ComeFromTheShareLinkServiceProperty) {
    Json map = validMap();
    // Without a property the map keeps validMap()'s properties, which have no webHosts key. That
    // separates the "missing" row from the one with empty text.
    if (GetParam().property) {
        map["lirvaApi"]["properties"]["webHosts"] = *GetParam().property;
    }
    EXPECT_EQ(AppConfig::fromMap(map).webHosts(), GetParam().hosts);
}

INSTANTIATE_TEST_SUITE_P(
    Property, WebHosts,
    ::testing::Values(
        WebHostsCase{"shipped", "lirva.app,www.lirva.app", {"lirva.app", "www.lirva.app"}},
        WebHostsCase{
            "spaces_and_capitals", " Lirva.App , WWW.lirva.app ", {"lirva.app", "www.lirva.app"}},
        WebHostsCase{"empty_entries", ",lirva.app,,", {"lirva.app"}}, WebHostsCase{"empty", "", {}},
        WebHostsCase{"missing", std::nullopt, {}}),
    [](const ::testing::TestParamInfo<WebHostsCase> &info) {
        return std::string(info.param.name);
    });

TEST(AppConfig, InvalidJsonTextFails) {
    EXPECT_ANY_THROW(test::runTask(AppConfig::fromJson(QByteArrayLiteral("{not json"))));
}

class AppSettingsDiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QDir().mkpath(dir.filePath(QStringLiteral("config")));
        // The instance belongs to the process, not to the container, so the shared pointer gets a
        // deleter that does nothing. With the default one, destroying the container would delete
        // an object it does not own.
        container.registerSingleton(std::shared_ptr<utils::ComputerDi>(
            &utils::ComputerDi::instance(), [](utils::ComputerDi *) {}));
    }
    // The file is closed when the function returns, which flushes the text before a loader reads
    // it. A failed ASSERT leaves only this helper, not the calling test.
    void writeConfig(const QByteArray &text) {
        QFile file(dir.filePath(QStringLiteral("config/app_config.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QTemporaryDir dir;
    di::ServiceContainer container;
};

TEST_F(AppSettingsDiTest, RegistersSettingsAndConfigFromTheAsset) {
    writeConfig(utils::JsonSync::encodeBytes(validMap()));
    // The loader's root is the temporary directory, so the asset path config/app_config.json
    // resolves to what writeConfig() wrote.
    AppSettingsDi delegate(utils::AssetLoader(QStringList{dir.path()}));
    delegate.registerCritical(container);
    // Loading is asynchronous, so the config is fetched from the container only after this wait.
    test::runTask(container.allReady());
    EXPECT_EQ(container.get<AppConfig>()->environment, di::Environment::stage);
    EXPECT_EQ(AppSettingsDi::environment(container), di::Environment::stage);
}

TEST(AppConfigMusicWebHost, TheConfiguredHostElseTheMusicServicesOwn) {
    AppConfig config = AppConfig::empty();
    EXPECT_EQ(config.musicWebHost(), QStringLiteral("music.apple.com"));
    // A blank host counts as not configured and falls back to the default, while " Music.Example "
    // is trimmed and lower-cased.
    config.appleApi.properties.insert(QStringLiteral("webHost"), QStringLiteral("  "));
    EXPECT_EQ(config.musicWebHost(), QStringLiteral("music.apple.com"));
    config.appleApi.properties.insert(QStringLiteral("webHost"), QStringLiteral(" Music.Example "));
    EXPECT_EQ(config.musicWebHost(), QStringLiteral("music.example"));
}

TEST_F(AppSettingsDiTest, ConfigCanBeReadAtOnceBeforeStartUpLoadsIt) {
    const utils::AssetLoader assets(QStringList{dir.path()});
    // No file exists yet, so the read throws. The same loader succeeds further down once the file
    // is written, so the failure is not remembered.
    EXPECT_ANY_THROW((void)AppSettingsPersistent::appConfigNow(assets));
    Json map = validMap();
    map["lirvaApi"]["properties"]["webHosts"] = "lirva.app";
    writeConfig(utils::JsonSync::encodeBytes(map));
    const AppConfig config = AppSettingsPersistent::appConfigNow(assets);
    EXPECT_EQ(config.environment, di::Environment::stage);
    EXPECT_EQ(config.webHosts(), QStringList{QStringLiteral("lirva.app")});
}

TEST_F(AppSettingsDiTest, MissingOrBrokenAssetFailsTheWait) {
    AppSettingsDi delegate(utils::AssetLoader(QStringList{dir.path()}));
    delegate.registerCritical(container);
    // Registering with no asset in place does not throw; the error comes out of the wait. The
    // environment can still be asked for afterwards and is then dev.
    EXPECT_ANY_THROW(test::runTask(container.allReady()));
    EXPECT_EQ(AppSettingsDi::environment(container), di::Environment::dev);
}

} // namespace
} // namespace lirva::app::base::config
