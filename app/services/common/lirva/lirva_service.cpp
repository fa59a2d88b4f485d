/*
 * Turns calls from the app into requests to the product backend and turns the answers into typed
 * results or plain JSON. Reads go mostly through getJson and writes through postJson, and both
 * hand the response to lirvaBodyJson, so the code after them sees JSON whatever form the body had.
 * Writes that must not disturb the user are wrapped in a lambda and run by report, which logs and
 * reports their failure instead of throwing it. Sharing a playlist and syncing a playlist are
 * chains of requests whose order matters, because a later request depends on an earlier one. The
 * shared playlists fetched so far are kept in a map on the service.
 */
#include "app/services/common/lirva/lirva_service.h"

#include "app/apple/playlist/playlist_relationships.h"
#include "app/auth/lirva/auth_lirva_https_service.h"
#include "app/services/common/lirva/lirva_paths.h"
#include "app/services/common/lirva/listening_payload.h"
#include "app/services/common/lirva/playlist_share_cache.h"
#include "app/services/http_service_base/http_service.h"
#include "app/services/network/https/https_exception.h"
#include "utils/logger.h"
#include "utils/stack_trace.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace lirva::app::services::common::lirva {

namespace {

// Reduces the possible response bodies to one JSON value. A missing body becomes JSON null, and a
// text body becomes a JSON string without being parsed: the text 12 arrives as the string "12",
// not as a number. Readers that expect a number or an id must therefore accept a string.
utils::Json lirvaBodyJson(const std::optional<http_service_base::ResponseBody> &body) {
    if (!body) {
        return nullptr;
    }
    if (const auto *json = std::get_if<utils::Json>(&*body)) {
        return *json;
    }
    if (const auto *text = std::get_if<QString>(&*body)) {
        return text->toStdString();
    }
    return nullptr;
}

// An answer read as text: a JSON text, or a plain body.
std::optional<QString> lirvaAnswerAsText(const utils::Json &answer) {
    // A number, an object or null gives none rather than its printed form, so a caller can't take
    // it for an id.
    if (!answer.is_string()) {
        return std::nullopt;
    }
    return QString::fromStdString(answer.get<std::string>()).trimmed();
}

// An absent value becomes an explicit JSON null, so its key stays in the body instead of
// disappearing.
utils::Json lirvaOptional(const std::optional<QString> &value) {
    return value ? utils::Json(value->toStdString()) : utils::Json(nullptr);
}

} // namespace

// The http, logger and shareCache pointers are not owned and are used without a null check, so
// they must be set and must outlive the service. The callbacks and auth may be empty and are
// tested before use. The coroutines and lambdas below hold this, so the service must also outlive
// every call still waiting.
LirvaService::LirvaService(LirvaServiceDeps deps) : m_deps(std::move(deps)) {}

// An empty string means the storefront is unknown, either because no callback was given or because
// the callback itself returned nothing.
QString LirvaService::userStorefront() const {
    return m_deps.userStorefront ? m_deps.userStorefront() : QString();
}

// A missing answer and an answer of JSON null look the same to the caller: both come back as null.
// Callers that need an object test is_object, which rejects both at once.
QCoro::Task<utils::Json> LirvaService::getJson(QString path, bool loud) {
    const std::optional<http_service_base::ResponseBody> body =
        co_await m_deps.http->getHttpAsync(path, false, loud);
    co_return lirvaBodyJson(body);
}

// Unlike getJson, this keeps "no answer" (none) apart from "answered with nothing" (a JSON null
// inside the optional). The bool results of the writes are built on that difference.
QCoro::Task<std::optional<utils::Json>> LirvaService::postJson(QString path, utils::Json body,
                                                               bool loud) {
    const std::optional<http_service_base::ResponseBody> answer =
        co_await m_deps.http->postHttpAsync(path, std::move(body), loud);
    if (!answer) {
        co_return std::nullopt;
    }
    co_return lirvaBodyJson(answer);
}

