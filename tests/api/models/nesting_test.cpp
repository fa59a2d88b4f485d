// Values nested deeper than JSON text from outside may be (256 arrays and
// objects) are refused with a read error instead of being copied, written or
// compared, each of which recurses once per level.

#include "api/models/album.h"
#include "api/models/playback_snapshot_dto.h"
#include "api/models/shared_queue_item_dto.h"
#include "tests/api/models/model_test_support.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace lirva::api::models::test {
namespace nesting_test {

// `depth` nested arrays, built without recursion (as no bounded parse of
// outside text could build them).
Json nestedArrays(std::size_t depth) {
    Json root = Json::array();
    Json *innermost = &root;
    for (std::size_t level = 1; level < depth; ++level) {
        innermost->push_back(Json::array());
        innermost = &innermost->back();
    }
    return root;
}

// `members` (an object's JSON text) with `key` set to `depth` nested arrays.
Json withNested(const std::string &members, const std::string &key, std::size_t depth) {
    Json value = parseJson(members);
    value[key] = nestedArrays(depth);
    return value;
}

// What reading `value` by type name gives: "ok", or the read error's kind
// and field; any other exception fails the test.
std::string registryOutcome(std::string_view type, const Json &value) {
    try {
        const std::optional<AnyModel> model = ModelRegistry::instance().find(type)(value);
        return model ? "ok" : "<null>";
    } catch (const ModelReadError &error) {
        return (error.kind() == ModelReadError::Kind::NestedTooDeeply ? "too deep: " : "other: ") +
               error.field();
    }
}

struct ModelNestingCase {
    std::string name;
    std::string type;
    std::string members; // the rest of the object, as JSON text
    std::string key;
    std::size_t depth;
    std::string expected;
};

class ModelNestingTest : public ::testing::TestWithParam<ModelNestingCase> {};

// The cases hold the depth, not the value: a table copies its cases.
TEST_P(ModelNestingTest, ByTypeName) {
    const ModelNestingCase &c = GetParam();
    EXPECT_EQ(registryOutcome(c.type, withNested(c.members, c.key, c.depth)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ModelNestingTest,
    ::testing::Values(
        ModelNestingCase{"AnyValueFieldFarTooDeep", "Album", "{}", "meta", 100'000,
                         "too deep: meta"},
        ModelNestingCase{"AnyValueFieldOneLevelTooDeep", "Album", R"({"id":"a"})", "meta", 256,
                         "too deep: meta"},
        ModelNestingCase{"AnyValueFieldAtTheBound", "Album", R"({"id":"a"})", "meta", 255, "ok"},
        ModelNestingCase{"RequiredModelsAnyValue", "SharedQueueItemDto",
                         R"({"trackInstanceId":"t","catalogId":"c"})", "metadata", 100'000,
                         "too deep: metadata"},
        ModelNestingCase{"DoubleFieldFarTooDeep", "PlaybackSnapshotDto", "{}", "playbackRate",
                         100'000, "too deep: playbackRate"},
        ModelNestingCase{"IgnoredKeyTooDeep", "ShareLink", "{}", "unknown", 100'000,
                         "too deep: unknown"},
        ModelNestingCase{"OwnReaderTooDeep", "ShareSessionPresenceDto", "{}", "listeners", 100'000,
                         "too deep: listeners"},
        ModelNestingCase{"TextFieldAtTheBoundIsJustAbsent", "ShareLink", "{}", "name", 255, "ok"}),
    [](const ::testing::TestParamInfo<ModelNestingCase> &info) { return info.param.name; });

TEST(ModelNestingTest, EnumerationByTypeNameRefusesTooDeep) {
    EXPECT_EQ(registryOutcome("SessionMode", nestedArrays(100'000)), "too deep: ");
    EXPECT_EQ(registryOutcome("SessionMode", nestedArrays(256)), "<null>");
}

TEST(ModelNestingTest, DirectReadRefusesTheFieldAndNamesIt) {
    try {
        (void)Album::fromJson(withNested(R"({"id":"a"})", "meta", 100'000));
        FAIL() << "expected a read error";
    } catch (const ModelReadError &error) {
        EXPECT_EQ(error.kind(), ModelReadError::Kind::NestedTooDeeply);
        EXPECT_EQ(error.model(), "Album");
        EXPECT_EQ(error.field(), "meta");
        EXPECT_EQ(std::string(error.what()),
                  "Album.meta: nested deeper than 256 arrays and objects");
    }
    EXPECT_THROW((void)PlaybackSnapshotDto::fromJson(withNested("{}", "playbackRate", 100'000)),
                 ModelReadError);
}

TEST(ModelNestingTest, TooDeepListElementIsDroppedAndReported) {
    const DroppedElements dropped;
    Json snapshot = parseJson(R"({"queue":[{"trackInstanceId":"t1","catalogId":"c1"}]})");
    snapshot["queue"].push_back(
        withNested(R"({"trackInstanceId":"t2","catalogId":"c2"})", "metadata", 100'000));
    const std::optional<PlaybackSnapshotDto> read = PlaybackSnapshotDto::fromJson(snapshot);
    ASSERT_TRUE(read && read->queue);
    ASSERT_EQ(read->queue->size(), 1U);
    EXPECT_EQ(read->queue->front().trackInstanceId, QStringLiteral("t1"));
    EXPECT_EQ(dropped.reports(), std::vector<std::string>{"PlaybackSnapshotDto.queue[1]"});
}

TEST(ModelNestingTest, ValueAtTheBoundRoundTrips) {
    const Json value = withNested(R"({"id":"a"})", "meta", 255);
    const std::optional<AnyModel> model = ModelRegistry::instance().find("Album")(value);
    ASSERT_TRUE(model.has_value());
    EXPECT_EQ(model->toJson(), value);
    EXPECT_EQ(Album::fromJson(model->toJson()), *model->as<Album>());
}

} // namespace nesting_test
} // namespace lirva::api::models::test
