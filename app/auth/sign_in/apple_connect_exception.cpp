/*
 * Builds the texts of a failed music-service connection: the qualified name of an issue, and an
 * exception's description, which contains its message but not its issue.
 */
#include "app/auth/sign_in/apple_connect_exception.h"

namespace lirva::app::auth::sign_in {

QString toString(AppleMusicConnectionIssue issue) {
    switch (issue) {
    case AppleMusicConnectionIssue::unknown:
        return QStringLiteral("AppleMusicConnectionIssue.unknown");
    case AppleMusicConnectionIssue::subscription:
        return QStringLiteral("AppleMusicConnectionIssue.subscription");
    case AppleMusicConnectionIssue::permissionDenied:
        return QStringLiteral("AppleMusicConnectionIssue.permissionDenied");
    case AppleMusicConnectionIssue::restricted:
        return QStringLiteral("AppleMusicConnectionIssue.restricted");
    }
    // Reached for a value outside the enumerators, such as one cast from an integer. With no
    // default case above, compilers can warn when a new enumerator lacks its text.
    return QStringLiteral("AppleMusicConnectionIssue.unknown");
}

// The message is wrapped as a default-only text, so it has no catalogue entry behind it.
AppleConnectException::AppleConnectException(AppleMusicConnectionIssue issue,
                                             const QString &message)
    : utils::BaseException(utils::L10NMessage::defaultOnly(message)), m_issue(issue) {}

QString AppleConnectException::toString() const {
    return QStringLiteral("AppleConnectException(message: ") + message().value() +
           QStringLiteral(")");
}

} // namespace lirva::app::auth::sign_in