// Runs the write and absorbs what it throws, as long as that derives from std::exception. The
// write is taken by value because a lambda coroutine reads its captures from the lambda object:
// the copy in this frame keeps them alive until the write has finished.
QCoro::Task<void> LirvaService::report(QString operation,
                                       std::function<QCoro::Task<void>()> write) {
    std::exception_ptr failure;
    QString text;
    try {
        co_await write();
    } catch (const std::exception &error) {
        // Only saved here and handled after the block, because C++ does not allow co_await inside
        // a catch handler and the reporter below has to be awaited.
        failure = std::current_exception();
        text = QString::fromUtf8(error.what());
    }
    if (!failure) {
        co_return;
    }
    // A failure the app expects (no network, an error answer) is one line;
    // a stack trace is for anything else.
    const bool expected = network::isExpectedFailure(failure);
    const QString stackTrace = expected ? QString() : utils::StackTrace::current();
    if (expected) {
        m_deps.logger->w(operation + QStringLiteral(" failed: ") + network::failureReason(failure),
                         QString::fromLatin1(kTag));
    } else {
        m_deps.logger->e(operation + QStringLiteral(": ") + text, failure,
                         QString::fromLatin1(kTag), stackTrace);
    }
    // Expected failures are passed on as well; they are told apart by their empty stack trace.
    if (m_deps.reportError) {
        co_await m_deps.reportError(failure, stackTrace);
    }
}

// A loud read, so a network error reaches the screen that asked.
QCoro::Task<std::vector<RecentSongUser>> LirvaService::getRecentSongs() {
    const utils::Json answer = co_await getJson(QStringLiteral("songs/recent/all"), true);
    co_return parseRecentSongResponse(answer);
}

// The quiet counterpart of getRecentSongs on another path. With no answer the parser is given JSON
// null.
QCoro::Task<std::vector<RecentSongUser>> LirvaService::getAllRecentSongs() {
    const utils::Json answer = co_await getJson(QStringLiteral("songs/recent/isrcs"), false);
    co_return parseRecentSongResponse(answer);
}

QCoro::Task<void> LirvaService::addRecentSongs(apple::SongPtr song,
                                               std::optional<QString> storefront) {
    const std::function<QCoro::Task<void>()> write = [this, song,
                                                      storefront]() -> QCoro::Task<void> {
        // Tested inside the write, not before it, so that a null song is logged and reported by
        // report like a network failure instead of being thrown at the caller.
        if (!song) {
            throw std::invalid_argument("no song");
        }
        utils::Json body = listenedSongPayload(*song, storefront);
        (void)co_await postJson(QStringLiteral("songs/recent/add"), std::move(body), false);
    };
    co_await report(QStringLiteral("addRecentSongs"), write);
}

// Follows the same pattern as addRecentSongs, but also puts the playlist the song was played from
// into the payload and logs the song's id first.
QCoro::Task<void> LirvaService::addStatisticSongs(apple::SongPtr song,
                                                  std::optional<QString> storefront,
                                                  std::optional<QString> playlistId) {
    const std::function<QCoro::Task<void>()> write = [this, song, storefront,
                                                      playlistId]() -> QCoro::Task<void> {
        if (!song) {
            throw std::invalid_argument("no song");
        }
        m_deps.logger->i(QStringLiteral("add stats for songId=") + song->id.value_or(QString()),
                         QString::fromLatin1(kTag));
        utils::Json body = listenedSongPayload(*song, storefront, playlistId);
        (void)co_await postJson(QStringLiteral("songs/statistic/add"), std::move(body), false);
    };
    co_await report(QStringLiteral("addStatisticSongs"), write);
}

QCoro::Task<bool> LirvaService::addRatingSongs(apple::RatingResponseDto body) {
    // Shared between this frame and the lambda. The lambda captures by value and is copied into
    // report, so a plain bool would be set in a copy and never be seen here. It stays false when
    // the write throws.
    auto accepted = std::make_shared<bool>(false);
    const std::function<QCoro::Task<void>()> write = [this, body, accepted]() -> QCoro::Task<void> {
        // Having any answer is enough, even JSON null. This is looser than the favourites and
        // privacy writes, which also demand a non-null answer.
        const std::optional<utils::Json> answer =
            co_await postJson(QStringLiteral("songs/rating/add"), body.toJson(), false);
        *accepted = answer.has_value();
    };
    co_await report(QStringLiteral("addRatingSongs"), write);
    co_return *accepted;
}

