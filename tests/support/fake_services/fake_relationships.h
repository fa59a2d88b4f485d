#pragma once

#include "tests/support/fake_services/fake_http_host.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace lirva::test {

// The backend's relationships and relationship invitations in memory
// ("/api/relationships", "/api/relationship-invites"), answered in the wire
// models' field names. Callers are told apart by their bearer token, as the
// shared sessions do (FakeSharedSessions::callerOf). The signed-in user
// (kUserId, also the caller without a token) starts with one family member
// (kFamilyUserId, whose playback devices and library can be read) and one
// friend (kFriendUserId). Invitations are one-time: made by one user, seen
// through their public token, accepted by another user (which makes or
// raises the relationship), or revoked. A relationship can be removed by
// either side or downgraded from family to friends.
class FakeRelationships {
public:
    using Json = nlohmann::ordered_json;

    static constexpr auto kUserId = "fake-user-1";
    static constexpr auto kFamilyUserId = "fake-user-2";
    static constexpr auto kFriendUserId = "fake-user-3";
    static constexpr auto kFamilyRelationshipId = "fake-relationship-family";
    static constexpr auto kFriendRelationshipId = "fake-relationship-friend";

    FakeRelationships();

    // The answer to a request below "/api/relationships" or
    // "/api/relationship-invites", or to the control request
    // "POST /__relationships/invite?from=<user id>&kind=family|friend
    // [&name=<display name>]" (an invitation made by another user, for a
    // journey to accept; answers {"id", "token", "inviteUrl"}), or to
    // "POST /__relationships/name?user=<user id>&name=<display name>" (the
    // name the others see for that user), or none for any other path.
    [[nodiscard]] std::optional<FakeHttpReply> handle(const FakeHttpRequest &request);

    // --- script ---
    // The name the relationships show for a user ("" for none).
    void setDisplayName(const QString &userId, const QString &name);
    // Where the devices of a family member come from, by their user id,
    // for users other than the built-in family member (none: they have no
    // devices).
    void setDevicesOf(std::function<Json(const QString &userId)> devicesOf) {
        m_devicesOf = std::move(devicesOf);
    }
    // The invitation with this id is past its expiry from now on.
    void expireInvite(const QString &inviteId);
    // The token of an invitation by its id (empty when unknown).
    [[nodiscard]] QString inviteToken(const QString &inviteId) const;
    // A pending invitation made by `inviterUserId` ("Family" or "Friend"),
    // as its maker's own request would make it; returns its id.
    QString createInvite(const QString &inviterUserId, const QString &kind);
    // Every call answers 403 with the code account_required (a caller
    // without a product account), until switched off.
    void setAccountRequired(bool required) { m_accountRequired = required; }
    // The next request whose "METHOD path" starts with `prefix` answers
    // this status and body instead (an empty body: none); the longest
    // scripted prefix that fits wins.
    void answerNext(const QString &prefix, int status, const QByteArray &body);
    // Relationships between two users, in either order.
    [[nodiscard]] std::optional<QString> kindBetween(const QString &userA,
                                                     const QString &userB) const;
    // Requests answered so far, one "METHOD path" each, with "?" and the
    // query when there is one.
    [[nodiscard]] const QStringList &requests() const { return m_requests; }

private:
    struct Relationship {
        QString id;
        QString kind;
        QString userA;
        QString userB;
        QDateTime updatedAt;
    };
    struct Invite {
        QString id;
        QString token;
        QString kind;
        QString status;
        QString inviterUserId;
        QDateTime createdAt;
        QDateTime expiresAt;
        std::optional<QDateTime> redeemedAt;
        QString redeemedByUserId;
    };

    FakeHttpReply relationships(const FakeHttpRequest &request, const QStringList &parts,
                                const QString &caller);
    FakeHttpReply invites(const FakeHttpRequest &request, const QStringList &parts,
                          const QString &caller);
    FakeHttpReply accept(const FakeHttpRequest &request, const QString &caller);
    FakeHttpReply control(const FakeHttpRequest &request);
    FakeHttpReply nameControl(const FakeHttpRequest &request);
    [[nodiscard]] Json relationshipJson(const Relationship &relationship,
                                        const QString &caller) const;
    [[nodiscard]] Json inviteJson(const Invite &invite) const;
    [[nodiscard]] Json personJson(const QString &userId) const;
    [[nodiscard]] Relationship *relationshipOf(const QString &id, const QString &caller);
    // An invitation past its expiry reads as expired.
    void refresh(Invite &invite) const;

    std::vector<Relationship> m_relationships;
    std::vector<Invite> m_invites;
    std::map<QString, QString> m_names;
    std::map<QString, std::vector<std::pair<int, QByteArray>>> m_scripted;
    QStringList m_requests;
    std::function<Json(const QString &userId)> m_devicesOf;
    bool m_accountRequired = false;
    int m_nextId = 1;
};

} // namespace lirva::test
