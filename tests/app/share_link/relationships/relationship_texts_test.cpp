/*
 * Checks the texts people see: the sentence for a failed call, the section titles and a person's
 * name, in English and Russian. Most checks are tables of cases run through parameterised tests,
 * with small builders making the exceptions and persons they need. For errors the tables fix an
 * order of precedence: a known code decides first, then the status of an ApiException, and the
 * generic sentence covers the rest. Nothing here touches a network or shares state between cases.
 */
#include "api/client/api_exception.h"
#include "app/services/common/shared_playback_engine.h"
#include "app/share_link/relationships/relationship_texts.h"
#include "app/share_link/relationships/relationships_section.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace lirva::app::share_link::relationships {
namespace {

// Wraps the exception in a pointer without throwing it, so it can sit in a table of cases. The
// body is the raw answer text, from which the code has to be read: status 410 with
// relationship_invite_expired in the body gives the expiry sentence, while 410 with an empty body
// gives the generic one.
std::exception_ptr apiError(qint64 status, const char *body) {
    return std::make_exception_ptr(api::client::ApiException(status, QString::fromUtf8(body)));
}

// The other exception type that carries a code, here as a field of its own instead of inside a
// body. Its status is not used for the sentence: 404 with the unknown code host_missing gives the
// generic text, where an ApiException with 404 would give the not-found one.
std::exception_ptr sharedError(int status, const char *code) {
    return std::make_exception_ptr(services::common::SharedPlaybackHttpException(
        false, status, QString::fromLatin1(code), QStringLiteral("detail")));
}

// One error with the sentence expected in each language.
struct ErrorTextCase {
    // Becomes the last part of the test's name, so it must be unique within its suite and contain
    // only letters, digits and underscores.
    const char *name;
    // May be null: the noError case expects the generic sentence for it.
    std::exception_ptr error;
    // UTF-8 bytes, like the Russian text. Some English sentences hold a typographic apostrophe, so
    // decoding them as Latin-1 would break the comparison.
    const char *english;
    const char *russian;
};

// Shared by three suites, for codes, statuses and bodies, so each case in them is checked in both
// languages.
class RelationshipErrorMessageTest : public ::testing::TestWithParam<ErrorTextCase> {};

// The same exception pointer is read twice, once per language, so making a sentence must not use
// up or change the error.
TEST_P(RelationshipErrorMessageTest, GivesTheSentenceInEnglishAndRussian) {
    EXPECT_EQ(relationshipErrorMessage(GetParam().error, QStringLiteral("en")),
              QString::fromUtf8(GetParam().english));
    EXPECT_EQ(relationshipErrorMessage(GetParam().error, QStringLiteral("ru")),
              QString::fromUtf8(GetParam().russian));
}

// Sentences that more than one case expects are named once here. Several codes share a sentence,
// for example connection_inactive, connection_missing and session_closed all say that the device
// is gone.
constexpr const char *kInviteChangedEn = "This invitation changed. Refresh and try again.";
constexpr const char *kInviteChangedRu =
    "Статус приглашения изменился. Обновите данные и попробуйте снова.";
constexpr const char *kFamilyGoneEn = "Family access is no longer available. Refresh the list.";
constexpr const char *kFamilyGoneRu = "Семейный доступ больше недоступен. Обновите список.";
constexpr const char *kDeviceGoneEn =
    "This device is no longer available for control. Refresh the list.";
constexpr const char *kDeviceGoneRu =
    "Это устройство больше недоступно для управления. Обновите список.";
// Expected for 401 and 403 alike when the body gives no known code.
constexpr const char *kPermissionEn = "You don’t have permission to do that.";
constexpr const char *kPermissionRu = "Недостаточно прав для этого действия.";
constexpr const char *kNotFoundEn = "The requested data is no longer available.";
constexpr const char *kNotFoundRu = "Запрошенные данные больше недоступны.";
constexpr const char *kConflictEn = "The data has changed. Refresh the list and try again.";
constexpr const char *kConflictRu = "Данные уже изменились. Обновите список и попробуйте снова.";
// The fallback for errors with neither a known code nor a status with a sentence of its own, such
// as 410, 500 or a local std::runtime_error.
constexpr const char *kGenericEn = "Couldn’t complete the request. Please try again.";
constexpr const char *kGenericRu = "Не удалось выполнить запрос. Попробуйте ещё раз.";
constexpr const char *kSignInEn = "Sign in to your Lirva account to use Family and Friends.";
constexpr const char *kSignInRu = "Войдите в аккаунт Lirva, чтобы использовать семью и друзей.";
// Expected for relationship_state_conflict, whether it arrives as the code or as the problem's
// title. With an unknown title such as "Conflict", a 409 gives the plain conflict sentence
// instead.
constexpr const char *kStateConflictEn =
    "This relationship changed on another device. Refresh the list and try again.";
constexpr const char *kStateConflictRu =
    "Связь уже изменилась на другом устройстве. Обновите список и попробуйте снова.";

// Every code of the table, each sent as a problem object's code with a
// status of its own row (500), so only the code can decide.
INSTANTIATE_TEST_SUITE_P(
    Codes, RelationshipErrorMessageTest,
    ::testing::Values(
        ErrorTextCase{"inviteMissing", apiError(500, R"({"code":"relationship_invite_missing"})"),
                      "This invitation was not found or the link is invalid.",
                      "Приглашение не найдено или ссылка неверна."},
        ErrorTextCase{"inviteExpired", apiError(500, R"({"code":"relationship_invite_expired"})"),
                      "This invitation has expired.", "Срок действия приглашения истёк."},
        ErrorTextCase{"inviteRevoked", apiError(500, R"({"code":"relationship_invite_revoked"})"),
                      "This invitation was revoked.", "Приглашение было отозвано."},
        ErrorTextCase{"inviteUsed", apiError(500, R"({"code":"relationship_invite_already_used"})"),
                      "This invitation has already been used.",
                      "Это приглашение уже использовано."},
        ErrorTextCase{"inviteSelf", apiError(500, R"({"code":"relationship_invite_self"})"),
                      "You can’t accept your own invitation.",
                      "Нельзя принять собственное приглашение."},
        ErrorTextCase{"inviteStateConflict",
                      apiError(500, R"({"code":"relationship_invite_state_conflict"})"),
                      kInviteChangedEn, kInviteChangedRu},
        ErrorTextCase{"inviteUnavailable",
                      apiError(500, R"({"code":"relationship_invite_unavailable"})"),
                      kInviteChangedEn, kInviteChangedRu},
        ErrorTextCase{"stateConflict", apiError(500, R"({"code":"relationship_state_conflict"})"),
                      kStateConflictEn, kStateConflictRu},
        ErrorTextCase{"accountRequired", apiError(500, R"({"code":"account_required"})"), kSignInEn,
                      kSignInRu},
        ErrorTextCase{"accessDenied", apiError(500, R"({"code":"relationship_access_denied"})"),
                      kFamilyGoneEn, kFamilyGoneRu},
        ErrorTextCase{"accessRevoked", apiError(500, R"({"code":"relationship_access_revoked"})"),
                      kFamilyGoneEn, kFamilyGoneRu},
        ErrorTextCase{"missing", apiError(500, R"({"code":"relationship_missing"})"), kFamilyGoneEn,
                      kFamilyGoneRu},
        ErrorTextCase{"notFamily", apiError(500, R"({"code":"relationship_not_family"})"),
                      kFamilyGoneEn, kFamilyGoneRu},
        ErrorTextCase{"connectionInactive", apiError(500, R"({"code":"connection_inactive"})"),
                      kDeviceGoneEn, kDeviceGoneRu},
        ErrorTextCase{"connectionMissing", apiError(500, R"({"code":"connection_missing"})"),
                      kDeviceGoneEn, kDeviceGoneRu},
        ErrorTextCase{"sessionClosed", apiError(500, R"({"code":"session_closed"})"), kDeviceGoneEn,
                      kDeviceGoneRu},
        ErrorTextCase{"kindInvalid", apiError(500, R"({"code":"relationship_kind_invalid"})"),
                      "The invitation type is invalid.", "Не удалось определить тип приглашения."}),
    [](const auto &info) { return std::string(info.param.name); });

// With no code the status decides, for an ApiException only.
INSTANTIATE_TEST_SUITE_P(
    Statuses, RelationshipErrorMessageTest,
    ::testing::Values(
        ErrorTextCase{"unauthorisedEmptyBody", apiError(401, ""), kPermissionEn, kPermissionRu},
        ErrorTextCase{"forbidden", apiError(403, "{}"), kPermissionEn, kPermissionRu},
        ErrorTextCase{"notFound", apiError(404, "   "), kNotFoundEn, kNotFoundRu},
        ErrorTextCase{"conflict", apiError(409, "null"), kConflictEn, kConflictRu},
        ErrorTextCase{"gone", apiError(410, ""), kGenericEn, kGenericRu},
        ErrorTextCase{"serverError", apiError(500, "<html>oops</html>"), kGenericEn, kGenericRu},
        ErrorTextCase{"transportFailure",
                      apiError(400, "Socket operation failed: Connection refused"), kGenericEn,
                      kGenericRu}),
    [](const auto &info) { return std::string(info.param.name); });

// How the code is read from the body, and what wins over what.
INSTANTIATE_TEST_SUITE_P(
    Bodies, RelationshipErrorMessageTest,
    ::testing::Values(
        ErrorTextCase{"codeBeatsStatus", apiError(410, R"({"code":"relationship_invite_expired"})"),
                      "This invitation has expired.", "Срок действия приглашения истёк."},
        ErrorTextCase{
            "extensionsCodeBeatsPermission",
            apiError(403, R"({"title":"Forbidden","extensions":{"code":"account_required"}})"),
            kSignInEn, kSignInRu},
        ErrorTextCase{"nullCodeFallsToExtensions",
                      apiError(500, R"({"code":null,"extensions":{"code":"session_closed"}})"),
                      kDeviceGoneEn, kDeviceGoneRu},
        ErrorTextCase{"plainTextCode", apiError(404, "relationship_missing"), kFamilyGoneEn,
                      kFamilyGoneRu},
        ErrorTextCase{"plainTextCodeWithBlanksAround", apiError(404, "  relationship_missing\n"),
                      kFamilyGoneEn, kFamilyGoneRu},
        ErrorTextCase{"jsonStringCode", apiError(404, R"("relationship_missing")"), kFamilyGoneEn,
                      kFamilyGoneRu},
        ErrorTextCase{"plainTextWithCapital", apiError(404, "Relationship_missing"), kNotFoundEn,
                      kNotFoundRu},
        ErrorTextCase{"plainTextWithBlank", apiError(404, "relationship missing"), kNotFoundEn,
                      kNotFoundRu},
        ErrorTextCase{"titleAsCode", apiError(409, R"({"title":"relationship_state_conflict"})"),
                      kStateConflictEn, kStateConflictRu},
        ErrorTextCase{"unknownTitle", apiError(409, R"({"title":"Conflict"})"), kConflictEn,
                      kConflictRu},
        ErrorTextCase{"numericCode", apiError(404, R"({"code":42})"), kNotFoundEn, kNotFoundRu},
        ErrorTextCase{"caseSensitive", apiError(409, R"({"code":"Account_Required"})"), kConflictEn,
                      kConflictRu},
        ErrorTextCase{"arrayBody", apiError(404, R"(["relationship_missing"])"), kNotFoundEn,
                      kNotFoundRu},
        ErrorTextCase{"sharedPlaybackKnownCode", sharedError(409, "session_closed"), kDeviceGoneEn,
                      kDeviceGoneRu},
        ErrorTextCase{"sharedPlaybackUnknownCodeIgnoresStatus", sharedError(404, "host_missing"),
                      kGenericEn, kGenericRu},
        ErrorTextCase{"localError",
                      std::make_exception_ptr(std::runtime_error("no invitation link")), kGenericEn,
                      kGenericRu},
        ErrorTextCase{"noError", std::exception_ptr(), kGenericEn, kGenericRu}),
    [](const auto &info) { return std::string(info.param.name); });

// Reading a code and knowing it are separate steps. The number 42 is read as "42", but no sentence
// belongs to it, which is why the numericCode case above ends with the not-found sentence of its
// 404.
TEST(RelationshipErrorCodeTest, ReadsNumbersAsTheirDecimalText) {
    EXPECT_EQ(relationshipErrorCode(apiError(404, R"({"code":42})")), QStringLiteral("42"));
    // A body of blanks counts as having no code, not as an empty one.
    EXPECT_EQ(relationshipErrorCode(apiError(404, "  ")), std::nullopt);
    // The code comes back as it was given to the exception; neither the status 500 nor the detail
    // text plays a part.
    EXPECT_EQ(relationshipErrorCode(sharedError(500, "session_closed")),
              QStringLiteral("session_closed"));
}

// Guards the error path itself: making a sentence for a failed call must not throw or overflow the
// stack because of what the body contains.
TEST(RelationshipErrorCodeTest, ABodyNestedTooDeepHasNoCodeAndDoesNotFail) {
    // The 200,000 characters form well-formed JSON, an array nested 100,000 levels deep, so the
    // depth is what sets this body apart from the arrayBody case above.
    const QByteArray deep = QByteArray(100'000, '[') + QByteArray(100'000, ']');
    const auto error =
        std::make_exception_ptr(api::client::ApiException(404, QString::fromLatin1(deep)));
    EXPECT_EQ(relationshipErrorCode(error), std::nullopt);
    // With no code to go by, the status 404 picks the sentence, as it does for an ordinary body.
    EXPECT_EQ(relationshipErrorMessage(error, QStringLiteral("en")),
              QString::fromUtf8(kNotFoundEn));
}

// One section with its technical text and its title in both languages.
struct SectionTitleCase {
    RelationshipsSection section;
    // What toString gives, type name included. It does not depend on the language, unlike the two
    // titles below.
    const char *text;
    const char *english;
    const char *russian;
};

// Runs once per section, and a single run covers the technical text and three language codes.
class RelationshipsTitleTest : public ::testing::TestWithParam<SectionTitleCase> {};

TEST_P(RelationshipsTitleTest, NamesEachSectionInEnglishAndRussian) {
    EXPECT_EQ(toString(GetParam().section), QString::fromLatin1(GetParam().text));
    EXPECT_EQ(relationshipsTitle(QStringLiteral("en"), GetParam().section),
              QString::fromUtf8(GetParam().english));
    // German has no titles of its own, so a language other than Russian is expected to fall back
    // to English.
    EXPECT_EQ(relationshipsTitle(QStringLiteral("de"), GetParam().section),
              QString::fromUtf8(GetParam().english));
    EXPECT_EQ(relationshipsTitle(QStringLiteral("ru"), GetParam().section),
              QString::fromUtf8(GetParam().russian));
}

// The cases have no name field and no name function is passed, so GoogleTest numbers them from 0.
// The requests section is titled "Invitations", so the title cannot be derived from the
// enumerator's name. A new section needs its own row here to be checked.
INSTANTIATE_TEST_SUITE_P(
    Sections, RelationshipsTitleTest,
    ::testing::Values(SectionTitleCase{RelationshipsSection::family, "RelationshipsSection.family",
                                       "Family", "Семья"},
                      SectionTitleCase{RelationshipsSection::friends,
                                       "RelationshipsSection.friends", "Friends", "Друзья"},
                      SectionTitleCase{RelationshipsSection::requests,
                                       "RelationshipsSection.requests", "Invitations",
                                       "Приглашения"}));

// One person, or none, with the name expected on screen in each language.
struct PersonNameCase {
    const char *name;
    // Empty when the relationship carries no person, which differs from a person whose displayName
    // is missing. Both must lead to the same fallback.
    std::optional<api::models::RelationshipPersonDto> person;
    const char *english;
    const char *russian;
};

// Each case checks both languages, because the fallback name is translated while a real name is
// not.
class PersonNameTest : public ::testing::TestWithParam<PersonNameCase> {};

TEST_P(PersonNameTest, ShowsTheTrimmedNameOrTheProductsUser) {
    // Only person is filled in, so the name must not depend on the relationship's other fields.
    api::models::RelationshipDto relationship;
    relationship.person = GetParam().person;
    EXPECT_EQ(personName(QStringLiteral("en"), relationship),
              QString::fromUtf8(GetParam().english));
    EXPECT_EQ(personName(QStringLiteral("ru"), relationship),
              QString::fromUtf8(GetParam().russian));
}

// Builds a person whose id is set whatever the name is. The cases without a usable name therefore
// also show that the fallback is the product's user and never the id "u1".
api::models::RelationshipPersonDto personNamed(std::optional<QString> name) {
    api::models::RelationshipPersonDto person;
    person.userId = QStringLiteral("u1");
    person.displayName = std::move(name);
    return person;
}

// A name is trimmed first and judged afterwards: "  Dana Rivera \t" keeps its inner blank and
// loses the outer ones, while a name of three blanks trims to nothing and is treated like a
// missing one. The last three cases reach the fallback by different ways: a blank name, no name
// and no person at all.
INSTANTIATE_TEST_SUITE_P(
    Names, PersonNameTest,
    ::testing::Values(PersonNameCase{"named", personNamed(QStringLiteral("  Dana Rivera \t")),
                                     "Dana Rivera", "Dana Rivera"},
                      PersonNameCase{"blanksOnly", personNamed(QStringLiteral("   ")), "Lirva user",
                                     "Пользователь Lirva"},
                      PersonNameCase{"noName", personNamed(std::nullopt), "Lirva user",
                                     "Пользователь Lirva"},
                      PersonNameCase{"noPerson", std::nullopt, "Lirva user", "Пользователь Lirva"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace lirva::app::share_link::relationships