QCoro::Task<std::optional<std::vector<RecentSongUser>>> LirvaService::getRatingSongs(bool liked) {
    // Builds songs/liked/all or songs/disliked/all.
    const QString path = QStringLiteral("songs/") +
                         (liked ? QStringLiteral("liked") : QStringLiteral("disliked")) +
                         QStringLiteral("/all");
    const utils::Json answer = co_await getJson(path, true);
    co_return parseRatingSongsResponse(answer);
}

QCoro::Task<std::optional<std::vector<api::models::RecentAlbumUser>>>
LirvaService::getRecentAlbums() {
    const utils::Json answer = co_await getJson(QStringLiteral("albums/recent/all"), true);
    co_return parseRecentAlbumsResponse(answer);
}

// Not a coroutine itself: it hands back the task of addRecent, which owns the moved id. The key is
// a string literal, so the bare pointer stays valid however long the request takes.
QCoro::Task<void> LirvaService::addRecentAlbums(QString albumId) {
    return addRecent(QStringLiteral("addRecentAlbums"), QStringLiteral("albums/recent/add"),
                     "AlbumId", std::move(albumId));
}

QCoro::Task<std::optional<std::vector<api::models::RecentPlaylistUser>>>
LirvaService::getRecentPlaylists() {
    const utils::Json answer = co_await getJson(QStringLiteral("playlists/recent/all"), true);
    co_return parseRecentPlaylistsResponse(answer);
}

QCoro::Task<void> LirvaService::addRecentPlaylists(QString playlistId) {
    return addRecent(QStringLiteral("addRecentPlaylists"), QStringLiteral("playlists/recent/add"),
                     "PlaylistId", std::move(playlistId));
}

// Shared by albums and playlists, which differ in path and key. For the album 42 in the storefront
// us the body is {"AlbumId": "42", "storeFront": "us"}.
QCoro::Task<void> LirvaService::addRecent(QString operation, QString path, const char *idKey,
                                          QString id) {
    const std::function<QCoro::Task<void>()> write = [this, path, idKey,
                                                      id]() -> QCoro::Task<void> {
        utils::Json body{{idKey, id.toStdString()}};
        const QString storefront = userStorefront();
        // With an unknown storefront the key is left out altogether rather than sent as an empty
        // string.
        if (!storefront.isEmpty()) {
            body["storeFront"] = storefront.toStdString();
        }
        (void)co_await postJson(path, std::move(body), false);
    };
    co_await report(std::move(operation), write);
}

QCoro::Task<std::vector<utils::Json>> LirvaService::getFavoritePlaylists() {
    const utils::Json answer = co_await getJson(QStringLiteral("playlists/favorites"), true);
    co_return parseFavoritePlaylistsResponse(answer);
}

// All four keys are sent every time, with null for a value the caller doesn't have. This write
// bypasses report, and its outcome is told through the result.
QCoro::Task<bool> LirvaService::saveFavoritePlaylist(std::optional<QString> imageUrl,
                                                     std::optional<QString> name,
                                                     std::optional<QString> playlistId,
                                                     std::optional<QString> storeFront) {
    utils::Json body{{"playlistId", lirvaOptional(playlistId)},
                     {"storeFront", lirvaOptional(storeFront)},
                     {"name", lirvaOptional(name)},
                     {"imageUrl", lirvaOptional(imageUrl)}};
    const std::optional<utils::Json> answer =
        co_await postJson(QStringLiteral("playlists/favorites"), std::move(body), false);
    // Both no answer and a JSON null count as not saved.
    co_return answer.has_value() && !answer->is_null();
}

QCoro::Task<bool> LirvaService::removeFavoritePlaylist(QString playlistId, QString storeFront) {
    utils::Json body{{"playlistId", playlistId.toStdString()},
                     {"storeFront", storeFront.toStdString()}};
    const std::optional<utils::Json> answer =
        co_await postJson(QStringLiteral("playlists/favorites/remove"), std::move(body), false);
    co_return answer.has_value() && !answer->is_null();
}

QCoro::Task<std::optional<std::vector<api::models::PushUpdate>>> LirvaService::getNotifications() {
    const utils::Json answer = co_await getJson(QStringLiteral("push/all"), true);
    co_return parseNotificationsResponse(answer);
}

