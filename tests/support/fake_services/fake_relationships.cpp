/*
 * Answers the relationship and invitation requests of the fake backend from two in-memory lists.
 * Requests enter through handle(), which takes the control paths first, then logs the call, looks
 * for a scripted answer, applies the account switch and at last hands the split path and the
 * caller's user id to the relationship or the invitation routes. Accepting an invitation is what
 * links the two lists: it closes the invitation and makes or updates a relationship. No timer runs
 * for expiry; the routes call refresh() on an invitation before they read its status.
 */
#include "tests/support/fake_services/fake_relationships.h"

#include "tests/support/fake_services/fake_shared_sessions.h"

#include <algorithm>

namespace lirva::test {

namespace {

using Json = nlohmann::ordered_json;

// How long an invitation may be accepted.
constexpr qint64 kFakeInviteLifetimeSecs = 7LL * 24 * 3600;
// The most items a library page answers when the caller names no limit.
constexpr int kFakeLibraryPage = 30;

// The status is 200 unless the caller names another, as the creation of an invitation does with
// 201.
FakeHttpReply relationshipsJson(const Json &json, int status = 200) {
    return FakeHttpReply::json(QByteArray::fromStdString(json.dump()), status);
}

// The backend's problem answer: a title, a detail and the machine code.
FakeHttpReply relationshipsProblem(int status, const char *code, const char *detail) {
    // The machine code also serves as the title, so a client reading either member sees the same
    // word.
    return relationshipsJson(
        Json{{"title", code}, {"detail", detail}, {"extensions", Json{{"code", code}}}}, status);
}

FakeHttpReply relationshipsNoContent() {
    return FakeHttpReply{204, "application/json", {}};
}

// Converting to UTC first makes the text end in Z, with milliseconds, as in
// 2024-01-02T03:04:05.678Z, whatever the time zone of the machine.
std::string relationshipsTime(const QDateTime &time) {
    return time.toUTC().toString(Qt::ISODateWithMs).toStdString();
}

Json relationshipsBody(const FakeHttpRequest &request) {
    // With exceptions switched off, malformed text parses to a discarded value. That is not an
    // object, so it becomes an empty one here and callers can use contains() without another
    // check.
    const Json body = Json::parse(request.body.toStdString(), nullptr, false);
    return body.is_object() ? body : Json::object();
}

// The comparison is exact: "family" in lower case is refused. An empty text is refused too, which
// is how a request without a kind is caught.
bool relationshipsKnownKind(const QString &kind) {
    return kind == QStringLiteral("Friend") || kind == QStringLiteral("Family");
}

} // namespace

// The signed-in user is side A of both starting relationships, but the sides carry no meaning: the
// lookups by user compare both orders.
FakeRelationships::FakeRelationships() {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    m_names = {{QString::fromLatin1(kUserId), QStringLiteral("Alex Rivera")},
               {QString::fromLatin1(kFamilyUserId), QStringLiteral("Dana Rivera")},
               {QString::fromLatin1(kFriendUserId), QStringLiteral("Sam Ortiz")}};
    m_relationships = {{QString::fromLatin1(kFamilyRelationshipId), QStringLiteral("Family"),
                        QString::fromLatin1(kUserId), QString::fromLatin1(kFamilyUserId), now},
                       {QString::fromLatin1(kFriendRelationshipId), QStringLiteral("Friend"),
                        QString::fromLatin1(kUserId), QString::fromLatin1(kFriendUserId), now}};
}

// An empty name is stored like any other, and personJson() then shows null for that user.
void FakeRelationships::setDisplayName(const QString &userId, const QString &name) {
    m_names[userId] = name;
}

void FakeRelationships::expireInvite(const QString &inviteId) {
    for (Invite &invite : m_invites) {
        if (invite.id == inviteId) {
            // Moving the expiry one second back lets refresh() mark the invitation at once. An
            // accepted or revoked invitation keeps its status, since refresh() leaves those alone,
            // and an unknown id changes nothing.
            invite.expiresAt = QDateTime::currentDateTimeUtc().addSecs(-1);
            refresh(invite);
        }
    }
}

QString FakeRelationships::inviteToken(const QString &inviteId) const {
    for (const Invite &invite : m_invites) {
        if (invite.id == inviteId) {
            return invite.token;
        }
    }
    return {};
}

void FakeRelationships::answerNext(const QString &prefix, int status, const QByteArray &body) {
    // The first script for a prefix creates its queue. Several answers for one prefix are given in
    // the order they were added, one per request.
    m_scripted[prefix].emplace_back(status, body);
}

// The first match is enough: accept() updates the existing relationship of two users instead of
// adding a second one for the pair.
std::optional<QString> FakeRelationships::kindBetween(const QString &userA,
                                                      const QString &userB) const {
    for (const Relationship &relationship : m_relationships) {
        if ((relationship.userA == userA && relationship.userB == userB) ||
            (relationship.userA == userB && relationship.userB == userA)) {
            return relationship.kind;
        }
    }
    return std::nullopt;
}

// The kind is stored as given, so whoever calls this must pass "Family" or "Friend"; control() and
// invites() both check it beforehand.
QString FakeRelationships::createInvite(const QString &inviterUserId, const QString &kind) {
    // One counter numbers invitations and the relationships made by accept(), so no number is used
    // twice. The first invitation is fake-invite-1 with the token fake-invite-token-1; accepting
    // it next makes fake-relationship-2.
    const int number = m_nextId++;
    Invite invite;
    invite.id = QStringLiteral("fake-invite-%1").arg(number);
    invite.token = QStringLiteral("fake-invite-token-%1").arg(number);
    invite.kind = kind;
    invite.status = QStringLiteral("Pending");
    invite.inviterUserId = inviterUserId;
    invite.createdAt = QDateTime::currentDateTimeUtc();
    // Counted from createdAt and not from a second reading of the clock, so the two times are
    // exactly 604,800 seconds (7 days) apart.
    invite.expiresAt = invite.createdAt.addSecs(kFakeInviteLifetimeSecs);
    // New invitations go to the end. The listing in invites() relies on that to walk backwards for
    // newest first, and its creation branch to find the new one with back().
    m_invites.push_back(invite);
    return invite.id;
}

FakeHttpReply FakeRelationships::control(const FakeHttpRequest &request) {
    const QString from = request.query.queryItemValue(QStringLiteral("from")).trimmed();
    const QString kindText =
        request.query.queryItemValue(QStringLiteral("kind")).trimmed().toLower();
    // Any letter case is taken here and turned into the exact spelling the rest of the class
    // compares with: "FAMILY" becomes "Family". Any other word leaves the kind empty, which the
    // check below refuses.
    const QString kind = kindText == QStringLiteral("family")   ? QStringLiteral("Family")
                         : kindText == QStringLiteral("friend") ? QStringLiteral("Friend")
                                                                : QString();
    if (request.method != "POST" || from.isEmpty() || kind.isEmpty()) {
        return FakeHttpReply::json(
            R"({"error": "POST from=<user id>&kind=family|friend[&name=<display name>]"})", 400);
    }
    // The name is touched only when the query has one, so leaving it out keeps the name set
    // before. Full decoding turns "A%20B" into "A B".
    if (request.query.hasQueryItem(QStringLiteral("name"))) {
        setDisplayName(from,
                       request.query.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded));
    }
    const QString id = createInvite(from, kind);
    const QString token = inviteToken(id);
    return relationshipsJson(
        Json{{"id", id.toStdString()},
             {"token", token.toStdString()},
             {"inviteUrl", "https://lirva.app/invite/" + token.toStdString()}});
}

