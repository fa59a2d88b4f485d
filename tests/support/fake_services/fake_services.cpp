/*
 * Stands in for the app's backend, music service, streaming service, its accounts and its partner
 * interface with five local HTTP hosts, plus a realtime server for pushed messages. start() opens
 * them and wires the helpers together; after that each host passes its requests to one routing
 * method, which splits the path and tries its branches from top to bottom, so their order matters.
 * The fixtures are read once per process and shared between instances, and an instance gets its
 * own copy of a document when it first changes it. Placeholders such as {artwork} stay in the
 * documents and are replaced in the outgoing text, because the addresses are known only once the
 * hosts run.
 */
#include "tests/support/fake_services/fake_services.h"
#include "tests/support/fake_services/fake_discovery.h"
#include "tests/support/fake_services/fake_search.h"

#include "tests/support/fake_realtime_server/fake_realtime_server.h"
#include "tests/support/fake_services/fake_generated_catalog.h"
#include "tests/support/fake_services/fake_library.h"
#include "tests/support/fake_services/fake_playlists.h"
#include "tests/support/fake_services/fake_ratings_recents.h"
#include "tests/support/fake_services/fake_relationships.h"
#include "tests/support/fake_services/fake_share_links.h"
#include "tests/support/fake_services/fake_shared_host_control.h"
#include "tests/support/fake_services/fake_shared_sessions.h"
#include "tests/support/fake_services/fake_streaming_account.h"

#include <QtCore/QBuffer>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtCore/QTimer>
#include <QtGui/QImage>

#include <algorithm>

// Resources of a static library are linked in only when asked for by name.
static void fakeServicesInitResources() {
    // This function stands outside the namespace because the macro declares a function that has to
    // be found in the global one.
    Q_INIT_RESOURCE(fake_services);
}