// With useCache false the map is skipped for reading but still updated afterwards, so a forced
// fetch also refreshes what later cached calls get.
QCoro::Task<std::optional<utils::Json>> LirvaService::getSharedPlaylist(QString id, bool useCache) {
    if (useCache) {
        if (const auto cached = m_cacheLirvaMap.find(id); cached != m_cacheLirvaMap.end()) {
            // A copy: returning the entry itself would move it out of the map.
            utils::Json copy = cached->second;
            co_return copy;
        }
    }
    // The id becomes part of the path, so it is tested before the path is built. The cache lookup
    // above needs no such test, because an id enters the map only after passing this one.
    if (!isLirvaPathId(id)) {
        m_deps.logger->w(QStringLiteral("getSharedPlaylist: not a playlist id"),
                         QString::fromLatin1(kTag));
        co_return std::nullopt;
    }
    const utils::Json answer =
        co_await getJson(QStringLiteral("playlists/link/") + lirvaIdSegment(id), false);
    // A failed or odd answer is not stored, so the next call asks the backend again.
    if (!answer.is_object()) {
        co_return std::nullopt;
    }
    m_cacheLirvaMap[id] = answer;
    co_return answer;
}

// The flag is written out in the path: liked songs use playlists/link/create/true, disliked ones
// playlists/link/create/false.
QCoro::Task<std::optional<QString>> LirvaService::getShare(bool liked) {
    const QString path = QStringLiteral("playlists/link/create/") +
                         (liked ? QStringLiteral("true") : QStringLiteral("false"));
    const utils::Json answer = co_await getJson(path, false);
    const std::optional<QString> id = lirvaAnswerAsText(answer);
    // A link without an id would lead nowhere: no answer is better.
    if (!id || id->isEmpty() || *id == QLatin1String("null")) {
        co_return std::nullopt;
    }
    co_return id;
}

QCoro::Task<QString> LirvaService::getPlaylistShareUrl(QString name,
                                                       std::vector<apple::SongPtr> songs,
                                                       std::optional<QString> playlistId,
                                                       QString storefront, bool composite) {
    // The songs are moved into the request, so the parameter must not be read after this point.
    PlaylistShareRequest request{m_deps.siteOrigin, name,       std::move(songs),
                                 playlistId,        storefront, composite};
    // Lets the link resolver publish a list without knowing this service. The callback and the
    // refresh function below live in this coroutine's frame, which stays alive while the resolver
    // is awaited.
    const PlaylistShareCreate create = [this](QString listName, QString listStorefront,
                                              PlaylistShareSongs listSongs) {
        return createCustomPlaylist(std::move(listName), std::move(listStorefront),
                                    std::move(listSongs));
    };
    PlaylistShareRefresh refresh = m_deps.refreshSong;
    // Without a catalogue lookup each song is returned as it came, so the resolver can always call
    // refresh.
    if (!refresh) {
        refresh = [](apple::SongPtr song) -> QCoro::Task<apple::SongPtr> { co_return song; };
    }
    QString link = co_await resolvePlaylistShareUrl(std::move(request), create, refresh);
    co_return link;
}

QCoro::Task<QString> LirvaService::createCustomPlaylist(QString name, QString storefront,
                                                        std::vector<apple::SongPtr> songs) {
    // Holds copies, because the same name, songs and storefront are also passed to the cache
    // beside it. Publishing happens only if the cache calls this function.
    const PlaylistShareCache::Create create = [this, name, storefront, songs]() {
        return publishCustomPlaylist(name, storefront, songs);
    };
    QString id = co_await m_deps.shareCache->getOrCreate(create, name, songs, storefront);
    co_return id;
}