// Only the user is required. A query without a name stores an empty one, which takes the shown
// name away.
FakeHttpReply FakeRelationships::nameControl(const FakeHttpRequest &request) {
    const QString user = request.query.queryItemValue(QStringLiteral("user")).trimmed();
    if (request.method != "POST" || user.isEmpty()) {
        return FakeHttpReply::json(R"({"error": "POST user=<user id>&name=<display name>"})", 400);
    }
    setDisplayName(user, request.query.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded));
    return relationshipsNoContent();
}

std::optional<FakeHttpReply> FakeRelationships::handle(const FakeHttpRequest &request) {
    if (request.path == QStringLiteral("/__relationships/invite")) {
        return control(request);
    }
    if (request.path == QStringLiteral("/__relationships/name")) {
        return nameControl(request);
    }
    // Empty parts are dropped, so a leading, doubled or trailing slash does not shift the
    // positions. "/api/relationships/x/devices" gives api, relationships, x, devices, and the id
    // is at index 2.
    const QStringList parts = request.path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // None tells the caller that the path belongs to someone else. Returning before the log line
    // keeps foreign paths out of requests(), just as the control requests above stay out of it.
    if (parts.size() < 2 || parts[0] != QStringLiteral("api") ||
        (parts[1] != QStringLiteral("relationships") &&
         parts[1] != QStringLiteral("relationship-invites"))) {
        return std::nullopt;
    }
    // Scripts are compared with this text, which has the method and path but not the query; the
    // query is added for the log alone. A scripted prefix must therefore not contain "?".
    const QString line = QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path;
    // Logged before any answer is chosen, so scripted and refused calls are recorded as well.
    m_requests.push_back(request.query.isEmpty() ? line
                                                 : line + QLatin1Char('?') + request.query.query());
    // The longest scripted prefix that fits speaks for the request, so a
    // script for a whole area and one for a path inside it can coexist.
    std::vector<std::pair<int, QByteArray>> *scripted = nullptr;
    // Starting below zero lets even an empty prefix, of length 0, match as a catch-all.
    qsizetype matched = -1;
    for (auto &[prefix, answers] : m_scripted) {
        // Queues already used up are skipped, so a shorter prefix takes over again. With "GET
        // /api" and "GET /api/relationships" both scripted once, the first listing gets the longer
        // one's answer and the second listing the shorter one's.
        if (!answers.empty() && line.startsWith(prefix) && prefix.size() > matched) {
            scripted = &answers;
            matched = prefix.size();
        }
    }
    if (scripted != nullptr) {
        // The pair is copied out before it is erased; a reference to the front would dangle after
        // the next line.
        const auto [status, body] = scripted->front();
        scripted->erase(scripted->begin());
        return FakeHttpReply{status, "application/json", body};
    }
    // Checked after the scripts, so a scripted answer still wins while the switch is on. The
    // control paths returned earlier and keep working too.
    if (m_accountRequired) {
        return relationshipsProblem(403, "account_required", "A Lirva account is required.");
    }
    // From here on the caller's id decides what is visible and which side of a relationship counts
    // as the other person.
    const QString caller = FakeSharedSessions::callerOf(request).userId;
    if (parts[1] == QStringLiteral("relationships")) {
        return relationships(request, parts, caller);
    }
    return invites(request, parts, caller);
}