namespace lirva::test {

namespace {

using Json = nlohmann::ordered_json;

// The requested sizes have up to five digits; with this cap the largest picture takes 2,048 x
// 2,048 x 4 bytes, or 16 MiB, before it is encoded.
constexpr int kFakeMaxArtworkSide = 2'048;

// A resource that cannot be opened reads as an empty object, so lookups in it simply find nothing.
// Malformed JSON throws, since a broken fixture should not pass unnoticed.
Json fakeFixture(const char *name) {
    QFile file(QStringLiteral(":/fake_services/") + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly)) {
        return Json::object();
    }
    return Json::parse(file.readAll().toStdString());
}

QByteArray fakeBase64Url(const QByteArray &bytes) {
    // The parts of a token are joined with dots and use the URL alphabet without padding: the
    // single byte "a" gives "YQ", not "YQ==".
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// A token of the backend's form that only these fakes take: unsigned, with
// the claims the app reads.
QByteArray fakeToken(Json claims) {
    // The expiry lies 30 days (2,592,000 seconds) ahead and replaces one the caller may have set.
    // The claims come in by value, so the caller's object is untouched.
    claims["exp"] = QDateTime::currentSecsSinceEpoch() + 30LL * 24 * 3600;
    return fakeBase64Url(R"({"alg":"none","typ":"JWT"})") + '.' +
           fakeBase64Url(QByteArray::fromStdString(claims.dump())) + '.' +
           fakeBase64Url("fake-signature");
}

QStringList fakeSegments(const QString &path) {
    // "/v1/catalog/us/songs/1" gives v1, catalog, us, songs, 1; the routing methods count
    // positions on this, and extra slashes do not shift them.
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// The member `key` of `object` in place, or null: what operator[] reads
// without adding the key.
const Json &fakeMember(const Json &object, const char *key) {
    // Static, so that the reference returned for a missing key stays valid. The null it refers to
    // can go straight into fakeFind(), which then finds nothing.
    static const Json kNone;
    const auto found = object.find(key);
    return found != object.end() ? *found : kNone;
}

// The first item with the id wins. The pointer leads into `list`, so it must not be kept past a
// change of that document.
const Json *fakeFind(const Json &list, const QString &id) {
    if (!list.is_array()) {
        return nullptr;
    }
    const std::string wanted = id.toStdString();
    for (const Json &item : list) {
        // Entries that are not objects are skipped first, because value() throws on them.
        if (item.is_object() && item.value("id", std::string()) == wanted) {
            return &item;
        }
    }
    return nullptr;
}

QByteArray fakeArtwork(const QString &key, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    // The key alone picks the colours, so one artwork looks alike at every size. A hash of 1,000
    // gives the hues 280 (1,000 % 360) and 2 (1,000 / 360).
    const uint hash = qHash(key);
    const QColor top = QColor::fromHsv(static_cast<int>(hash % 360), 150, 230);
    const QColor bottom = QColor::fromHsv(static_cast<int>((hash / 360) % 360), 200, 120);
    for (int y = 0; y < height; ++y) {
        // Runs from 0 in the top row to 1 in the bottom row, as 0, 0.5, 1 for three rows. A
        // picture one row high would divide by zero and takes the top colour instead.
        const double t = height > 1 ? static_cast<double>(y) / (height - 1) : 0.0;
        const QRgb colour = qRgb(static_cast<int>(top.red() + (bottom.red() - top.red()) * t),
                                 static_cast<int>(top.green() + (bottom.green() - top.green()) * t),
                                 static_cast<int>(top.blue() + (bottom.blue() - top.blue()) * t));
        // Format_RGB32 stores each pixel as one 32-bit QRgb, which is what allows the cast.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        std::fill(line, line + width, colour);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace

namespace {

// The storefront's top genres: "<storefront>/genres" without ids answers
// every genre of the catalogue.
std::optional<Json> fakeTopGenres(const Json &catalog, const QStringList &parts,
                                  const QUrlQuery &query) {
    // With ids the request is an ordinary lookup, and none sends music() on to its general branch.
    if (parts.size() != 4 || parts[3] != QStringLiteral("genres") ||
        query.hasQueryItem(QStringLiteral("ids"))) {
        return std::nullopt;
    }
    return Json{{"data", catalog.value("genres", Json::array())}};
}

} // namespace

FakeServices::FakeServices(QObject *parent) : QObject(parent) {
    // The resources have to be registered before loadFixtures() opens files under
    // ":/fake_services".
    fakeServicesInitResources();
    loadFixtures();
}

FakeServices::~FakeServices() = default;

namespace {

// What every instance starts from: the fixtures read from the resources and
// expanded. They are the same for every instance, and a test program starts
// one per test; reading and expanding them again was most of such a test's
// time.
struct FixtureSet {
    // The documents are const because all instances of the process read the same ones; a change
    // has to go through an instance's own copy.
    std::shared_ptr<const Json> catalog;
    // A plain QHash is enough here: Qt shares its data between copies and separates them at the
    // first change.
    QHash<QString, int> songRatings;
    std::shared_ptr<const Json> streamingData;
    std::shared_ptr<const Json> backendData;
};

const FixtureSet &fixtureSet() {
    // A static inside the function is built once, at the first call. That comes after the
    // constructor has registered the resources, which a global object could not count on.
    static const FixtureSet fixtures = [] {
        FixtureSet set;
        Json catalog = fakeFixture("music_catalog.json");
        // Each page's own additions to the catalogue live in a file of their
        // own under catalog/, so that one page's fixture never edits another's:
        // arrays are appended, other keys are added when the base lacks them.
        QDirIterator extras(QStringLiteral(":/fake_services/catalog"), {QStringLiteral("*.json")},
                            QDir::Files);
        QStringList names;
        while (extras.hasNext()) {
            names.push_back(extras.next());
        }
        // The iterator promises no order, and the merge depends on it: appended items follow the
        // order of the file names, and of two files adding the same new key with a plain value the
        // first one wins.
        names.sort();
        for (const QString &name : names) {
            QFile file(name);
            if (!file.open(QIODevice::ReadOnly)) {
                continue;
            }
            const Json extra = Json::parse(file.readAll().toStdString());
            for (const auto &[key, value] : extra.items()) {
                // If both sides are arrays, a base of [a, b] and an extra of [c] give [a, b, c]. A
                // key the catalogue already holds in any other form keeps its value.
                if (value.is_array() && catalog.contains(key) && catalog[key].is_array()) {
                    for (const Json &item : value) {
                        catalog[key].push_back(item);
                    }
                } else if (!catalog.contains(key)) {
                    catalog[key] = value;
                }
            }
        }
        // These steps come after the merge so that they also see what the page files added, and
        // the ratings are seeded last, from the finished catalogue.
        fakeExpandGeneratedAlbums(catalog);
        fakeExpandPlaylistTracks(catalog);
        fakeSeedSongRatings(catalog, set.songRatings);
        Json streaming = fakeFixture("streaming.json");
        Json backend = fakeFixture("backend.json");
        // Both documents are handed over while they can still be changed; below they become const.
        fakeMergeImportFixture(backend, streaming);
        set.catalog = std::make_shared<const Json>(std::move(catalog));
        set.streamingData = std::make_shared<const Json>(std::move(streaming));
        set.backendData = std::make_shared<const Json>(std::move(backend));
        return set;
    }();
    return fixtures;
}

} // namespace

// Shared, not copied: an instance copies a document at its first change of
// it (most tests change none).
void FakeServices::loadFixtures() {
    const FixtureSet &fixtures = fixtureSet();
    m_catalog.share(fixtures.catalog);
    // Each instance starts with the same ratings and changes its own from there.
    m_songRatings = fixtures.songRatings;
    m_streamingData.share(fixtures.streamingData);
    m_backendData.share(fixtures.backendData);
    // Made after the catalogue has been shared in, since the library is constructed with it.
    m_library = std::make_unique<FakeLibrary>(m_catalog);
}

// The slot owns the host. Lines from all hosts end up in one log in the order they arrive, and are
// passed on as this object's own signal.
void FakeServices::addHost(std::unique_ptr<FakeHttpHost> &slot, const QString &name,
                           FakeHttpHost::Handler handler) {
    slot = std::make_unique<FakeHttpHost>(name, std::move(handler));
    connect(slot.get(), &FakeHttpHost::requestLogged, this, [this](const QString &line) {
        m_log.push_back(line);
        emit requestLogged(line);
    });
}

bool FakeServices::start(quint16 firstPort) {
    addHost(m_backend, QStringLiteral("backend"),
            [this](const FakeHttpRequest &request) { return backend(request); });
    addHost(m_music, QStringLiteral("music"),
            [this](const FakeHttpRequest &request) { return music(request); });
    addHost(m_streaming, QStringLiteral("streaming"),
            [this](const FakeHttpRequest &request) { return streaming(request); });
    addHost(m_accounts, QStringLiteral("accounts"),
            [this](const FakeHttpRequest &request) { return accounts(request); });
    addHost(m_partner, QStringLiteral("partner"),
            [this](const FakeHttpRequest &request) { return partner(request); });
    // From 9000 the backend gets 9000, music 9001, streaming 9002, accounts 9003, partner 9004 and
    // the realtime server 9005. With 0 nothing is counted up: 0 is handed to each of them.
    quint16 port = firstPort;
    for (FakeHttpHost *host :
         {m_backend.get(), m_music.get(), m_streaming.get(), m_accounts.get(), m_partner.get()}) {
        // The first host that cannot listen ends the start, and the error names it with the port
        // that was tried.
        if (!host->listen(port)) {
            m_error = host->name() + QStringLiteral(" on port ") + QString::number(port) +
                      QStringLiteral(": ") + host->errorString();
            return false;
        }
        port = firstPort == 0 ? 0 : static_cast<quint16>(port + 1);
    }
    // Here `port` is already the one after the last host. This server reports a failure by having
    // port 0.
    m_realtime = std::make_unique<FakeRealtimeServer>(port);
    if (m_realtime->port() == 0) {
        m_error =
            QStringLiteral("realtime on port ") + QString::number(port) + QStringLiteral(": taken");
        return false;
    }
    // Built from the bottom up: the sessions need the realtime server, and the host control needs
    // the sessions. The HTTP hosts already listen at this point, which is why backend() checks
    // these helpers for null.
    m_shared = std::make_unique<FakeSharedSessions>(*m_realtime);
    // These lines are only emitted; unlike the lines of the hosts they are not kept in m_log.
    m_shared->setLog([this](const QString &line) { emit requestLogged(line); });
    m_sharedHostControl = std::make_unique<FakeSharedHostControl>(
        *m_shared, [this](const QString &id) { return catalogSong(id); });
    m_relationships = std::make_unique<FakeRelationships>();
    // The sessions and the relationships need each other, so they are joined by callbacks after
    // both exist. The kind is asked for at each call, so a downgrade counts from the next check
    // on.
    m_shared->setFamilyCheck([this](const QString &userA, const QString &userB) {
        return m_relationships->kindBetween(userA, userB) == QStringLiteral("Family");
    });
    m_relationships->setDevicesOf(
        [this](const QString &userId) { return m_shared->familyDevicesOf(userId); });
    return true;
}

// This and the accessors below follow a pointer that start() fills, so they may be called only
// after it.
QString FakeServices::backendAuthority() const {
    return m_backend->authority();
}
QString FakeServices::musicAuthority() const {
    return m_music->authority();
}
QString FakeServices::streamingAuthority() const {
    return m_streaming->authority();
}
QString FakeServices::accountsAuthority() const {
    return m_accounts->authority();
}
QString FakeServices::partnerAuthority() const {
    return m_partner->authority();
}
quint16 FakeServices::realtimePort() const {
    return m_realtime->port();
}

// The addresses are read from the running hosts, so start() has to come first. With ports chosen
// by the system the result differs from run to run.
Json FakeServices::configuration() const {
    const auto base = [](const char *name, const QString &authority, Json prefix, Json version,
                         Json properties) {
        // Every fake host speaks HTTP without TLS, so each entry carries this mark, as the text
        // "true" and not as a boolean.
        properties["plainHttp"] = "true";
        return Json{{"name", name},
                    {"domain", authority.toStdString()},
                    {"apiPrefix", std::move(prefix)},
                    {"version", std::move(version)},
                    {"properties", std::move(properties)}};
    };
    Json config;
    config["environment"] = "dev";
    config["useJsonApi"] = true;
    config["localizationDestributionId"] = nullptr;
    config["nameId"] = "lirva";
    // The links of the catalogue carry this host (the link opener accepts them).
    config["appleApi"] =
        base("appleApi", musicAuthority(), nullptr, "v1", Json{{"webHost", "music.example"}});
    // The realtime server has no entry of its own; its address travels as a property of the
    // backend.
    config["lirvaApi"] =
        base("lirvaApi", backendAuthority(), "api", nullptr,
             Json{{"webHosts", "lirva.app,www.lirva.app"},
                  {"realtimeHost", "127.0.0.1:" + std::to_string(realtimePort())}});
    // Short links of the streaming service are served by its fake host.
    config["spotifyApi"] =
        base("spotifyApi", streamingAuthority(), nullptr, "v1",
             Json{{"webHost", "open.spotify.com"},
                  {"shortLinkHosts",
                   streamingAuthority().section(QLatin1Char(':'), 0, 0).toStdString()}});
    config["spotifyBase"] = base("spotifyBase", accountsAuthority(), "api", nullptr,
                                 Json{{"clientId", FakeStreamingAccount::kClientId}});
    config["spotifyPartner"] =
        base("spotifyPartner", partnerAuthority(), "pathfinder", "v1", Json::object());
    return config;
}

bool FakeServices::writeConfiguration(const QString &path) const {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    const QByteArray text = QByteArray::fromStdString(configuration().dump(2)) + '\n';
    // A write cut short returns a smaller count and is reported as a failure.
    return file.write(text) == text.size();
}

QByteArray FakeServices::accountToken(const QString &userId, const QString &deviceId) {
    return fakeToken(Json{{"UserId", userId.toStdString()}, {"DeviceId", deviceId.toStdString()}});
}

void FakeServices::bindInstallation(const QString &systemId, const QString &userId) {
    // Binding the same installation again replaces the earlier user.
    m_boundAccounts.insert(systemId, userId);
}

QByteArray FakeServices::signInToken(const QString &systemId, const QString &email) {
    // A binding applies to sign-ins without an email; with one, the account of the email is used
    // even on a bound installation.
    if (email.isEmpty() && m_boundAccounts.contains(systemId)) {
        return accountToken(m_boundAccounts.value(systemId), systemId);
    }
    // The prefixes keep emails and installation ids apart in one table. Emails are lowered, so two
    // spellings that differ in case are one account.
    const QString account = !email.isEmpty()      ? QStringLiteral("email:") + email.toLower()
                            : !systemId.isEmpty() ? QStringLiteral("system:") + systemId
                                                  : QString();
    if (account.isEmpty()) {
        // With neither an email nor an installation id the token is for the first user and names
        // no device.
        return fakeToken(Json{{"UserId", "fake-user-1"}});
    }
    // Accounts are numbered as they first appear. Installation "a" alone becomes user 1 on device
    // 1, "b" with an email user 2 on device 2, and "b" later without the email user 3, still on
    // device 2.
    if (!m_accountNumbers.contains(account)) {
        m_accountNumbers.insert(account, int(m_accountNumbers.size()) + 1);
    }
    Json claims{{"UserId", "fake-user-" + std::to_string(m_accountNumbers.value(account))}};
    // Devices have a count of their own, so an installation keeps its device id whoever signs in
    // on it.
    if (!systemId.isEmpty()) {
        if (!m_deviceNumbers.contains(systemId)) {
            m_deviceNumbers.insert(systemId, int(m_deviceNumbers.size()) + 1);
        }
        claims["DeviceId"] = "fake-device-" + std::to_string(m_deviceNumbers.value(systemId));
    }
    return fakeToken(std::move(claims));
}

std::optional<Json> FakeServices::catalogSong(const QString &id) const {
    const Json &catalog = m_catalog.get();
    const auto songs = catalog.find("songs");
    if (songs == catalog.end()) {
        return std::nullopt;
    }
    // The song is taken as the "us" storefront answers it. An unknown id gives a null pointer,
    // which passes through to the check below.
    const Json *found = fakeCatalogItem(fakeFind(*songs, id), QStringLiteral("us"));
    if (found == nullptr) {
        return std::nullopt;
    }
    QByteArray text =
        QByteArray::fromStdString(fakeCatalogAnswer(*found, QStringLiteral("us")).dump());
    // The placeholder may stand anywhere in the song, so it is replaced in the text and the result
    // parsed again.
    text.replace("{artwork}", "http://" + musicAuthority().toUtf8() + "/artwork");
    return Json::parse(text.toStdString());
}

FakeHttpReply FakeServices::backend(const FakeHttpRequest &request) {
    // The control requests come before the API routes, and the helpers that keep state of their
    // own before the plain answers. Each returns none for a path that is not its own.
    if (std::optional<FakeHttpReply> control =
            m_sharedHostControl ? m_sharedHostControl->handle(request) : std::nullopt) {
        return *control;
    }
    if (request.path == QStringLiteral("/__accounts")) {
        const QString system = request.query.queryItemValue(QStringLiteral("system")).trimmed();
        const QString user = request.query.queryItemValue(QStringLiteral("user")).trimmed();
        if (request.method != "POST" || system.isEmpty() || user.isEmpty()) {
            return FakeHttpReply::json(R"({"error": "POST system=<id>&user=<user id>"})", 400);
        }
        // Bound first, so that the sign-in without an email on the next line already yields a
        // token for that user.
        bindInstallation(system, user);
        return FakeHttpReply::json(
            QByteArray::fromStdString(Json{{"token", signInToken(system).toStdString()}}.dump()));
    }
    if (std::optional<FakeHttpReply> shared = m_shared ? m_shared->handle(request) : std::nullopt) {
        return *shared;
    }
    if (std::optional<FakeHttpReply> related =
            m_relationships ? m_relationships->handle(request) : std::nullopt) {
        return *related;
    }
    const QStringList parts = fakeSegments(request.path);
    // value(0) gives an empty text for a path without parts, where indexing would go out of range.
    if (parts.value(0) != QStringLiteral("api")) {
        return FakeHttpReply::notFound();
    }
    // "/api/songs/liked/all" becomes "songs/liked/all", the form the branches below compare with.
    const QString rest = parts.mid(1).join(QLatin1Char('/'));
    if (rest == QStringLiteral("auth/signIn")) {
        const Json body = Json::parse(request.body.toStdString(), nullptr, false);
        // A member that is missing or not text reads as empty, and so does every member of a
        // malformed body; such a sign-in gets the default user.
        const auto text = [&body](const char *key) {
            return body.is_object() && body.contains(key) && body[key].is_string()
                       ? QString::fromStdString(body[key].get<std::string>()).trimmed()
                       : QString();
        };
        return FakeHttpReply::text(signInToken(text("systemId"), text("email")));
    }
    if (rest == QStringLiteral("auth/version")) {
        return FakeHttpReply::json(R"({"message": null, "show": false, "replace": false})");
    }
    // Handed the holder and not the document inside, because rating a song or recording a play
    // changes the catalogue.
    if (std::optional<FakeHttpReply> kept = fakeRatingsRecents(request, rest, m_catalog)) {
        return *kept;
    }
    if (rest == QStringLiteral("albums/recent/add") || rest == QStringLiteral("songs/recent/add") ||
        rest == QStringLiteral("playlists/recent/add") ||
        rest == QStringLiteral("songs/statistic/add")) {
        // Recents and listening statistics are taken and forgotten (the
        // request log shows them): the fakes keep no history.
        return FakeHttpReply::json("{}");
    }
    if (rest == QStringLiteral("songs/recent/isrcs")) {
        // The songs the user already listened to: none, as nothing is kept.
        return FakeHttpReply::json("[]");
    }
    if (rest == QStringLiteral("artist/privacy")) {
        if (request.method == "POST") {
            const Json body = Json::parse(request.body.toStdString(), nullptr, false);
            // A missing member reads as null, which is not a boolean, so both switches are
            // required. They are checked before either is stored, and a refused request changes
            // nothing.
            if (!body.is_object() || !body.value("hideLikes", Json()).is_boolean() ||
                !body.value("hideDislikes", Json()).is_boolean()) {
                return FakeHttpReply::json(R"({"errors":[{"status":"400"}]})", 400);
            }
            m_hideArtistLikes = body["hideLikes"].get<bool>();
            m_hideArtistDislikes = body["hideDislikes"].get<bool>();
        }
        // A read and a successful change both answer the state as it now is.
        const Json privacy{{"hideLikes", m_hideArtistLikes},
                           {"hideDislikes", m_hideArtistDislikes}};
        return FakeHttpReply::json(QByteArray::fromStdString(privacy.dump()));
    }
    if (rest == QStringLiteral("artist/rating/sync/v2")) {
        const Json body = Json::parse(request.body.toStdString(), nullptr, false);
        return FakeHttpReply::json(QByteArray::fromStdString(fakeArtistRatingSync(body).dump()));
    }
    if (const std::optional<Json> discovery = fakeNotifications(m_catalog.get(), rest)) {
        QByteArray text = QByteArray::fromStdString(discovery->dump());
        text.replace("{artwork}", "http://" + musicAuthority().toUtf8() + "/artwork");
        return FakeHttpReply::json(std::move(text));
    }
    if (rest == QStringLiteral("auth/add/push")) {
        return FakeHttpReply::json("{}");
    }
    if (rest == QStringLiteral("auth/ws/connect")) {
        const Json body = Json::parse(request.body.toStdString(), nullptr, false);
        // A body that names a channel gets the subscription token; one that does not, or that is
        // not JSON, gets the connection token.
        const bool channel = body.is_object() && body.contains("channel");
        return FakeHttpReply::json(channel ? R"({"token": "fake-subscription"})"
                                           : R"({"token": "fake-connection"})");
    }
    if (rest == QStringLiteral("token")) {
        return FakeHttpReply::text(fakeToken(Json{{"iss", "fake-services"}}));
    }
    if (std::optional<FakeHttpReply> tokens = fakeStreamingTokens(request, rest)) {
        return *tokens;
    }
    if (std::optional<FakeHttpReply> share = fakeRatedListShare(rest)) {
        return *share;
    }
    // The streaming service's Web API token the backend lends the app (the
    // album import reads albums with it).
    if (rest == QStringLiteral("spotify/token")) {
        return FakeHttpReply::text("fake-streaming-anonymous");
    }
    // This answer is finished text already, so its placeholder is replaced in the body directly.
    if (std::optional<FakeHttpReply> playlists = fakePlaylistBackend(request, parts, m_catalog)) {
        playlists->body.replace("{artwork}", "http://" + musicAuthority().toUtf8() + "/artwork");
        return *playlists;
    }
    if (parts.size() >= 4 && parts[1] == QStringLiteral("spotify") &&
        parts[2] == QStringLiteral("playlists")) {
        // Has to come before the branch for a single playlist: that path has four parts too, and
        // "metadata" would be taken for an id.
        if (parts.size() == 4 && parts[3] == QStringLiteral("metadata")) {
            const Json body = Json::parse(request.body.toStdString(), nullptr, false);
            Json answer = Json::array();
            if (body.is_object() && body.contains("playlists") && body["playlists"].is_array()) {
                for (const Json &id : body["playlists"]) {
                    if (!id.is_string()) {
                        continue;
                    }
                    const QString text = QString::fromStdString(id.get<std::string>());
                    const Json &backendData = m_backendData.get();
                    // Finished playlists are searched before queued ones, because a finished
                    // import is in both lists. Ids found in neither are left out, so the answer
                    // can be shorter than the question, and asking here starts no import.
                    const Json *found = fakeFind(fakeMember(backendData, "playlists"), text);
                    if (found == nullptr) {
                        found = fakeFind(fakeMember(backendData, "queuedPlaylists"), text);
                    }
                    if (found != nullptr) {
                        answer.push_back(*found);
                    }
                }
            }
            return FakeHttpReply::json(withArtworkAddress(answer));
        }
        if (parts.size() == 4) {
            return importedPlaylist(parts[3], false);
        }
        if (parts.size() == 5 && parts[4] == QStringLiteral("status")) {
            return importedPlaylist(parts[3], true);
        }
    }
    return FakeHttpReply::notFound();
}

// Works on the text of the answer, so the shared document keeps its placeholder.
QByteArray FakeServices::withArtworkAddress(const Json &answer) const {
    QByteArray text = QByteArray::fromStdString(answer.dump());
    text.replace("{artwork}", "http://" + musicAuthority().toUtf8() + "/artwork");
    return text;
}

// Answers for a playlist in one of three states: ready, queued or unknown. With `status` set it
// tells the state; otherwise it gives the playlist itself, or as much of it as there is.
FakeHttpReply FakeServices::importedPlaylist(const QString &id, bool status) {
    const Json &backendData = m_backendData.get();
    // Looked up first, since finishImport() adds the playlist here and leaves its queued entry in
    // place.
    if (const Json *ready = fakeFind(fakeMember(backendData, "playlists"), id)) {
        if (status) {
            return FakeHttpReply::json(QByteArray::fromStdString(Json{
                {"playlistId", id.toStdString()},
                {"status", "Success"},
                {"hasPayload", true}}.dump()));
        }
        return FakeHttpReply::json(withArtworkAddress(*ready));
    }
    const Json *queued = fakeFind(fakeMember(backendData, "queuedPlaylists"), id);
    // Asked for its status, an unknown id is a regular answer that says NotFound; asked for its
    // content, it is a 404.
    if (queued == nullptr) {
        if (status) {
            return FakeHttpReply::json(QByteArray::fromStdString(
                Json{{"playlistId", id.toStdString()}, {"status", "NotFound"}}.dump()));
        }
        return FakeHttpReply::notFound();
    }
    // The first request of either kind starts the job, and the set keeps repeated polling from
    // starting it again.
    if (!m_importsStarted.contains(id)) {
        // The backend queues the job, finishes it a little later and says so
        // on the job's channel.
        m_importsStarted.insert(id);
        // A negative delay sets no timer, so the import stays queued until finishImport() is
        // called in another way. The timer is tied to this object and does not fire once it is
        // gone.
        if (m_importDelayMs >= 0) {
            QTimer::singleShot(m_importDelayMs, this, [this, id]() { finishImport(id); });
        }
    }
    if (status) {
        return FakeHttpReply::json(QByteArray::fromStdString(
            Json{{"playlistId", id.toStdString()}, {"status", "Queued"}, {"queued", true}}.dump()));
    }
    // Until the import is done only the name is known, so a client can show the title while it
    // waits.
    return FakeHttpReply::json(
        QByteArray::fromStdString(Json{{"name", queued->value("name", std::string())}}.dump()));
}

bool FakeServices::writeUserSettingsFile(const QString &configFolder) {
    const QString folder = QDir(configFolder).filePath(QStringLiteral("lirva"));
    if (!QDir().mkpath(folder)) {
        return false;
    }
    const QString path = QDir(folder).filePath(QStringLiteral("music-service.json"));
    // An old file has to go first: NewOnly refuses an existing one, and the permissions given to
    // open() apply when a file is created.
    QFile::remove(path);
    QFile file(path);
    // Created readable by its owner only: the host does not use a file that
    // others may read.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        return false;
    }
    const Json settings{{"storefront", "us"}};
    const QByteArray text = QByteArray::fromStdString(settings.dump(2)) + '\n';
    return file.write(text) == text.size();
}

bool FakeServices::writeHostMusicSettings(const QString &configFolder) const {
    return writeHostMusicSettings(configFolder, musicAuthority());
}

bool FakeServices::writeHostMusicSettings(const QString &configFolder,
                                          const QString &musicAuthority) {
    // The folder is spelled with a capital here and in lower case in writeUserSettingsFile();
    // where case counts these are two folders.
    const QString folder = QDir(configFolder).filePath(QStringLiteral("Lirva"));
    if (!QDir().mkpath(folder)) {
        return false;
    }
    QSettings settings(QDir(folder).filePath(QStringLiteral("Lirva.conf")), QSettings::IniFormat);
    // The part before the slash becomes the group, so the file holds webApiBase under [music].
    settings.setValue(QStringLiteral("music/webApiBase"),
                      QStringLiteral("http://") + musicAuthority + QStringLiteral("/"));
    // QSettings writes lazily; without this the status below could be read before the file was
    // ever written.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

void FakeServices::finishImport(const QString &playlistId) {
    const Json *queued = fakeFind(fakeMember(m_backendData.get(), "queuedPlaylists"), playlistId);
    // An id that is not queued is ignored, and a second call for the same one neither adds the
    // playlist again nor publishes again.
    if (queued == nullptr || m_importsDone.contains(playlistId)) {
        return;
    }
    m_importsDone.insert(playlistId);
    // Copied before the change: `queued` points into the document changed.
    Json done = *queued;
    // Added before the message goes out, so a client that fetches the playlist as soon as it hears
    // of it finds it ready.
    m_backendData.forChange()["playlists"].push_back(std::move(done));
    const Json published{{"requestKind", "spotify.playlist"},
                         {"playlistId", playlistId.toStdString()},
                         {"status", "Success"},
                         {"hasPayload", true}};
    // The channel carries the playlist's id, so only those who follow this import are told.
    m_realtime->publish(QStringLiteral("spotify:playlist:") + playlistId,
                        QByteArray::fromStdString(published.dump()));
}

FakeHttpReply FakeServices::music(const FakeHttpRequest &request) {
    const QStringList parts = fakeSegments(request.path);
    // Read only: nothing below changes the catalogue.
    const Json &catalog = m_catalog.get();
    const QString artworkBase =
        QStringLiteral("http://") + musicAuthority() + QStringLiteral("/artwork");
    const QString musicBase = QStringLiteral("http://") + musicAuthority();
    // Every song the service describes carries its preview clip.
    const auto reply = [&artworkBase, &musicBase](const Json &value) {
        // The catalogue is const and shared, so the preview clips are added to a copy.
        Json answer = value;
        FakePreviews::addTo(answer, musicBase);
        QByteArray text = QByteArray::fromStdString(answer.dump());
        text.replace("{artwork}", artworkBase.toUtf8());
        return FakeHttpReply::json(std::move(text));
    };
    // Clips and artwork are served outside "v1", so both are handled before that check.
    if (std::optional<FakeHttpReply> clip = m_previews.answer(request, parts)) {
        return *clip;
    }
    // The path is "/artwork/<key>/<width>x<height>". The pattern is tied to the start only, so
    // "300x200bb.jpg" fits as well; the answer is a PNG whatever the ending.
    if (parts.size() == 3 && parts[0] == QStringLiteral("artwork")) {
        static const QRegularExpression size(QStringLiteral("^(\\d{1,5})x(\\d{1,5})"));
        const QRegularExpressionMatch match = size.match(parts[2]);
        if (!match.hasMatch()) {
            return FakeHttpReply::notFound();
        }
        // Each side is limited by itself: "0x50" becomes 1 by 50, and "9000x100" becomes 2,048 by
        // 100.
        const int width = std::clamp(match.captured(1).toInt(), 1, kFakeMaxArtworkSide);
        const int height = std::clamp(match.captured(2).toInt(), 1, kFakeMaxArtworkSide);
        return FakeHttpReply{200, "image/png", fakeArtwork(parts[1], width, height)};
    }
    if (parts.size() < 2 || parts[0] != QStringLiteral("v1")) {
        return FakeHttpReply::notFound();
    }
    if (parts.mid(1) == QStringList{QStringLiteral("me"), QStringLiteral("storefront")}) {
        // The account's own storefront needs the user's token; a refused
        // (revoked) one is a 403, as the service answers it.
        const auto token = request.headers.find("music-user-token");
        // A missing or blank token is a 401; one that was sent but is on the refused list is the
        // 403 below.
        if (token == request.headers.end() || token->second.trimmed().isEmpty()) {
            return FakeHttpReply::json(
                R"({"errors": [{"status": "401", "title": "Unauthorized"}]})", 401);
        }
        if (m_refusedTokens.contains(QString::fromUtf8(token->second.trimmed()))) {
            return FakeHttpReply::json(R"({"errors": [{"status": "403", "title": "Forbidden"}]})",
                                       403);
        }
        // A catalogue that names no storefront counts as "us". If the name is not among the listed
        // storefronts, the data is empty and the status still 200.
        const QString own = QString::fromStdString(catalog.value("storefront", std::string("us")));
        const Json *found = fakeFind(fakeMember(catalog, "storefronts"), own);
        return reply(Json{{"data", found != nullptr ? Json::array({*found}) : Json::array()}});
    }
    if (parts.size() >= 2 && parts[1] == QStringLiteral("storefronts")) {
        // Every storefront, or one; the language ("l") only names the
        // language of the names, which the fixtures have in English.
        if (parts.size() == 2) {
            return reply(Json{{"data", fakeMember(catalog, "storefronts")}});
        }
        // A longer path below a storefront gives null here and ends as not found.
        const Json *found =
            parts.size() == 3 ? fakeFind(fakeMember(catalog, "storefronts"), parts[2]) : nullptr;
        if (found == nullptr) {
            return FakeHttpReply::notFound();
        }
        return reply(Json{{"data", Json::array({*found})}});
    }
    if (const std::optional<Json> recommendations = fakeRecommendations(
            catalog, parts,
            request.query.queryItemValue(QStringLiteral("l"), QUrl::FullyDecoded))) {
        return reply(*recommendations);
    }
    if (parts.size() >= 4 && parts[1] == QStringLiteral("me") &&
        parts[2] == QStringLiteral("ratings") && parts[3] == QStringLiteral("songs")) {
        return songRatings(request, parts);
    }
    // The library returns finished text, so it does not go through reply(): its artwork address is
    // filled in here, and no preview clips are added.
    if (std::optional<FakeHttpReply> library = m_library->music(request, parts)) {
        library->body.replace("{artwork}", artworkBase.toUtf8());
        return *library;
    }
    // From here the path is "/v1/catalog/<storefront>/<type>", then perhaps an id and a
    // relationship: parts[2] is the storefront, parts[3] the type, parts[4] the id and parts[5]
    // the relationship.
    if (parts.size() < 4 || parts[1] != QStringLiteral("catalog")) {
        return FakeHttpReply::notFound();
    }
    if (std::optional<Json> playlists = fakePlaylistMusic(request, parts, catalog)) {
        return reply(*playlists);
    }
    const QString type = parts[3];
    if (type == QStringLiteral("search") && parts.size() == 4) {
        const std::optional<Json> found = fakeSearch(catalog, parts[2], request.query);
        // No result stands for a server error; a search without matches does have a result and is
        // answered normally.
        if (!found) {
            return FakeHttpReply::json(
                R"({"errors": [{"status": "500", "title": "Internal Server Error"}]})", 500);
        }
        return reply(*found);
    }
    // Has to come before the lookup by ids, which would read a request without ids as a question
    // for one empty id.
    if (const std::optional<Json> genres = fakeTopGenres(catalog, parts, request.query)) {
        return reply(*genres);
    }
    // This check also protects the line after it: on a const document operator[] requires the key
    // to exist.
    if (!catalog.contains(type.toStdString())) {
        return FakeHttpReply::notFound();
    }
    const Json &items = catalog[type.toStdString()];
    // A filter by ISRC takes precedence over ids in a request for a whole type.
    if (const std::optional<QString> isrcs = fakeIsrcFilter(request.query);
        parts.size() == 4 && isrcs) {
        return reply(fakeSongsByIsrc(items, *isrcs, parts[2]));
    }
    if (parts.size() == 4) {
        Json data = Json::array();
        // The client sends the commas between the ids percent-encoded.
        const QStringList ids =
            request.query.queryItemValue(QStringLiteral("ids"), QUrl::FullyDecoded)
                .split(QLatin1Char(','));
        for (const QString &id : ids) {
            // Ids that are not found for this storefront are left out, so two known ids and one
            // unknown give two items and status 200. A single id in the path is a 404 instead.
            if (const Json *found = fakeCatalogItem(fakeFind(items, id), parts[2])) {
                data.push_back(fakeCatalogAnswer(*found, parts[2]));
            }
        }
        return reply(Json{{"data", data}});
    }
    const Json *found = fakeCatalogItem(fakeFind(items, parts[4]), parts[2]);
    if (found == nullptr) {
        return FakeHttpReply::notFound();
    }
    if (parts.size() == 5) {
        return reply(Json{{"data", Json::array({fakeCatalogAnswer(*found, parts[2])})}});
    }
    const std::string relationship = parts[5].toStdString();
    // For a path such as "/v1/catalog/us/albums/<id>/tracks". The answer lists what the item
    // itself holds under that relationship, or an empty list when it has no data member.
    if (parts.size() == 6 && found->contains("relationships") &&
        (*found)["relationships"].contains(relationship)) {
        return reply(
            Json{{"data", (*found)["relationships"][relationship].value("data", Json::array())}});
    }
    return FakeHttpReply::notFound();
}

// Reads and changes the user's own ratings in m_songRatings. The catalogue's rated lists only
// seeded them, and a change here does not write back to those lists.
FakeHttpReply FakeServices::songRatings(const FakeHttpRequest &request, const QStringList &parts) {
    const auto rating = [](const QString &id, int value) {
        return Json{
            {"id", id.toStdString()}, {"type", "ratings"}, {"attributes", Json{{"value", value}}}};
    };
    if (parts.size() == 4 && request.method == "GET") {
        Json data = Json::array();
        // The client sends the commas between the ids percent-encoded.
        const QStringList ids =
            request.query.queryItemValue(QStringLiteral("ids"), QUrl::FullyDecoded)
                .split(QLatin1Char(','));
        for (const QString &id : ids) {
            // Songs without a rating are left out and not listed with 0.
            if (m_songRatings.contains(id)) {
                data.push_back(rating(id, m_songRatings.value(id)));
            }
        }
        return FakeHttpReply::json(QByteArray::fromStdString(Json{{"data", data}}.dump()));
    }
    if (parts.size() != 5) {
        return FakeHttpReply::notFound();
    }
    const QString id = parts[4];
    if (request.method == "DELETE") {
        // Removing a rating that does not exist answers the same 204.
        m_songRatings.remove(id);
        return FakeHttpReply{204, "application/json", {}};
    }
    if (request.method == "PUT") {
        const Json body = Json::parse(request.body.toStdString(), nullptr, false);
        // The checks run from the outside in, because operator[] on this const body needs the key
        // to be there. A refused body leaves the old rating in place.
        if (!body.is_object() || !body.contains("attributes") ||
            !body["attributes"].contains("value") ||
            !body["attributes"]["value"].is_number_integer()) {
            return FakeHttpReply::json(R"({"errors": [{"status": "400", "title": "Bad Request"}]})",
                                       400);
        }
        const int value = body["attributes"]["value"].get<int>();
        m_songRatings.insert(id, value);
        return FakeHttpReply::json(
            QByteArray::fromStdString(Json{{"data", Json::array({rating(id, value)})}}.dump()));
    }
    // Asked for by its own path, an unrated song is a 404, unlike in the list above.
    if (request.method == "GET" && m_songRatings.contains(id)) {
        return FakeHttpReply::json(QByteArray::fromStdString(
            Json{{"data", Json::array({rating(id, m_songRatings.value(id))})}}.dump()));
    }
    return FakeHttpReply::notFound();
}

FakeHttpReply FakeServices::streaming(const FakeHttpRequest &request) {
    const QStringList parts = fakeSegments(request.path);
    // Replaces {streaming} below, so links inside the fixtures lead back to this host on whatever
    // port it got.
    const QByteArray base = "http://" + streamingAuthority().toUtf8();
    const auto reply = [this, &base](const Json &value) {
        QByteArray text = QByteArray::fromStdString(value.dump());
        text.replace("{streaming}", base);
        text.replace("{artwork}", "http://" + musicAuthority().toUtf8() + "/artwork");
        return FakeHttpReply::json(std::move(text));
    };
    // Tried before the "v1" check, which would turn such a path away.
    if (std::optional<FakeHttpReply> shortLink =
            fakeShortLink(parts, m_streamingData.get(), streamingAuthority())) {
        return *shortLink;
    }
    if (parts.value(0) != QStringLiteral("v1")) {
        return FakeHttpReply::notFound();
    }
    if (parts.size() == 2 && parts[1] == QStringLiteral("tracks")) {
        Json tracks = Json::array();
        // The client sends the commas between the ids percent-encoded.
        const QStringList ids =
            request.query.queryItemValue(QStringLiteral("ids"), QUrl::FullyDecoded)
                .split(QLatin1Char(','));
        for (const QString &id : ids) {
            // Unknown ids are skipped, so the answer can hold fewer tracks than were asked for.
            if (const Json *found = fakeFind(fakeMember(m_streamingData.get(), "tracks"), id)) {
                tracks.push_back(*found);
            }
        }
        return reply(Json{{"tracks", tracks}});
    }
    if (parts.size() >= 3 && parts[1] == QStringLiteral("albums")) {
        const Json *album = fakeFind(fakeMember(m_streamingData.get(), "albums"), parts[2]);
        if (album == nullptr) {
            return FakeHttpReply::notFound();
        }
        if (parts.size() == 3) {
            return reply(*album);
        }
        if (parts.size() == 4 && parts[3] == QStringLiteral("tracks")) {
            // The fixture has to give every album a "tracks" member, because operator[] on a const
            // document does not cope with a missing key.
            return reply((*album)["tracks"]);
        }
    }
    return FakeHttpReply::notFound();
}

FakeHttpReply FakeServices::accounts(const FakeHttpRequest &request) {
    if (std::optional<FakeHttpReply> page = fakeStreamingAuthorize(request)) {
        return *page;
    }
    const QStringList parts = fakeSegments(request.path);
    // The body of the request is not looked at, so every exchange or renewal yields the same
    // token, valid for 3,600 seconds.
    if (parts == QStringList{QStringLiteral("api"), QStringLiteral("token")}) {
        return FakeHttpReply::json(
            R"({"access_token": "fake-streaming-token", "token_type": "Bearer", "expires_in": 3600})");
    }
    if (parts == QStringList{QStringLiteral("api"), QStringLiteral("get_access_token")}) {
        // The same hour as above, given here as a point in time in milliseconds. The token equals
        // the one the backend lends out under spotify/token.
        const Json answer{
            {"accessToken", "fake-streaming-anonymous"},
            {"accessTokenExpirationTimestampMs", QDateTime::currentMSecsSinceEpoch() + 3'600'000},
            {"isAnonymous", true}};
        return FakeHttpReply::json(QByteArray::fromStdString(answer.dump()));
    }
    return FakeHttpReply::notFound();
}

FakeHttpReply FakeServices::partner(const FakeHttpRequest &request) {
    // Any query gets an empty data object, whatever it asks for, so a client has to cope with a
    // result that holds nothing.
    if (request.path == QStringLiteral("/pathfinder/v1/query")) {
        return FakeHttpReply::json(R"({"data": {}})");
    }
    return FakeHttpReply::notFound();
}

} // namespace lirva::test