// Sends two requests in a fixed order: first the data of the songs, then the list that refers to
// them by ISRC. Both are loud, so a network error in the first one stops the list from being
// created.
QCoro::Task<QString> LirvaService::publishCustomPlaylist(QString name, QString storefront,
                                                         std::vector<apple::SongPtr> songs) {
    // One entry per recording: a repeated ISRC takes the later song's data
    // at the first one's place.
    std::vector<QString> order;
    std::map<QString, apple::SongPtr> byKey;
    // Keeps each position of the list, repeats included, while order and byKey hold one entry per
    // ISRC. For the songs A, B and a second A, this is [A, B, A], order is [A, B], and byKey[A] is
    // the second A.
    utils::Json isrcs = utils::Json::array();
    for (const apple::SongPtr &song : songs) {
        const QString key = song ? song->isrcKey().value_or(QString()) : QString();
        // A null song and a song without an ISRC both end up here. One such song refuses the whole
        // list, and since this loop runs before the first request, nothing has been sent by then.
        if (key.isEmpty()) {
            throw PlaylistShareError(kPlaylistShareTracksMissing);
        }
        isrcs.push_back(key.toStdString());
        if (!byKey.contains(key)) {
            order.push_back(key);
        }
        byKey[key] = song;
    }
    utils::Json entries = utils::Json::array();
    // Goes through order, not through byKey, because the map would sort the songs by ISRC and lose
    // their place in the list.
    for (const QString &key : order) {
        utils::Json entry;
        try {
            entry = byKey[key]->toSync();
        } catch (const std::logic_error &) {
            // A song known only by its ISRC is still a track of the list.
            entry = utils::Json::object();
        }
        // Replaces whatever id the song wrote for itself, so that the entry matches the keys sent
        // in songIsrcs. A bare entry consists of this id alone, since it has no attributes to fill
        // in below.
        entry["id"] = key.toStdString();
        if (const auto attributes = entry.find("attributes");
            attributes != entry.end() && attributes->is_object()) {
            (*attributes)["isrc"] = key.toStdString();
        }
        entries.push_back(std::move(entry));
    }
    (void)co_await postJson(QStringLiteral("songs/sync"), std::move(entries), true);
    utils::Json body{{"name", name.toStdString()},
                     {"storeFront", storefront.toStdString()},
                     {"songIsrcs", std::move(isrcs)}};
    const std::optional<utils::Json> answer =
        co_await postJson(QStringLiteral("playlists/link/create"), std::move(body), true);
    const std::optional<QString> id = answer ? lirvaAnswerAsText(*answer) : std::nullopt;
    // No answer, an answer that isn't text and text that isn't a shared playlist id all end in the
    // same error, so an unusable id never becomes part of a link.
    if (!id || !isSharedPlaylistId(*id)) {
        throw PlaylistShareError(kPlaylistShareNotCreated);
    }
    co_return *id;
}

QCoro::Task<std::optional<utils::Json>> LirvaService::getArtistPrivacy() {
    utils::Json answer = co_await getJson(QStringLiteral("artist/privacy"), true);
    if (!answer.is_object()) {
        co_return std::nullopt;
    }
    co_return answer;
}

// Both flags are sent on each call, so a caller changing one must pass the current value of the
// other.
QCoro::Task<bool> LirvaService::setArtistPrivacy(bool hideLikes, bool hideDislikes) {
    utils::Json body{{"hideLikes", hideLikes}, {"hideDislikes", hideDislikes}};
    const std::optional<utils::Json> answer =
        co_await postJson(QStringLiteral("artist/privacy"), std::move(body), false);
    co_return answer.has_value() && !answer->is_null();
}

// Common end of the two author reads: a loud request that accepts only an object. A network error
// is thrown, while an answer of another kind gives none.
QCoro::Task<std::optional<utils::Json>> LirvaService::playlistAuthorGet(QString path) {
    utils::Json answer = co_await getJson(path, true);
    if (!answer.is_object()) {
        co_return std::nullopt;
    }
    co_return answer;
}

QCoro::Task<std::optional<utils::Json>> LirvaService::getPlaylistAuthorArtists(QString storefront,
                                                                               QString playlistId,
                                                                               bool likes,
                                                                               int offset) {
    // A negative offset is raised to 0 and the page size is fixed at 50: an offset of -5 asks for
    // offset=0&limit=50, while 50 is passed on unchanged.
    const QString path = QStringLiteral("playlist/") + lirvaStorefrontSegment(storefront) +
                         QLatin1Char('/') + lirvaIdSegment(playlistId) +
                         QStringLiteral("/author/artists/") +
                         (likes ? QStringLiteral("likes") : QStringLiteral("dislikes")) +
                         QStringLiteral("?offset=") + QString::number(std::max(offset, 0)) +
                         QStringLiteral("&limit=50");
    std::optional<utils::Json> answer = co_await playlistAuthorGet(path);
    co_return answer;
}