// A relationship between two other users gives null just like an unknown id, so the caller learns
// nothing about it. The pointer leads into m_relationships and is good only until that list gains
// or loses an entry.
FakeRelationships::Relationship *FakeRelationships::relationshipOf(const QString &id,
                                                                   const QString &caller) {
    for (Relationship &relationship : m_relationships) {
        if (relationship.id == id &&
            (relationship.userA == caller || relationship.userB == caller)) {
            return &relationship;
        }
    }
    return nullptr;
}

Json FakeRelationships::personJson(const QString &userId) const {
    // A lookup with find() works in this const method and adds no entry for an unknown user.
    const auto name = m_names.find(userId);
    Json person{{"userId", userId.toStdString()}};
    person["displayName"] = name != m_names.end() && !name->second.isEmpty()
                                ? Json(name->second.toStdString())
                                : Json(nullptr);
    return person;
}

Json FakeRelationships::relationshipJson(const Relationship &relationship,
                                         const QString &caller) const {
    // The record is shown from the caller's side: for the built-in family relationship fake-user-1
    // sees fake-user-2 as the person, and the other way round.
    const QString other = relationship.userA == caller ? relationship.userB : relationship.userA;
    return Json{{"id", relationship.id.toStdString()},
                {"kind", relationship.kind.toStdString()},
                {"person", personJson(other)},
                {"updatedAt", relationshipsTime(relationship.updatedAt)}};
}

// Accepted and revoked are final and never turn into expired. An invitation counts as expired from
// the very moment of its expiry, not just after it.
void FakeRelationships::refresh(Invite &invite) const {
    if ((invite.status == QStringLiteral("Pending") ||
         invite.status == QStringLiteral("Redeeming")) &&
        invite.expiresAt <= QDateTime::currentDateTimeUtc()) {
        invite.status = QStringLiteral("Expired");
    }
}

