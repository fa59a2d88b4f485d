/*
 * Checks two rules of the configuration layer: which scheme an Api puts in front of its URLs, and
 * which file the application configuration is read from. Each scheme case fills an ApiBase, builds
 * an Api on it and compares the whole URL text; http comes out where "plainHttp" is "true" and the
 * host is a loopback one, https in the other cases. The override tests name a file in an
 * environment variable and read the configuration through AppSettingsPersistent. That variable
 * belongs to the whole process, so the fixture clears it after each test.
 */
#include "app/base/config/api.h"
#include "app/base/config/api_base.h"
#include "app/base/config/app_settings.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace lirva::app::base::config {
namespace {

struct PipelineSchemeCase {
    const char *name;
    const char *domain;
    const char *plainHttp; // nullptr: the property is not set
    const char *expected;
};

class PipelineSchemeRule : public ::testing::TestWithParam<PipelineSchemeCase> {};

TEST_P(PipelineSchemeRule, PlainHttpOnlyForLoopbackHostsThatAskForIt) {
    const PipelineSchemeCase &c = GetParam();
    ApiBase base = ApiBase::empty();
    base.domain = QString::fromLatin1(c.domain);
    base.version = QStringLiteral("v1");
    // A missing key and the value "false" are separate inputs; the loopback cases cover both, and
    // both must give https.
    if (c.plainHttp != nullptr) {
        base.properties.insert(QStringLiteral("plainHttp"), QString::fromLatin1(c.plainHttp));
    }
    const Api api(QStringLiteral("catalog"), base);
    EXPECT_EQ(api.getUrl(EndPoint::withoutParams(QStringLiteral("us"))).toString(),
              QString::fromLatin1(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, PipelineSchemeRule,
    ::testing::Values(PipelineSchemeCase{"loopback_asked", "127.0.0.1:47811", "true",
                                         "http://127.0.0.1:47811/v1/catalog/us"},
                      PipelineSchemeCase{"loopback_other_asked", "127.3.2.1", "true",
                                         "http://127.3.2.1/v1/catalog/us"},
                      PipelineSchemeCase{"localhost_asked", "LocalHost:8080", "true",
                                         "http://localhost:8080/v1/catalog/us"},
                      PipelineSchemeCase{"ipv6_loopback_asked", "[::1]:8080", "true",
                                         "http://[::1]:8080/v1/catalog/us"},
                      PipelineSchemeCase{"loopback_not_asked", "127.0.0.1:47811", nullptr,
                                         "https://127.0.0.1:47811/v1/catalog/us"},
                      PipelineSchemeCase{"loopback_false", "127.0.0.1", "false",
                                         "https://127.0.0.1/v1/catalog/us"},
                      // Local but not this machine: the property must not downgrade them.
                      PipelineSchemeCase{"private_range", "192.168.1.20", "true",
                                         "https://192.168.1.20/v1/catalog/us"},
                      PipelineSchemeCase{"dot_local", "printer.local", "true",
                                         "https://printer.local/v1/catalog/us"},
                      PipelineSchemeCase{"public", "api.example", "true",
                                         "https://api.example/v1/catalog/us"},
                      PipelineSchemeCase{"loopback_lookalike", "127.0.0.1.example", "true",
                                         "https://127.0.0.1.example/v1/catalog/us"},
                      PipelineSchemeCase{"user_info_trick", "127.0.0.1@api.example", "true",
                                         "https://127.0.0.1@api.example/v1/catalog/us"}),
    [](const ::testing::TestParamInfo<PipelineSchemeCase> &info) {
        return std::string(info.param.name);
    });

class ConfigFileOverride : public ::testing::Test {
protected:
    // The destructor also runs after a failed ASSERT. Its body runs before dir is destroyed, so
    // the variable is gone before the directory it points into is removed.
    ~ConfigFileOverride() override { qunsetenv(AppSettingsPersistent::kConfigFileVariable); }
    QTemporaryDir dir;
};

TEST_F(ConfigFileOverride, TheNamedFileReplacesTheBuiltInConfiguration) {
    const QString path = dir.filePath(QStringLiteral("fake.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    AppConfig config = AppConfig::empty();
    config.lirvaApi.domain = QStringLiteral("127.0.0.1:47810");
    utils::Json map = config.toMap();
    // The file names its environment as the built-in one does.
    map["environment"] = "test";
    file.write(QByteArray::fromStdString(map.dump()));
    // QFile buffers its writes, so the file must be closed before it is read back below; otherwise
    // the reader could find it empty or cut short.
    file.close();
    qputenv(AppSettingsPersistent::kConfigFileVariable, path.toUtf8());

    const AppConfig read = AppSettingsPersistent::appConfigNow(utils::AssetLoader(QStringList{}));
    EXPECT_EQ(read.lirvaApi.domain, QStringLiteral("127.0.0.1:47810"));
    EXPECT_EQ(read.environment, di::Environment::test);
}

TEST_F(ConfigFileOverride, AMissingFileFailsInsteadOfFallingBack) {
    // The directory exists but nothing was written under this name, so the variable is set to a
    // path that cannot be opened. That differs from an unset variable, and it must end in an
    // exception.
    qputenv(AppSettingsPersistent::kConfigFileVariable,
            dir.filePath(QStringLiteral("absent.json")).toUtf8());
    EXPECT_ANY_THROW((void)AppSettingsPersistent::appConfigNow(utils::AssetLoader(QStringList{})));
}

} // namespace
} // namespace lirva::app::base::config