QCoro::Task<std::optional<utils::Json>>
LirvaService::getPlaylistAuthorRatingsSummary(QString storefront, QString playlistId) {
    const QString path = QStringLiteral("playlist/") + lirvaStorefrontSegment(storefront) +
                         QLatin1Char('/') + lirvaIdSegment(playlistId) +
                         QStringLiteral("/author/ratings/summary");
    std::optional<utils::Json> answer = co_await playlistAuthorGet(path);
    co_return answer;
}

// Has four outcomes. No answer or JSON null gives none, an answer that isn't an object throws, an
// object with a bad format is logged and gives none, and a good one is returned parsed.
QCoro::Task<std::optional<catalogue::ArtistRatingSyncResponse>>
LirvaService::syncArtistRatingsAsync(std::vector<apple::ArtistRatingChange> changes,
                                     std::vector<apple::ArtistRating> ratings) {
    // Read once, before the request, so the answer is parsed with the same storefront that was
    // sent even if the user's storefront changes during the wait.
    const QString storefront = userStorefront();
    utils::Json body = catalogue::artistRatingSyncBody(changes, ratings, storefront);
    const std::optional<utils::Json> answer =
        co_await postJson(QStringLiteral("artist/rating/sync/v2"), std::move(body), false);
    if (!answer || answer->is_null()) {
        co_return std::nullopt;
    }
    if (!answer->is_object()) {
        throw LirvaAnswerError("Invalid artist rating sync response");
    }
    try {
        co_return catalogue::ArtistRatingSyncResponse::fromJson(*answer, storefront);
    } catch (const apple::ArtistRatingFormatError &error) {
        m_deps.logger->e(QStringLiteral("syncArtistRatingsAsync: ") +
                             QString::fromUtf8(error.what()),
                         std::current_exception(), QString::fromLatin1(kTag));
    }
    co_return std::nullopt;
}

