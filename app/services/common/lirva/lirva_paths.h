#pragma once

#include <QtCore/QString>

#include <stdexcept>

namespace lirva::app::services::common::lirva {

// A value from outside that may not go into a backend path.
class LirvaPathError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Values that end up in the legacy endpoints' paths are checked against the
// form they must have and written as exactly one percent-encoded segment, so
// that no value can reach another endpoint ("../", "?", "/").

// A catalogue, library, imported or shared id: a letter or digit, then up to
// 255 letters, digits and "._~:-".
[[nodiscard]] bool isLirvaPathId(const QString &id);
// A storefront: two letters.
[[nodiscard]] bool isLirvaStorefront(const QString &storefront);

// The segment of an id or storefront; throws LirvaPathError when it has not
// the form above.
[[nodiscard]] QString lirvaIdSegment(const QString &id);
[[nodiscard]] QString lirvaStorefrontSegment(const QString &storefront);

} // namespace lirva::app::services::common::lirva