// The status is written as stored, so refresh() has to run first unless the invitation was made
// just now.
Json FakeRelationships::inviteJson(const Invite &invite) const {
    Json json{{"id", invite.id.toStdString()},
              {"kind", invite.kind.toStdString()},
              {"status", invite.status.toStdString()},
              {"createdAt", relationshipsTime(invite.createdAt)},
              {"expiresAt", relationshipsTime(invite.expiresAt)},
              {"redeemedAt", nullptr},
              {"redeemedBy", nullptr},
              {"inviteUrl", "https://lirva.app/invite/" + invite.token.toStdString()}};
    // accept() sets the time and the user together, so one test covers both members; until then
    // both stay null.
    if (invite.redeemedAt) {
        json["redeemedAt"] = relationshipsTime(*invite.redeemedAt);
        json["redeemedBy"] = personJson(invite.redeemedByUserId);
    }
    return json;
}

FakeHttpReply FakeRelationships::relationships(const FakeHttpRequest &request,
                                               const QStringList &parts, const QString &caller) {
    if (parts.size() == 2 && request.method == "GET") {
        Json list = Json::array();
        for (const Relationship &relationship : m_relationships) {
            if (relationship.userA == caller || relationship.userB == caller) {
                list.push_back(relationshipJson(relationship, caller));
            }
        }
        return relationshipsJson(list);
    }
    // What is left needs an id at index 2. A POST or DELETE on the bare list ends here.
    if (parts.size() < 3) {
        return FakeHttpReply::notFound();
    }
    // Looked up before the action is examined, so for an id that is unknown or not the caller's
    // every action below answers 404.
    Relationship *relationship = relationshipOf(parts[2], caller);
    if (relationship == nullptr) {
        return relationshipsProblem(404, "relationship_missing", "No such relationship.");
    }
    const QString other = relationship->userA == caller ? relationship->userB : relationship->userA;
    if (parts.size() == 3 && request.method == "DELETE") {
        // A copy of the id is needed because erase_if moves and destroys entries of the list
        // `relationship` points into while it is still comparing.
        const QString id = relationship->id;
        std::erase_if(m_relationships, [&id](const Relationship &r) { return r.id == id; });
        return relationshipsNoContent();
    }
    if (parts.size() == 4 && parts[3] == QStringLiteral("downgrade") && request.method == "POST") {
        // Making friends of friends is a conflict and leaves the time of the last change as it
        // was.
        if (relationship->kind != QStringLiteral("Family")) {
            return relationshipsProblem(409, "relationship_not_family",
                                        "Only family can be made friends.");
        }
        relationship->kind = QStringLiteral("Friend");
        relationship->updatedAt = QDateTime::currentDateTimeUtc();
        return relationshipsJson(relationshipJson(*relationship, caller));
    }
    if (parts.size() == 4 && parts[3] == QStringLiteral("devices") && request.method == "GET") {
        // The kind is read at each request, so a downgrade closes the device list at once.
        if (relationship->kind != QStringLiteral("Family")) {
            return relationshipsProblem(403, "relationship_not_family",
                                        "Only family share their devices.");
        }
        Json devices = Json::array();
        // The test is on the other person. When the built-in family member asks about the
        // signed-in user, `other` is fake-user-1 and the callback is asked instead.
        if (other == QString::fromLatin1(kFamilyUserId)) {
            // The position is paired with the time of this request: the track stands at 42 seconds
            // as of now, and a client can count on from there.
            devices.push_back(Json{{"deviceId", "fake-family-device-1"},
                                   {"name", "Dana’s MacBook Air"},
                                   {"platform", "macOS"},
                                   {"isAvailable", true},
                                   {"nowPlaying", Json{{"trackInstanceId", "fake-family-track-1"},
                                                       {"catalogId", "700000001"},
                                                       {"name", "Morning"},
                                                       {"artistName", "Low Harbor Lights"},
                                                       {"playerState", "playing"},
                                                       {"positionMs", 42'000},
                                                       {"positionAtServerTimeMs",
                                                        QDateTime::currentMSecsSinceEpoch()}}}});
            // The counterpart of the first device: not available and with nothing playing, so both
            // forms occur in one answer.
            devices.push_back(Json{{"deviceId", "fake-family-device-2"},
                                   {"name", "Dana’s iMac"},
                                   {"platform", "macOS"},
                                   {"isAvailable", false},
                                   {"nowPlaying", nullptr}});
        } else if (m_devicesOf) {
            // Without a callback the list stays empty, which is still a 200 answer.
            devices = m_devicesOf(other);
        }
        return relationshipsJson(devices);
    }
    // No kind is checked here, so friends can read the library as well as family. The path is
    // "/api/relationships/<id>/library/playlists" or ".../likes".
    if (parts.size() == 5 && parts[3] == QStringLiteral("library") && request.method == "GET") {
        // toInt() gives 0 for text that is not a number. So limit=100 becomes 30, while limit=-5
        // and limit=abc become 0 and empty the list; only a query without any limit gets the full
        // page below.
        const int limit = std::clamp(request.query.queryItemValue(QStringLiteral("limit")).toInt(),
                                     0, kFakeLibraryPage);
        const int wanted =
            request.query.hasQueryItem(QStringLiteral("limit")) ? limit : kFakeLibraryPage;
        // Taking the time from the relationship keeps the items the same from one request to the
        // next until the relationship itself changes.
        const std::string since = relationshipsTime(relationship->updatedAt);
        Json items = Json::array();
        if (parts[4] == QStringLiteral("playlists")) {
            items.push_back(Json{{"shareId", "fake-friend-playlist-1"},
                                 {"type", "Personal"},
                                 {"name", "Harbour mornings"},
                                 {"description", "Three to start the day"},
                                 {"imageUrl", nullptr},
                                 {"songIsrcs", {"QZFKE2400001", "QZFKE2400002", "QZFKE2400003"}},
                                 {"createdAt", since}});
        } else if (parts[4] == QStringLiteral("likes")) {
            // One like has a storefront and the other has null, so a client meets both.
            items.push_back(
                Json{{"isrc", "QZFKE2400002"}, {"storeFront", "us"}, {"updatedAt", since}});
            items.push_back(
                Json{{"isrc", "QZFKE2400003"}, {"storeFront", nullptr}, {"updatedAt", since}});
        } else {
            return FakeHttpReply::notFound();
        }
        // Items are dropped from the end, so the first ones survive: limit=1 on the two likes
        // keeps QZFKE2400002.
        while (static_cast<int>(items.size()) > wanted) {
            items.erase(items.end() - 1);
        }
        return relationshipsJson(items);
    }
    return FakeHttpReply::notFound();
}

FakeHttpReply FakeRelationships::invites(const FakeHttpRequest &request, const QStringList &parts,
                                         const QString &caller) {
    if (parts.size() == 2 && request.method == "GET") {
        Json list = Json::array();
        // Newest first, as the backend lists them.
        for (auto it = m_invites.rbegin(); it != m_invites.rend(); ++it) {
            refresh(*it);
            if (it->inviterUserId == caller) {
                list.push_back(inviteJson(*it));
            }
        }
        return relationshipsJson(list);
    }
    if (parts.size() == 2 && request.method == "POST") {
        const Json body = relationshipsBody(request);
        // A kind that is missing or not text becomes empty and is refused below as unknown.
        const QString kind = body.contains("kind") && body["kind"].is_string()
                                 ? QString::fromStdString(body["kind"].get<std::string>())
                                 : QString();
        if (!relationshipsKnownKind(kind)) {
            return relationshipsProblem(400, "relationship_kind_invalid",
                                        "Unknown relationship kind.");
        }
        (void)createInvite(caller, kind);
        // back() is the invitation just made, because createInvite() appends.
        return relationshipsJson(inviteJson(m_invites.back()), 201);
    }
    if (parts.size() == 3 && parts[2] == QStringLiteral("accept") && request.method == "POST") {
        return accept(request, caller);
    }
    if (parts.size() == 4 && parts[2] == QStringLiteral("public") && request.method == "GET") {
        // Whoever holds the token may look, and spent or expired invitations are still described
        // with their status. The maker sees canAccept as false, matching the refusal in accept().
        for (Invite &invite : m_invites) {
            if (invite.token == parts[3]) {
                refresh(invite);
                const auto name = m_names.find(invite.inviterUserId);
                return relationshipsJson(
                    Json{{"inviterDisplayName",
                          name != m_names.end() ? Json(name->second.toStdString()) : Json(nullptr)},
                         {"kind", invite.kind.toStdString()},
                         {"status", invite.status.toStdString()},
                         {"expiresAt", relationshipsTime(invite.expiresAt)},
                         {"canAccept", invite.status == QStringLiteral("Pending") &&
                                           invite.inviterUserId != caller}});
            }
        }
        return relationshipsProblem(404, "relationship_invite_missing", "No such invitation.");
    }
    if (parts.size() == 3 && request.method == "DELETE") {
        for (Invite &invite : m_invites) {
            // Someone else's invitation is passed over and answered as missing, the same as an
            // unknown id.
            if (invite.id == parts[2] && invite.inviterUserId == caller) {
                // Brought up to date first, so that an invitation whose time has run out gives a
                // conflict and is not marked as revoked.
                refresh(invite);
                if (invite.status != QStringLiteral("Pending")) {
                    return relationshipsProblem(409, "relationship_invite_state_conflict",
                                                "The invitation is no longer pending.");
                }
                // The entry stays in the list, which is why a later attempt to accept it can
                // answer "revoked" and not "missing".
                invite.status = QStringLiteral("Revoked");
                return relationshipsNoContent();
            }
        }
        return relationshipsProblem(404, "relationship_invite_missing", "No such invitation.");
    }
    return FakeHttpReply::notFound();
}

FakeHttpReply FakeRelationships::accept(const FakeHttpRequest &request, const QString &caller) {
    const Json body = relationshipsBody(request);
    const QString token = body.contains("token") && body["token"].is_string()
                              ? QString::fromStdString(body["token"].get<std::string>())
                              : QString();
    const auto found = std::find_if(m_invites.begin(), m_invites.end(),
                                    [&token](const Invite &i) { return i.token == token; });
    if (token.isEmpty() || found == m_invites.end()) {
        return relationshipsProblem(404, "relationship_invite_missing", "No such invitation.");
    }
    Invite &invite = *found;
    // The state is judged before the person: the maker who tries an expired invitation of their
    // own gets 410, not the 409 for accepting one's own.
    refresh(invite);
    if (invite.status == QStringLiteral("Expired")) {
        return relationshipsProblem(410, "relationship_invite_expired", "The invitation expired.");
    }
    if (invite.status == QStringLiteral("Revoked")) {
        return relationshipsProblem(410, "relationship_invite_revoked",
                                    "The invitation was revoked.");
    }
    if (invite.status != QStringLiteral("Pending")) {
        return relationshipsProblem(409, "relationship_invite_already_used",
                                    "The invitation was used.");
    }
    if (invite.inviterUserId == caller) {
        return relationshipsProblem(409, "relationship_invite_self",
                                    "An invitation cannot be accepted by its maker.");
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Nothing was changed before this point, so a refused attempt leaves a pending invitation
    // usable. From here a second attempt is refused as already used.
    invite.status = QStringLiteral("Accepted");
    invite.redeemedAt = now;
    invite.redeemedByUserId = caller;
    // An existing relationship of the two is raised to family by a family
    // invitation and never lowered by a friend one.
    for (Relationship &relationship : m_relationships) {
        if ((relationship.userA == caller && relationship.userB == invite.inviterUserId) ||
            (relationship.userB == caller && relationship.userA == invite.inviterUserId)) {
            if (invite.kind == QStringLiteral("Family")) {
                relationship.kind = invite.kind;
            }
            // The time moves even when the kind stays, as when a friend invitation is accepted
            // between family members.
            relationship.updatedAt = now;
            return relationshipsJson(relationshipJson(relationship, caller));
        }
    }
    // The maker becomes side A and the accepting user side B.
    m_relationships.push_back({QStringLiteral("fake-relationship-%1").arg(m_nextId++), invite.kind,
                               invite.inviterUserId, caller, now});
    return relationshipsJson(relationshipJson(m_relationships.back(), caller));
}

} // namespace lirva::test
