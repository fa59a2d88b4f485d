#pragma once

#include "app/share_link/views/relationship_views.h"

#include <QtCore/QString>

#include <exception>
#include <optional>

namespace lirva::api::models {
struct RelationshipDto;
}

namespace lirva::app::share_link::relationships {

// The backend's lower_snake error code an error carries: a shared-playback
// error's code as it is; for an ApiException of the generated client, read
// from its body (a problem object's "code", else its "extensions" object's
// "code", else its "title"; a JSON string; or a bare lower-case code as
// plain text). None for anything else, an empty body or a body that names
// no code. Never fails, whatever the body holds.
[[nodiscard]] std::optional<QString> relationshipErrorCode(const std::exception_ptr &error);

// The one sentence a failed relationship call shows: by the error's code
// where it is known, else by the status of an ApiException (401/403, 404,
// 409), else a generic one. Russian when `languageCode` is "ru".
[[nodiscard]] QString relationshipErrorMessage(const std::exception_ptr &error,
                                               const QString &languageCode);

// The name to show for the other person of a relationship: their display
// name without surrounding blanks, or "Lirva user" when there is none.
[[nodiscard]] QString personName(const QString &languageCode,
                                 const api::models::RelationshipDto &relationship);
[[nodiscard]] QString personName(const QString &languageCode, const RelationshipView &relationship);

} // namespace lirva::app::share_link::relationships