// Handles its own failure instead of using report, so a failed token is logged but not passed to
// reportError.
QCoro::Task<void> LirvaService::addPushAsync(QString token) {
    std::exception_ptr failure;
    try {
        // Thrown inside the try so that a missing service takes the same path as a failed request:
        // it is logged, and the caller sees no exception.
        if (!m_deps.auth) {
            throw std::runtime_error("the backend's authentication service is not registered");
        }
        co_await m_deps.auth->addPush(token);
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    if (failure) {
        // The token itself is never written to the log.
        m_deps.logger->e(QStringLiteral("addPushAsync"), failure, QString::fromLatin1(kTag));
        co_return;
    }
    // Reached only after addPush has finished without throwing, so a failed token is never
    // remembered as sent.
    if (m_deps.pushSent) {
        m_deps.pushSent();
    }
}

// Unlike addPushAsync, this lets every failure through, the missing service included, because the
// caller needs the response.
QCoro::Task<auth::lirva::VersionResponse> LirvaService::check(std::optional<QString> languageCode) {
    if (!m_deps.auth) {
        throw std::runtime_error("the backend's authentication service is not registered");
    }
    auth::lirva::VersionResponse response = co_await m_deps.auth->check(languageCode);
    co_return response;
}

QCoro::Task<void> LirvaService::checkAndSyncPlaylistsAsync(std::optional<apple::Playlist> playlist,
                                                           QString storefront) {
    if (!playlist) {
        co_return;
    }
    // A plain lambda that returns the task of syncPlaylists. That coroutine takes its arguments by
    // value, so it works on its own copies.
    const std::function<QCoro::Task<void>()> write = [this, playlist, storefront]() {
        return syncPlaylists(*playlist, storefront);
    };
    co_await report(QStringLiteral("checkAndSyncPlaylistsAsync"), write);
}

// Calls the http service directly because getJson fixes the second argument to false and this
// request needs true.
QCoro::Task<int> LirvaService::getAllPlaylistsVersion() {
    const std::optional<http_service_base::ResponseBody> body =
        co_await m_deps.http->getHttpAsync(QStringLiteral("playlists/version"), true, true);
    const utils::Json answer = lirvaBodyJson(body);
    // The version may come as a JSON integer or, from a plain text body, as a string: 12 and "12"
    // both give 12.
    if (answer.is_number_integer()) {
        co_return static_cast<int>(answer.get<qint64>());
    }
    bool ok = false;
    const int version =
        answer.is_string() ? QString::fromStdString(answer.get<std::string>()).toInt(&ok) : 0;
    // The flag is still false when the answer is null or another type, since toInt never ran, and
    // toInt leaves it false for text such as "abc" or an empty string.
    if (!ok) {
        throw LirvaAnswerError("Invalid playlist list version");
    }
    co_return version;
}

// Returns the answer without looking at its shape, so the caller must check it before use.
QCoro::Task<utils::Json> LirvaService::getAllPlaylists(int version, QString storefront) {
    const QString path = QStringLiteral("playlists/all?version=") + QString::number(version) +
                         QStringLiteral("&force=true&storeFront=") +
                         lirvaStorefrontSegment(storefront);
    utils::Json answer = co_await getJson(path, true);
    co_return answer;
}

// First asks the backend whether it wants this playlist, then loads the full playlist from the
// source that fits its type, fills in its songs and sends it. What it throws is handled by report
// in checkAndSyncPlaylistsAsync.
QCoro::Task<void> LirvaService::syncPlaylists(apple::Playlist playlist, QString storefront) {
    utils::Json check = utils::Json::array({playlist.toCheck(storefront)});
    m_deps.logger->i(QStringLiteral("_checkPlaylistAsync"), QString::fromLatin1(kTag));
    const std::optional<utils::Json> answer =
        co_await postJson(QStringLiteral("playlists/check/"), std::move(check), false);
    const std::optional<QString> wanted =
        answer ? parsePlaylistCheckResponse(*answer) : std::nullopt;
    // Without an id in the answer there is nothing to send, and the playlist sources are not
    // called.
    if (!wanted) {
        co_return;
    }
    std::vector<apple::Playlist> playlists;
    const QString type = playlist.type.value_or(QString());
    // A library playlist is looked up by its own id, a catalogue playlist by the id the backend
    // named in its answer.
    if (type == QLatin1String("library-playlists")) {
        if (m_deps.playlists.libraryPlaylist && playlist.id) {
            std::optional<apple::Playlist> library =
                co_await m_deps.playlists.libraryPlaylist(*playlist.id);
            if (library) {
                playlists.push_back(std::move(*library));
            }
        }
    } else if (type == QLatin1String("playlists")) {
        if (m_deps.playlists.catalogPlaylists) {
            QStringList ids;
            ids.append(*wanted);
            playlists = co_await m_deps.playlists.catalogPlaylists(std::move(ids));
        }
    }
    utils::Json data = utils::Json::array();
    for (apple::Playlist &entry : playlists) {
        // One playlist without tracks ends the whole sync before anything is posted.
        if (!entry.relationships || !entry.relationships->tracks) {
            throw LirvaAnswerError("A playlist to sync has no tracks");
        }
        auto relationships = std::make_shared<apple::PlaylistRelationships>(*entry.relationships);
        // Without this source the tracks go out as they were loaded. With it, missing track data
        // is passed as an empty list.
        if (m_deps.playlists.songsBySongId) {
            std::vector<apple::SongPtr> tracks =
                relationships->tracks->data.value_or(std::vector<apple::SongPtr>());
            relationships->tracks->data =
                co_await m_deps.playlists.songsBySongId(std::move(tracks));
        }
        // Must come before toSync, which would otherwise write the entry with its former
        // relationships.
        entry.relationships = relationships;
        data.push_back(entry.toSync());
    }
    // The storefront key here is storeFrontId, while the other bodies built in this class use
    // storeFront.
    utils::Json body{{"data", std::move(data)}, {"storeFrontId", storefront.toStdString()}};
    (void)co_await postJson(QStringLiteral("playlists/sync/"), std::move(body), false);
}

} // namespace lirva::app::services::common::lirva
