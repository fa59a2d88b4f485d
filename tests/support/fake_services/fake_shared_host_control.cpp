/*
 * Turns a POST to "/__shared/host" into a session that the fakes host, or ends that session. The
 * song ids are looked up and made into queue items, the ratings are laid over them by position,
 * and the finished queue goes to FakeSharedSessions in one call, which commits and announces it.
 * The checks come before that call, so a request answered with 400 leaves the sessions as they
 * were.
 */
#include "tests/support/fake_services/fake_shared_host_control.h"

#include "tests/support/fake_services/fake_shared_sessions.h"

#include <QtCore/QStringList>

namespace lirva::test {

namespace {

using Json = nlohmann::ordered_json;

FakeHttpReply hostControlProblem(const QString &message) {
    return FakeHttpReply::json(
        QByteArray::fromStdString(Json{{"error", message.toStdString()}}.dump()), 400);
}

} // namespace

// Keeps a plain pointer to the sessions, which must therefore outlive this object; the lookup is
// moved in and owned here.
FakeSharedHostControl::FakeSharedHostControl(FakeSharedSessions &sessions, SongLookup songs)
    : m_sessions(&sessions), m_songs(std::move(songs)) {}

Json FakeSharedHostControl::queueItem(const Json &song) {
    const Json attributes = song.value("attributes", Json::object());
    // What a host shares of a song: its catalogue map without the address
    // and the resource type.
    Json metadata = song;
    metadata.erase("href");
    metadata.erase("type");
    Json item{{"catalogId", song.value("id", std::string())},
              {"name", attributes.value("name", std::string())},
              {"artistName", attributes.value("artistName", std::string())},
              {"metadata", std::move(metadata)}};
    // The optional fields are copied when their type fits, so a song without them gives an item
    // that lacks the key instead of one holding null.
    if (attributes.contains("isrc") && attributes["isrc"].is_string()) {
        item["isrc"] = attributes["isrc"];
    }
    if (attributes.contains("durationInMillis") && attributes["durationInMillis"].is_number()) {
        item["durationMs"] = attributes["durationInMillis"];
    }
    return item;
}

std::optional<FakeHttpReply> FakeSharedHostControl::handle(const FakeHttpRequest &request) {
    if (request.path != QStringLiteral("/__shared/host")) {
        return std::nullopt;
    }
    const auto value = [&request](const char *key) {
        return request.query.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded).trimmed();
    };
    const QString link = value("link");
    const QString user = value("user");
    const QString name = value("name");
    const QString mode = value("mode").isEmpty() ? QStringLiteral("Listen") : value("mode");
    if (request.method != "POST" || link.isEmpty() || user.isEmpty() ||
        (mode != u"Listen" && mode != u"Control")) {
        return hostControlProblem(QStringLiteral(
            "POST link=<short id>&user=<user id>&name=<name>&songs=<ids>|online=false"
            "[&mode=Listen|Control][&ratings=<1|-1|0 per song>]"));
    }
    // Going offline needs no songs, so it is settled before the queue is read.
    if (value("online") == u"false") {
        m_sessions->takeScriptedHostOffline(link, name, user, mode);
        return FakeHttpReply::json(QByteArray::fromStdString(
            Json{{"shortId", link.toStdString()}, {"online", false}}.dump()));
    }
    Json queue = Json::array();
    for (const QString &id : value("songs").split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // One unknown id refuses the whole request: with songs "1,99" and no song 99, nothing is
        // hosted.
        const std::optional<Json> song = m_songs ? m_songs(id.trimmed()) : std::nullopt;
        if (!song) {
            return hostControlProblem(QStringLiteral("no song ") + id.trimmed() +
                                      QStringLiteral(" in the catalogue"));
        }
        queue.push_back(queueItem(*song));
    }
    if (queue.empty()) {
        return hostControlProblem(
            QStringLiteral("songs=<catalogue ids> names what the host plays"));
    }
    // The host's own rating of each song, in the order of the songs.
    if (const QString ratings = value("ratings"); !ratings.isEmpty()) {
        // Empty parts are kept, so positions stay aligned with the songs. For three songs,
        // "1,0,-1" rates the first 1 and the last -1 and leaves the middle one without the field,
        // while "1,,-1" has the right length but fails on its empty entry.
        const QStringList each = ratings.split(QLatin1Char(','));
        if (each.size() != qsizetype(queue.size())) {
            return hostControlProblem(QStringLiteral("ratings=<1|-1|0 per song>"));
        }
        for (qsizetype k = 0; k < each.size(); ++k) {
            const QString rating = each[k].trimmed();
            if (rating != u"1" && rating != u"-1" && rating != u"0") {
                return hostControlProblem(QStringLiteral("ratings=<1|-1|0 per song>"));
            }
            if (rating != u"0") {
                queue[std::size_t(k)]["authorRating"] = rating.toInt();
            }
        }
    }
    // The 0 is the index of the current song, so play starts at the first.
    const QString session =
        m_sessions->hostScriptedSession(link, name, user, std::move(queue), 0, mode);
    return FakeHttpReply::json(QByteArray::fromStdString(Json{
        {"shortId", link.toStdString()},
        {"sessionId", session.toStdString()},
        {"online", true}}.dump()));
}

} // namespace lirva::test
