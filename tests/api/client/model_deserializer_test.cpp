/*
 * Pins down how a model name and a JSON value become a model or a failure. A value the model can
 * read comes back as that model, and one that is not an object gives no model without throwing. An
 * unknown name and a read that throws both end in an ApiException with code 500, told apart by the
 * message and by whether an inner exception is carried.
 */
#include "api/client/api_exception.h"
#include "api/client/model_deserializer.h"
#include "api/models/model_read_error.h"

#include <gtest/gtest.h>

namespace lirva::api::client {
namespace {

// The innermost empty array counts as one level, so 1 gives [] and 3 gives [[[]]].
models::Json modelDeserializerNested(int depth) {
    models::Json value = models::Json::array();
    for (int level = 1; level < depth; ++level) {
        value = models::Json::array({value});
    }
    return value;
}

TEST(ModelDeserializerTest, AKnownNameReadsItsModel) {
    const auto model = deserializeModel("WSConnectResponse", models::Json{{"token", "t"}});
    ASSERT_TRUE(model.has_value());
    EXPECT_EQ(model->toJson(), (models::Json{{"token", "t"}}));
    EXPECT_FALSE(deserializeModel("WSConnectResponse", models::Json::array()).has_value());
}

TEST(ModelDeserializerTest, AnUnknownNameIsA500WithoutCause) {
    try {
        (void)deserializeModel("NoSuchModel", models::Json::object());
        FAIL() << "expected ApiException";
    } catch (const ApiException &error) {
        EXPECT_EQ(error.code(), 500);
        EXPECT_EQ(error.message(),
                  QStringLiteral("Could not find a suitable class for deserialization"));
        EXPECT_FALSE(error.innerException());
        EXPECT_EQ(error.toString(),
                  QStringLiteral("ApiException 500: Could not find a suitable class for "
                                 "deserialization"));
    }
}

TEST(ModelDeserializerTest, AnAnswerTheModelCannotReadIsA500CarryingTheReason) {
    models::Json answer{{"id", "a"}};
    // A depth of 1000 passes the limit of 256 named in the expected text, so the read throws
    // instead of giving no model.
    answer["meta"] = modelDeserializerNested(1000);
    try {
        (void)deserializeModel("Album", answer);
        FAIL() << "expected ApiException";
    } catch (const ApiException &error) {
        EXPECT_EQ(error.code(), 500);
        EXPECT_EQ(error.message(), QStringLiteral("Exception during deserialization."));
        ASSERT_TRUE(error.innerException());
        EXPECT_THROW(std::rethrow_exception(error.innerException()), models::ModelReadError);
        // Only the start is compared, up to the blank line, so what follows it is free to change.
        EXPECT_TRUE(error.toString().startsWith(
            QStringLiteral("ApiException 500: Exception during deserialization. (Inner exception: "
                           "Album.meta: nested deeper than 256 arrays and objects)\n\n")));
    }
}

} // namespace
} // namespace lirva::api::client
