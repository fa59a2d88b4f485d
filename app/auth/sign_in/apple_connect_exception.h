#pragma once

#include "utils/base_exception.h"

#include <QtCore/QString>

namespace lirva::app::auth::sign_in {

// Why a music-service sign-in failed, in the order the login screen picks
// its recovery texts by.
enum class AppleMusicConnectionIssue {
    unknown,
    subscription,
    permissionDenied,
    restricted,
};

// "AppleMusicConnectionIssue.<name>".
[[nodiscard]] QString toString(AppleMusicConnectionIssue issue);

// A failed music-service sign-in: the issue and a message made at the
// moment of the failure (a default-only text).
class AppleConnectException : public utils::BaseException {
public:
    AppleConnectException(AppleMusicConnectionIssue issue, const QString &message);

    [[nodiscard]] AppleMusicConnectionIssue issue() const { return m_issue; }
    // "AppleConnectException(message: <message>)".
    [[nodiscard]] QString toString() const;

private:
    AppleMusicConnectionIssue m_issue;
};

// A sign-in that ended without a user token or a storefront; its message is
// the catalogue's "authError".
class AuthFailedException : public utils::BaseException {
public:
    using utils::BaseException::BaseException;
};

// A storefront lookup that failed three times, or found an empty list.
class StorefrontLookupException : public utils::BaseException {
public:
    using utils::BaseException::BaseException;
};

} // namespace lirva::app::auth::sign_in
