// Golden round trips: every backend model and enumeration, read from a
// fixture by its type name and written back.

#include "api/models/session_mode.h"
#include "api/models/share_link.h"
#include "api/models/shared_connection.h"
#include "tests/api/models/model_test_support.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace lirva::api::models::test {
namespace {

// The fixtures are read straight from the source tree; ctest names the folder
// in the environment so that no absolute path is compiled in.
QString fixtureDir() {
    return qEnvironmentVariable("LIRVA_API_MODEL_FIXTURES");
}

// A file that will not open is recorded as a failure and read as an empty array, so the caller
// carries on. GoldenTest then stops at its check for an empty list, while the coverage test simply
// finds no entries in that file.
Json loadFixture(const QString &name) {
    QFile file(fixtureDir() + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot open " << name.toStdString();
        return Json::array();
    }
    return Json::parse(file.readAll().toStdString());
}

// The parameter is a fixture's file name, so every file becomes a test of its own.
class GoldenTest : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenTest, ReadsAndWritesEveryEntry) {
    const Json entries = loadFixture(QString::fromStdString(GetParam()));
    ASSERT_TRUE(entries.is_array());
    ASSERT_FALSE(entries.empty());
    for (const Json &entry : entries) {
        const std::string type = entry.at("type").get<std::string>();
        // One test walks a whole file, so the trace tells which entry a failure belongs to.
        SCOPED_TRACE(type + " " + entry.at("json").dump());
        const ModelRegistry::Decoder decode = ModelRegistry::instance().find(type);
        ASSERT_NE(decode, nullptr);
        const std::optional<AnyModel> model = decode(entry.at("json"));
        ASSERT_TRUE(model.has_value());
        EXPECT_EQ(model->typeName(), type);

        const Json written = model->toJson();
        // "expected" is for entries whose written form differs from what was read: a ShareLink
        // with createdAt 0, for instance, writes "1970-01-01T00:00:00.000Z". Without it the input
        // itself must come back.
        EXPECT_EQ(written, entry.contains("expected") ? entry.at("expected") : entry.at("json"));

        // What was written reads back as the same model.
        const std::optional<AnyModel> again = decode(written);
        ASSERT_TRUE(again.has_value());
        EXPECT_EQ(*again, *model);
        EXPECT_EQ(again->toJson(), written);
        EXPECT_EQ(again->toString(), model->toString());
    }
}

// Returns bare file names in name order. It also runs while googletest registers the parameterized
// tests, so the folder must be set in the environment before then.
std::vector<std::string> fixtureFiles() {
    std::vector<std::string> files;
    for (const QString &file :
         QDir(fixtureDir()).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        files.push_back(file.toStdString());
    }
    return files;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, GoldenTest, ::testing::ValuesIn(fixtureFiles()),
                         [](const ::testing::TestParamInfo<std::string> &info) {
                             // "song.json" gives the test name "song". What stands before the
                             // first dot must be unique among the fixtures and hold only letters,
                             // digits and underscores, as googletest requires of test names.
                             return info.param.substr(0, info.param.find('.'));
                         });

TEST(RegistryTest, KnowsEveryBackendModelAndEnumeration) {
    const ModelRegistry &registry = ModelRegistry::instance();
    // The counts go together, 119 + 11 = 130, so registering another type changes one of the first
    // two and the total.
    EXPECT_EQ(registry.modelCount(), 119U);
    EXPECT_EQ(registry.enumCount(), 11U);
    EXPECT_EQ(registry.typeNames().size(), 130U);
}

TEST(RegistryTest, EveryTypeHasAGoldenFixture) {
    std::set<std::string> covered;
    for (const std::string &file : fixtureFiles()) {
        for (const Json &entry : loadFixture(QString::fromStdString(file))) {
            covered.insert(entry.at("type").get<std::string>());
        }
    }
    // This covers registered types without a fixture; the reverse, a fixture naming an
    // unregistered type, fails in GoldenTest when no decoder is found.
    for (const std::string_view name : ModelRegistry::instance().typeNames()) {
        EXPECT_TRUE(covered.count(std::string(name)) == 1) << name << " has no fixture";
    }
}

TEST(RegistryTest, NamesAreExact) {
    const ModelRegistry &registry = ModelRegistry::instance();
    EXPECT_NE(registry.find("ShareLink"), nullptr);
    EXPECT_EQ(registry.find("shareLink"), nullptr);
    EXPECT_EQ(registry.find("ShareLink "), nullptr);
    EXPECT_EQ(registry.find("String"), nullptr);
    EXPECT_EQ(registry.find("List<ShareLink>"), nullptr);
    EXPECT_TRUE(registry.isEnum("Rating"));
    EXPECT_FALSE(registry.isEnum("RatingSong"));
}

TEST(RegistryTest, DecodedValuesKeepTheirType) {
    const auto link = ModelRegistry::instance().find("ShareLink")(parseJson(R"({"shortId":"a"})"));
    ASSERT_TRUE(link.has_value());
    ASSERT_NE(link->as<ShareLink>(), nullptr);
    EXPECT_EQ(link->as<ShareLink>()->shortId, QStringLiteral("a"));
    // Asking for another type than the one decoded gives null, not a conversion.
    EXPECT_EQ(link->as<SharedConnection>(), nullptr);

    const auto mode = ModelRegistry::instance().find("SessionMode")(parseJson(R"("Listen")"));
    ASSERT_TRUE(mode.has_value());
    ASSERT_NE(mode->as<SessionMode>(), nullptr);
    EXPECT_EQ(*mode->as<SessionMode>(), SessionMode::Listen);
    // An enumeration's text is matched by case, and neither unknown text nor JSON of the wrong
    // shape throws here: both give no model.
    EXPECT_FALSE(ModelRegistry::instance().find("SessionMode")(parseJson(R"("listen")")));
    EXPECT_FALSE(ModelRegistry::instance().find("ShareLink")(parseJson("[]")));
}

} // namespace
} // namespace lirva::api::models::test
