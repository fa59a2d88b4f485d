/*
 * Turns the exception of a failed relationship call into one English or Russian sentence, and a
 * relationship into a name to show. An error passes through three stages: relationshipErrorCode
 * rethrows it to learn its type, relationshipBodyCode digs a code out of an ApiException's
 * message, and relationshipErrorMessage looks that code up in a fixed table. A code without a row
 * is no failure: the HTTP status then picks a broader sentence, and a generic one ends the chain.
 * The only lasting data are constants built on first use.
 */
#include "app/share_link/relationships/relationship_texts.h"

#include "api/client/api_exception.h"
#include "api/models/relationship_dto.h"
#include "app/services/common/shared_playback_engine.h"
#include "utils/bounded_json.h"

#include <QtCore/QRegularExpression>

#include <array>

namespace lirva::app::share_link::relationships {

namespace {

using Json = nlohmann::ordered_json;

// A member's text form: a string as it is, a number as its decimal text,
// anything else as its JSON text. None when absent or null.
std::optional<QString> relationshipMemberText(const Json &object, const char *key) {
    const auto found = object.find(key);
    // Null counts as absent, so the caller goes on to the next place a code can stand instead of
    // getting the text "null".
    if (found == object.end() || found->is_null()) {
        return std::nullopt;
    }
    if (found->is_string()) {
        return QString::fromStdString(found->get<std::string>());
    }
    return QString::fromStdString(found->dump());
}

// The places are tried from most to least specific, and the first text found wins. For
// {"code":null,"extensions":{"code":"account_required"},"title":"Denied"} the null code is passed
// over and "account_required" is returned; the title is not reached.
std::optional<QString> relationshipBodyCode(const QString &message) {
    const QString body = message.trimmed();
    if (body.isEmpty()) {
        return std::nullopt;
    }
    Json value;
    // A parse failure is an expected case here: a bare code such as relationship_missing is not
    // JSON and has to reach the pattern test at the end.
    bool parsed = true;
    try {
        value = utils::BoundedJson::parse(body);
    } catch (const std::exception &) {
        parsed = false;
    }
    if (parsed && value.is_object()) {
        if (auto code = relationshipMemberText(value, "code")) {
            return code;
        }
        const auto extensions = value.find("extensions");
        if (extensions != value.end() && extensions->is_object()) {
            if (auto code = relationshipMemberText(*extensions, "code")) {
                return code;
            }
        }
        // An object ends the search here, with or without a title. A title may be ordinary prose;
        // it then matches no row of the table and the status decides the sentence.
        return relationshipMemberText(value, "title");
    }
    if (parsed && value.is_string()) {
        return QString::fromStdString(value.get<std::string>());
    }
    // A bare code sent as plain text, such as relationship_missing.
    static const QRegularExpression bareCode(QStringLiteral("^[a-z][a-z0-9_]*$"));
    // The pattern keeps prose and markup from passing as a code: "Bad Gateway" fails on its
    // capital letter and its blank.
    if (bareCode.match(body).hasMatch()) {
        return body;
    }
    return std::nullopt;
}

// One row of the table. The pointers refer to string literals, so rows can be copied and kept
// without owning anything.
struct RelationshipErrorText {
    // Up to four codes of one sentence; the unused ones are null.
    std::array<const char *, 4> codes;
    const char *english;
    const char *russian;
};

// The array size is written out, so a new row needs the number raised in both places. Rows are
// searched from the top, so a code entered twice would get the sentence of its upper row.
const std::array<RelationshipErrorText, 11> &relationshipCodeTexts() {
    static const std::array<RelationshipErrorText, 11> texts{{
        {{"relationship_invite_missing"},
         "This invitation was not found or the link is invalid.",
         "Приглашение не найдено или ссылка неверна."},
        {{"relationship_invite_expired"},
         "This invitation has expired.",
         "Срок действия приглашения истёк."},
        {{"relationship_invite_revoked"},
         "This invitation was revoked.",
         "Приглашение было отозвано."},
        {{"relationship_invite_already_used"},
         "This invitation has already been used.",
         "Это приглашение уже использовано."},
        {{"relationship_invite_self"},
         "You can’t accept your own invitation.",
         "Нельзя принять собственное приглашение."},
        {{"relationship_invite_state_conflict", "relationship_invite_unavailable"},
         "This invitation changed. Refresh and try again.",
         "Статус приглашения изменился. Обновите данные и попробуйте снова."},
        {{"relationship_state_conflict"},
         "This relationship changed on another device. Refresh the list and try again.",
         "Связь уже изменилась на другом устройстве. Обновите список и попробуйте снова."},
        {{"account_required"},
         "Sign in to your Lirva account to use Family and Friends.",
         "Войдите в аккаунт Lirva, чтобы использовать семью и друзей."},
        {{"relationship_access_denied", "relationship_access_revoked", "relationship_missing",
          "relationship_not_family"},
         "Family access is no longer available. Refresh the list.",
         "Семейный доступ больше недоступен. Обновите список."},
        {{"connection_inactive", "connection_missing", "session_closed"},
         "This device is no longer available for control. Refresh the list.",
         "Это устройство больше недоступно для управления. Обновите список."},
        {{"relationship_kind_invalid"},
         "The invitation type is invalid.",
         "Не удалось определить тип приглашения."},
    }};
    return texts;
}

// The sentences hold Cyrillic letters and curly apostrophes, so they must be decoded as UTF-8;
// Latin-1 would garble them.
QString relationshipPick(bool russian, const char *english, const char *inRussian) {
    return QString::fromUtf8(russian ? inRussian : english);
}

} // namespace

// The null test comes first because rethrowing an empty exception_ptr is undefined behaviour. An
// exception_ptr gives no direct access to its object, so rethrowing and catching is how the type
// is found.
std::optional<QString> relationshipErrorCode(const std::exception_ptr &error) {
    if (!error) {
        return std::nullopt;
    }
    try {
        std::rethrow_exception(error);
    } catch (const services::common::SharedPlaybackHttpException &shared) {
        return shared.code;
    } catch (const api::client::ApiException &api) {
        return relationshipBodyCode(api.message());
    } catch (...) {
    }
    return std::nullopt;
}

QString relationshipErrorMessage(const std::exception_ptr &error, const QString &languageCode) {
    const bool russian = languageCode == QLatin1String("ru");
    if (const std::optional<QString> code = relationshipErrorCode(error)) {
        // The table holds narrow literals, so the code is converted once, before the loops. The
        // match is exact, including case: "session_closed" is found in the third slot of the tenth
        // row.
        const QByteArray wanted = code->toUtf8();
        for (const RelationshipErrorText &row : relationshipCodeTexts()) {
            for (const char *known : row.codes) {
                // The null test skips the unused slots of a row, which hold no text to compare
                // with.
                if (known != nullptr && wanted == known) {
                    return relationshipPick(russian, row.english, row.russian);
                }
            }
        }
    }
    // The error is rethrown a second time because the lookup above gives only a code, not a
    // status. Just ApiException supplies one; another error leaves this empty and ends at the
    // generic sentence.
    std::optional<qint64> status;
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const api::client::ApiException &api) {
            status = api.code();
        } catch (...) {
        }
    }
    // An empty optional equals no number, so errors without a status fall through these tests. A
    // 409 whose title is "Conflict" finds no row above and gets its sentence from the 409 branch.
    if (status == 401 || status == 403) {
        return relationshipPick(russian, "You don’t have permission to do that.",
                                "Недостаточно прав для этого действия.");
    }
    if (status == 404) {
        return relationshipPick(russian, "The requested data is no longer available.",
                                "Запрошенные данные больше недоступны.");
    }
    if (status == 409) {
        return relationshipPick(russian, "The data has changed. Refresh the list and try again.",
                                "Данные уже изменились. Обновите список и попробуйте снова.");
    }
    return relationshipPick(russian, "Couldn’t complete the request. Please try again.",
                            "Не удалось выполнить запрос. Попробуйте ещё раз.");
}

// Converts to the view first, so both overloads share one rule for names.
QString personName(const QString &languageCode, const api::models::RelationshipDto &relationship) {
    return personName(languageCode, relationshipView(relationship));
}

QString personName(const QString &languageCode, const RelationshipView &relationship) {
    if (relationship.person && relationship.person->displayName) {
        // Trimmed before the test, so a name made of blanks gets the placeholder too.
        const QString name = relationship.person->displayName->trimmed();
        if (!name.isEmpty()) {
            return name;
        }
    }
    return languageCode == QLatin1String("ru") ? QStringLiteral("Пользователь Lirva")
                                               : QStringLiteral("Lirva user");
}

} // namespace lirva::app::share_link::relationships
