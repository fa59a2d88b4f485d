// Reading answers by type name, and reading answer text by content type.
#include "api/client/api_exception.h"
#include "api/models/share_link.h"
#include "api/rest/api_client.h"
#include "api/rest/operation.h"

#include <gtest/gtest.h>

namespace lirva::api::rest {
namespace {

using client::ApiException;

// Writes a value as short text that shows its kind as well as its content, so "int:12" and
// "text:12" differ and one table of strings can check every kind. Lists and maps call it again for
// their elements. A model gives only its type name, so its fields are not compared here.
QString apiValueTestDescribe(const ApiValue &value) {
    return std::visit(
        [](const auto &held) -> QString {
            using T = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return QStringLiteral("none");
            } else if constexpr (std::is_same_v<T, QString>) {
                return QStringLiteral("text:") + held;
            } else if constexpr (std::is_same_v<T, qint64>) {
                return QStringLiteral("int:%1").arg(held);
            } else if constexpr (std::is_same_v<T, double>) {
                return QStringLiteral("double:%1").arg(held);
            } else if constexpr (std::is_same_v<T, bool>) {
                return held ? QStringLiteral("bool:true") : QStringLiteral("bool:false");
            } else if constexpr (std::is_same_v<T, QDateTime>) {
                return QStringLiteral("date:") + held.toString(Qt::ISODate);
            } else if constexpr (std::is_same_v<T, models::AnyModel>) {
                return QString::fromUtf8(held.typeName().data(),
                                         static_cast<qsizetype>(held.typeName().size()));
            } else if constexpr (std::is_same_v<T, ApiValue::List>) {
                QStringList parts;
                for (const ApiValue &element : held) {
                    parts << apiValueTestDescribe(element);
                }
                return QStringLiteral("[") + parts.join(QLatin1Char(',')) + QStringLiteral("]");
            } else {
                // What remains is the map, written in the order it is stored, so a map that sorted
                // its keys would change the text. A kind newly added to the variant would also
                // land in this branch.
                QStringList parts;
                for (const auto &[key, element] : held) {
                    parts << key + QLatin1Char('=') + apiValueTestDescribe(element);
                }
                return QStringLiteral("{") + parts.join(QLatin1Char(',')) + QStringLiteral("}");
            }
        },
        value.value);
}

// The expected text uses the notation of apiValueTestDescribe, with "none" for a value that could
// not be read.
struct ApiValueCase {
    const char *name;
    const char *typeName;
    const char *text;
    const char *expected;
};

class ApiValueReadTest : public ::testing::TestWithParam<ApiValueCase> {};

TEST_P(ApiValueReadTest, ReadsByTypeName) {
    const ApiValueCase &c = GetParam();
    // The answer text comes first and the type name second. Both are QString, so swapping them
    // would still compile.
    const ApiValue value =
        ApiClient::deserialize(QString::fromUtf8(c.text), QString::fromUtf8(c.typeName));
    EXPECT_EQ(apiValueTestDescribe(value), QString::fromUtf8(c.expected));
}

// A bare "String" takes the text without parsing it, while strings in a list come from JSON
// elements, where null becomes the text "null". Several bad inputs give a value instead of an
// error: "yes" reads as false, and an unreadable date, a model from a non-object or an unknown
// enum name gives none. "Later" keeps its place in the list, so positions still match.
// "List<Nope>" passes with an empty array because the inner name only matters once there is an
// element to read.
INSTANTIATE_TEST_SUITE_P(
    Names, ApiValueReadTest,
    ::testing::Values(ApiValueCase{"StringIsTheText", "String", "not json", "text:not json"},
                      ApiValueCase{"StringOfANumber", "List<String>", R"(["a",1,null])",
                                   "[text:a,text:1,text:null]"},
                      ApiValueCase{"IntFromText", "List<int>", R"([12,"12"])", "[int:12,int:12]"},
                      ApiValueCase{"DoubleFromInteger", "double", "5", "double:5"},
                      ApiValueCase{"BoolForms", "List<bool>", R"(["TRUE",1,"yes",false])",
                                   "[bool:true,bool:true,bool:false,bool:false]"},
                      ApiValueCase{"DateTime", "DateTime", R"("1970-01-01T00:00:00Z")",
                                   "date:1970-01-01T00:00:00Z"},
                      ApiValueCase{"DateTimeNotParsing", "DateTime", R"("soon")", "none"},
                      ApiValueCase{"Model", "ShareLink", R"({"shortId":"s1"})", "ShareLink"},
                      ApiValueCase{"ModelFromNonObject", "ShareLink", "[]", "none"},
                      ApiValueCase{"Enum", "List<ShareLocalPlaybackMode>",
                                   R"(["RemoteOnly","Later"])", "[ShareLocalPlaybackMode,none]"},
                      ApiValueCase{"SpacesIgnored", "List<ShareLink >", R"([{}])", "[ShareLink]"},
                      ApiValueCase{"MapKeepsOrder", "Map<String,int>", R"({"b":2,"a":1})",
                                   "{b=int:2,a=int:1}"},
                      ApiValueCase{"UnknownInnerEmptyList", "List<Nope>", "[]", "[]"}),
    [](const ::testing::TestParamInfo<ApiValueCase> &info) {
        return std::string(info.param.name);
    });

// The last field says whether the exception must carry an inner one.
struct ApiValueFailureCase {
    const char *name;
    const char *typeName;
    const char *text;
    const char *message;
    bool wrapsCause;
};

class ApiValueFailureTest : public ::testing::TestWithParam<ApiValueFailureCase> {};

TEST_P(ApiValueFailureTest, FailsWithA500) {
    const ApiValueFailureCase &c = GetParam();
    try {
        (void)ApiClient::deserialize(QString::fromUtf8(c.text), QString::fromUtf8(c.typeName));
        FAIL() << "expected ApiException";
    } catch (const ApiException &error) {
        // The code is 500 for each of these failures, so only the message and the inner exception
        // tell them apart.
        EXPECT_EQ(error.code(), 500);
        EXPECT_EQ(error.message(), QString::fromUtf8(c.message));
        EXPECT_EQ(static_cast<bool>(error.innerException()), c.wrapsCause);
    }
}

// A type name that does not fit the outer value is reported directly, without a cause. A failure
// while reading an element or a number is wrapped: "Nope" alone gives the first message, but
// inside a list it becomes the cause of the second. The int case contrasts with "12" above, which
// is text too but reads as 12.
INSTANTIATE_TEST_SUITE_P(
    Names, ApiValueFailureTest,
    ::testing::Values(ApiValueFailureCase{"ListNameForAnObject", "List<ShareLink>", "{}",
                                          "Could not find a suitable class for deserialization",
                                          false},
                      ApiValueFailureCase{"UnknownName", "Nope", "{}",
                                          "Could not find a suitable class for deserialization",
                                          false},
                      ApiValueFailureCase{"UnknownInnerNonEmpty", "List<Nope>", "[{}]",
                                          "Exception during deserialization.", true},
                      ApiValueFailureCase{"IntNotANumber", "int", R"("x")",
                                          "Exception during deserialization.", true}),
    [](const ::testing::TestParamInfo<ApiValueFailureCase> &info) {
        return std::string(info.param.name);
    });

TEST(ApiValueNestingTest, EachListLevelWrapsAgain) {
    // Reading "Nope" fails at the innermost object, the inner list wraps that failure, and the
    // outer list wraps it once more. The original cause therefore lies two levels below the
    // exception caught here.
    try {
        (void)ApiClient::deserialize(QStringLiteral("[[{}]]"), QStringLiteral("List<List<Nope>>"));
        FAIL() << "expected ApiException";
    } catch (const ApiException &outer) {
        ASSERT_TRUE(outer.innerException());
        try {
            // An exception_ptr can only be looked into by throwing it again. If it held something
            // other than an ApiException, that would escape and fail the test.
            std::rethrow_exception(outer.innerException());
        } catch (const ApiException &middle) {
            EXPECT_EQ(middle.message(), QStringLiteral("Exception during deserialization."));
            EXPECT_TRUE(middle.innerException());
        }
    }
}

TEST(ApiValueResultTest, WrongKindsAreTypeErrorsNotApiExceptions) {
    ApiResponse nullAnswer;
    nullAnswer.statusCode = 200;
    nullAnswer.headers[QStringLiteral("content-type")] = QStringLiteral("application/json");
    // This is valid JSON and passes parsing, but it yields no model, so the failure is one of type
    // and not of format.
    nullAnswer.body = "null";
    EXPECT_THROW((void)operationModel<models::ShareLink>(nullAnswer, QStringLiteral("ShareLink")),
                 ApiTypeError);
    ApiResponse mixed = nullAnswer;
    // The first element is a fine ShareLink and only the 1 is wrong. The whole list is refused;
    // the bad element is neither skipped nor left as a gap.
    mixed.body = R"([{},1])";
    EXPECT_THROW(
        (void)operationModelList<models::ShareLink>(mixed, QStringLiteral("List<ShareLink>")),
        ApiTypeError);
    ApiResponse broken = nullAnswer;
    // The unclosed brace is not JSON at all, which gives the format error instead of the type
    // error. Status and content type are the same as in the copies above.
    broken.body = "{";
    EXPECT_THROW((void)operationModel<models::ShareLink>(broken, QStringLiteral("ShareLink")),
                 ApiFormatError);
}

// A null contentType means that the answer has no such header, which is different from an empty
// one.
struct ApiValueTextCase {
    const char *name;
    const char *contentType;
    QByteArray body;
    QString expected;
};

class ApiValueTextTest : public ::testing::TestWithParam<ApiValueTextCase> {};

TEST_P(ApiValueTextTest, DecodesByContentType) {
    const ApiValueTextCase &c = GetParam();
    ApiResponse response;
    // The header is left out for a null pointer, so the fallback for answers without a type is
    // really exercised.
    if (c.contentType != nullptr) {
        response.headers[QStringLiteral("content-type")] = QString::fromUtf8(c.contentType);
    }
    response.body = c.body;
    EXPECT_EQ(partDecodeBodyBytes(response), c.expected);
}

// The letter ä is the two bytes c3 a4 in UTF-8 and the single byte e4 in Latin-1. JSON is read as
// UTF-8 even when the header names latin1, and the type is matched without regard to case;
// honouring that charset would give two characters. Other types follow their named charset, and an
// unknown or absent one falls back to Latin-1.
INSTANTIATE_TEST_SUITE_P(
    Types, ApiValueTextTest,
    ::testing::Values(ApiValueTextCase{"JsonIsUtf8Whatever", "Application/JSON; charset=latin1",
                                       "\xc3\xa4", QStringLiteral("ä")},
                      ApiValueTextCase{"NamedCharset", "text/plain; charset=utf-8", "\xc3\xa4",
                                       QStringLiteral("ä")},
                      ApiValueTextCase{"UnknownCharsetIsLatin1", "text/plain; charset=nope", "\xe4",
                                       QStringLiteral("ä")},
                      ApiValueTextCase{"NoTypeIsLatin1", nullptr, "\xe4", QStringLiteral("ä")}),
    [](const ::testing::TestParamInfo<ApiValueTextCase> &info) {
        // gtest needs a distinct name for each case, made of letters, digits and underscores.
        return std::string(info.param.name);
    });

TEST(ApiValueTextFailureTest, MalformedUtf8InJsonIsAFormatError) {
    ApiResponse response;
    response.headers[QStringLiteral("content-type")] = QStringLiteral("application/json");
    // The bytes ff and fe cannot occur in UTF-8. A lenient decoder would put replacement
    // characters in their place and hide the damage, so the test asks for an exception.
    response.body = "\xff\xfe";
    EXPECT_THROW((void)partDecodeBodyBytes(response), ApiFormatError);
}

} // namespace
} // namespace lirva::api::rest
