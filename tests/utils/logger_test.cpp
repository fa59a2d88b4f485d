/*
 * Checks how loggers are fetched by name and given levels, how a JSON text becomes a level for a
 * logger name, which calls a level lets through, and how assets are read from a root directory.
 * Tests that log hold a LogCapture while they do so and read back what it recorded. The logger
 * registry is reached through static calls, so fetched loggers and added factories are state
 * outside the test body. The level rules are tables whose rows also supply the test names.
 */
#include "utils/asset_loader.h"
#include "utils/base_exception.h"
#include "utils/logger_di.h"

#include "tests/utils/log_capture.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace lirva::utils {
namespace {

using test::LogCapture;

std::shared_ptr<LoggerInitializer> configured(const char *json) {
    auto initializer = std::make_shared<LoggerInitializer>();
    initializer->initializeFromText(QByteArray(json));
    return initializer;
}

TEST(LoggerDiTest, CommonIsTheRootAndNeverANamedLogger) {
    const LogCapture capture;
    const std::size_t outputs = capture.createdOutputs().size();
    Logger &root = LoggerDi::logger(QStringLiteral("common"));
    EXPECT_EQ(&root, &LoggerDi::common());
    EXPECT_EQ(LoggerDi::find(QStringLiteral("common")), nullptr);
    EXPECT_EQ(capture.createdOutputs().size(), outputs);
}

TEST(LoggerDiTest, SecondFetchReturnsTheSameLoggerWithoutNewOutputs) {
    const LogCapture capture;
    Logger &first = LoggerDi::logger(QStringLiteral("test.sameInstance"));
    const std::size_t outputs = capture.createdOutputs().size();
    Logger &second = LoggerDi::logger(QStringLiteral("test.sameInstance"));
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(capture.createdOutputs().size(), outputs);
}

TEST(LoggerDiTest, EveryFactoryAddsOneOutputToNewLoggers) {
    const LogCapture capture;
    // The factory keeps its own share of the counter, so the count stays valid even if the factory
    // outlives this test body.
    auto second = std::make_shared<int>(0);
    LoggerDi::addOutputFactory(
        [second](LogLevel level, const QString &path) -> std::unique_ptr<LoggerOutput> {
            ++*second;
            class Null final : public LoggerOutput {
            public:
                using LoggerOutput::LoggerOutput;

            protected:
                void write(const LogRecord &) override {}
            };
            return std::make_unique<Null>(level, path);
        });
    (void)LoggerDi::logger(QStringLiteral("test.twoOutputs"));
    // Two outputs: one from the factory already in place with the capture, one from the factory
    // added above.
    EXPECT_EQ(LoggerDi::find(QStringLiteral("test.twoOutputs"))->outputCount(), 2U);
    EXPECT_EQ(*second, 1);
}

TEST(LoggerDiTest, LoggerMadeBeforeConfigurationIsRelevelledByIt) {
    const LogCapture capture;
    // The reference is kept across the configuration below: the level must change on this same
    // object, not on a replacement.
    Logger &early = LoggerDi::logger(QStringLiteral("serviceHttp"));
    early.i(QStringLiteral("before"));
    EXPECT_TRUE(capture.entries().empty()); // warning drops info

    // The text lists serviceHttp only, so that logger goes to debug and its info call is kept.
    // flowHome is unlisted and gets warning, so its info call is dropped and its warning call
    // kept: two entries in all.
    LoggerDi::setDefaultLogLevel(configured(R"({"serviceHttp": "debug"})"));
    early.i(QStringLiteral("after"));
    LoggerDi::logger(QStringLiteral("flowHome")).i(QStringLiteral("dropped"));
    LoggerDi::logger(QStringLiteral("flowHome")).w(QStringLiteral("kept"));

    ASSERT_EQ(capture.entries().size(), 2U);
    EXPECT_EQ(capture.entries()[0].record.message, QStringLiteral("after"));
    // The entry's level is the logger's level and not the kind of call: an info call shows up here
    // with debug.
    EXPECT_EQ(capture.entries()[0].level, LogLevel::debug);
    EXPECT_EQ(capture.entries()[1].record.message, QStringLiteral("kept"));
    EXPECT_EQ(capture.entries()[1].level, LogLevel::warning);
}

TEST(LoggerDiTest, RootCallReachesEveryNamedLogger) {
    const LogCapture capture;
    (void)LoggerDi::logger(QStringLiteral("test.rootA"));
    (void)LoggerDi::logger(QStringLiteral("test.rootB"));
    LoggerDi::common().e(QStringLiteral("everyone"));
    EXPECT_EQ(capture.entriesOf(QStringLiteral("test.rootA")).size(), 1U);
    EXPECT_EQ(capture.entriesOf(QStringLiteral("test.rootB")).size(), 1U);
}

TEST(LoggerDiTest, ErrorCallCarriesErrorAndStackTrace) {
    const LogCapture capture;
    LoggerDi::logger(QStringLiteral("test.errors"))
        .e(QStringLiteral("failed"), LogError(std::runtime_error("disk full")),
           QStringLiteral("Saver"), QStringLiteral("#0 frame"));
    const auto entries = capture.entriesOf(QStringLiteral("test.errors"));
    ASSERT_EQ(entries.size(), 1U);
    EXPECT_EQ(entries[0].record.call, LogCall::error);
    EXPECT_EQ(entries[0].record.tag, QStringLiteral("Saver"));
    EXPECT_EQ(entries[0].record.errorText, QStringLiteral("disk full"));
    EXPECT_EQ(entries[0].record.errorType, QStringLiteral("runtime_error"));
    EXPECT_EQ(entries[0].record.stackTrace, QStringLiteral("#0 frame"));
}

// One row of the level table. The name becomes part of a GoogleTest test name, so it must be
// unique in the table and free of spaces and punctuation.
struct LevelCase {
    std::string name;
    const char *config;
    QString logger;
    LogLevel expected;
};

class LoggerInitializerTest : public testing::TestWithParam<LevelCase> {};

TEST_P(LoggerInitializerTest, LevelOfAName) {
    EXPECT_EQ(configured(GetParam().config)->logLevelFor(GetParam().logger), GetParam().expected);
}

// A listed name with a usable level takes that level; otherwise it takes common, and without
// common it is warning. Level names are matched by case: "Warning" is not a level, so flowHome
// falls to common and gives trace. In {"a": 3, "b": "none"} the number is skipped without spoiling
// the rest: b gives none, a gives warning.
INSTANTIATE_TEST_SUITE_P(
    Levels, LoggerInitializerTest,
    testing::Values(
        LevelCase{"ListedName", R"({"serviceHttp": "debug"})", "serviceHttp", LogLevel::debug},
        LevelCase{"UnlistedTakesAddedCommon", R"({"serviceHttp": "debug"})", "main",
                  LogLevel::warning},
        LevelCase{"UnlistedTakesCommon", R"({"common": "trace"})", "flowHome", LogLevel::trace},
        LevelCase{"CaseSensitiveNames", R"({"common": "trace", "flowHome": "Warning"})", "flowHome",
                  LogLevel::trace},
        LevelCase{"EmptyObject", "{}", "anything", LogLevel::warning},
        LevelCase{"NullValueSkipped", R"({"a": null, "common": "critical"})", "a",
                  LogLevel::critical},
        LevelCase{"NonTextSkipped", R"({"a": 3, "b": "none"})", "b", LogLevel::none},
        LevelCase{"NonTextFallsBack", R"({"a": 3, "b": "none"})", "a", LogLevel::warning}),
    [](const testing::TestParamInfo<LevelCase> &info) { return info.param.name; });

TEST(LoggerInitializerTest, BadFilesFail) {
    // "[]" is valid JSON but not an object and fails with the program's own exception; "{" is not
    // valid JSON, and the parser's error reaches the caller unchanged.
    EXPECT_THROW(configured("[]"), BaseException);
    EXPECT_THROW(configured("{"), Json::parse_error);
    // With no text loaded the answer is extended, which lets all the calls tested below through,
    // unlike the warning that an empty object gives.
    EXPECT_EQ(LoggerInitializer().logLevelFor(QStringLiteral("x")), LogLevel::extended);
}

struct PassCase {
    std::string name;
    LogLevel level;
    std::vector<LogCall> passing;
};

class LogLevelPassTest : public testing::TestWithParam<PassCase> {};

TEST_P(LogLevelPassTest, LevelIsAThreshold) {
    for (const LogCall call :
         {LogCall::debug, LogCall::info, LogCall::warning, LogCall::error, LogCall::critical}) {
        const bool expected = std::find(GetParam().passing.begin(), GetParam().passing.end(),
                                        call) != GetParam().passing.end();
        EXPECT_EQ(logLevelPasses(GetParam().level, call), expected)
            << logCallName(call).toStdString();
    }
}

using C = LogCall;
// The thresholds are not all distinct: extended and debug pass the same five calls, and trace and
// exception both pass just error and critical, which makes trace stricter than warning.
INSTANTIATE_TEST_SUITE_P(
    Levels, LogLevelPassTest,
    testing::Values(
        PassCase{"None", LogLevel::none, {}},
        PassCase{
            "Extended", LogLevel::extended, {C::debug, C::info, C::warning, C::error, C::critical}},
        PassCase{"Debug", LogLevel::debug, {C::debug, C::info, C::warning, C::error, C::critical}},
        PassCase{"Warning", LogLevel::warning, {C::warning, C::error, C::critical}},
        PassCase{"Trace", LogLevel::trace, {C::error, C::critical}},
        PassCase{"Exception", LogLevel::exception, {C::error, C::critical}},
        PassCase{"Critical", LogLevel::critical, {C::critical}}),
    [](const testing::TestParamInfo<PassCase> &info) { return info.param.name; });

TEST(AssetLoaderTest, ReadsFromTheGivenRootAndRefusesEscapes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("config")));
    QFile file(dir.filePath(QStringLiteral("config/log_config.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"common": "critical"})");
    file.close();

    const AssetLoader assets({dir.path()});
    // The leading "assets/" stands for the root itself, so this reads config/log_config.json below
    // the temporary directory; the next check reaches the same file without the prefix.
    EXPECT_EQ(assets.read(QStringLiteral("assets/config/log_config.json")),
              QByteArray(R"({"common": "critical"})"));
    EXPECT_EQ(assets.tryRead(QStringLiteral("config/log_config.json")),
              QByteArray(R"({"common": "critical"})"));
    EXPECT_THROW((void)assets.read(QStringLiteral("assets/config/missing.json")), BaseException);
    // Collapsed as a whole, this path would be config/log_config.json, which exists. The empty
    // result shows that a path stepping up with ".." is refused instead.
    EXPECT_EQ(assets.tryRead(QStringLiteral("assets/../config/log_config.json")), std::nullopt);
    EXPECT_EQ(assets.tryRead(QStringLiteral("/etc/passwd")), std::nullopt);

    const LogCapture capture;
    LoggerDi::initialize(assets);
    EXPECT_TRUE(LoggerDi::isConfigured());
    // The file sets common to critical and this name is unlisted, so even an error call is below
    // the threshold.
    LoggerDi::logger(QStringLiteral("test.fromAsset")).e(QStringLiteral("dropped"));
    EXPECT_TRUE(capture.entries().empty());
}

TEST(AssetLoaderTest, ShippedLogConfigurationIsValid) {
    // ctest names the checkout in the environment: source paths compiled in
    // would differ between clones and defeat the compiler cache.
    const QString root = qEnvironmentVariable("LIRVA_SOURCE_ROOT");
    ASSERT_FALSE(root.isEmpty()) << "LIRVA_SOURCE_ROOT is not set (run through ctest)";
    const QDir repository(root);
    const AssetLoader assets({repository.filePath(QStringLiteral("assets"))});
    LoggerInitializer initializer;
    initializer.initialize(assets);
    EXPECT_EQ(initializer.logLevelFor(QStringLiteral("common")), LogLevel::warning);
}

} // namespace
} // namespace lirva::utils
