/*
 * Sets up the service registry against two local servers and a virtual clock, and drives one
 * playlist import through it. The constructor writes the server addresses into the config,
 * registers the services and scripts the token endpoint. start() then launches the import as a
 * task whose result goes into a shared outcome, while the pump and advance helpers move sockets
 * and time until a test's condition holds. Token requests go through the registry's own backend
 * service, so they reach the same HTTPS server as the import's requests.
 */
#include "tests/app/services/network/https/apis/playlist_spotify/playlist_spotify_test_support.h"

#include "app/services/network/https/apis/realtime_token_source.h"

namespace lirva::app::services::network {

namespace {

// Takes the task by value, so the coroutine frame owns it while it is suspended, and shares the
// outcome, so there is still somewhere to write when it resumes. An exception is stored for the
// test to inspect, since nothing awaits this wrapper.
QCoro::Task<void> playlistImportCapture(QCoro::Task<std::optional<PlaylistSpotify>> task,
                                        std::shared_ptr<PlaylistImportOutcome> outcome) {
    try {
        outcome->playlist = co_await std::move(task);
    } catch (...) {
        outcome->error = std::current_exception();
    }
    // Set last on both paths, so whoever sees done can already read the playlist or the error.
    outcome->done = true;
}

// The backend's "ws/connect" through the registry's backend service, as the
// app's auth service asks it.
class PlaylistImportConnectRequest final : public HttpsRequest<std::optional<QString>> {
public:
    PlaylistImportConnectRequest(QUrl uri, std::optional<QString> channel)
        : m_uri(std::move(uri)), m_channel(std::move(channel)) {}
    [[nodiscard]] QString className() const override {
        return QStringLiteral("PlaylistImportConnectRequest");
    }
    [[nodiscard]] QUrl uri() const override { return m_uri; }
    [[nodiscard]] HttpsMethod method() const override { return HttpsMethod::post; }
    [[nodiscard]] RequestBody data() const override {
        utils::Json body = utils::Json::object();
        // The key is left out entirely when there is no channel. The scripted endpoint goes by its
        // presence: with it the reply carries the subscription token, without it the connection
        // token.
        if (m_channel) {
            body["channel"] = m_channel->toStdString();
        }
        return body;
    }
    [[nodiscard]] bool authorized() const override { return false; }
    [[nodiscard]] int retries() const override { return 0; }
    [[nodiscard]] bool refresh() const override { return true; }
    [[nodiscard]] Transform transform() const override {
        // A missing or non-string token becomes nullopt and not an error, which is how the reply
        // "{}" reaches the caller as "no token".
        return [](const utils::Json &map) -> std::optional<QString> {
            const auto token = map.find("token");
            if (token == map.end() || !token->is_string()) {
                return std::nullopt;
            }
            return QString::fromStdString(token->get<std::string>());
        };
    }

private:
    QUrl m_uri;
    std::optional<QString> m_channel;
};

class PlaylistImportTokens final : public RealtimeTokenSource {
public:
    explicit PlaylistImportTokens(std::shared_ptr<AuthLirvaHttpsService> auth)
        : m_auth(std::move(auth)) {}
    QCoro::Task<std::optional<QString>> realtimeToken(std::optional<QString> channel) override {
        // The local copy lives in the coroutine frame and keeps the service alive across the
        // co_await, without relying on this object.
        const std::shared_ptr<AuthLirvaHttpsService> auth = m_auth;
        const QUrl uri =
            auth->getApi(base::config::ApiPath::auth)
                ->getUrl(base::config::EndPoint::withoutParams(QStringLiteral("ws/connect")));
        std::shared_ptr<const HttpsRequest<std::optional<QString>>> request =
            std::make_shared<const PlaylistImportConnectRequest>(uri, std::move(channel));
        std::optional<QString> token =
            co_await auth->invokeSingleResponse<std::optional<QString>>(request);
        co_return token;
    }

private:
    std::shared_ptr<AuthLirvaHttpsService> m_auth;
};

} // namespace

// The members, servers included, are built before this body runs, so their ports can be written
// into the config here.
PlaylistImportFixture::PlaylistImportFixture() {
    base::config::AppConfig config = base::config::AppConfig::empty();
    const QString domain = server.host() + u':' + QString::number(server.port());
    // Every API points at the one HTTPS server and loses its prefix, so tests route plain paths
    // such as "/auth/ws/connect".
    for (base::config::ApiBase *base : {&config.appleApi, &config.lirvaApi, &config.spotifyApi,
                                        &config.spotifyBase, &config.spotifyPartner}) {
        base->domain = domain;
        base->apiPrefix = std::nullopt;
    }
    config.lirvaApi.properties.insert(QStringLiteral("realtimeHost"),
                                      QStringLiteral("127.0.0.1:") +
                                          QString::number(realtimeServer.port()));
    container.registerSingleton<base::config::AppSettings>(
        std::make_shared<base::config::AppSettings>(config));
    ClientEnvironment environment;
    // A plain pointer, so the scheduler has to outlive the services. It is declared before the
    // container and is therefore destroyed after it.
    environment.scheduler = &scheduler;
    environment.settings.sslConfiguration = test::TestCertificate::instance().clientConfiguration();
    ApisServiceDi(environment).registerServiceBaseScope(container, base::di::Environment::test);
    test::runTask(container.allReady());
    container.registerSingleton<AuthProviderBase>(
        std::make_shared<PlaylistImportTestProvider>(),
        QString::fromLatin1(AuthProviderBase::kAuthLirvaProvider));
    // The backend service is fetched from the container at this point, so this must follow the
    // registration above.
    container.registerSingleton<RealtimeTokenSource>(std::make_shared<PlaylistImportTokens>(
        container.get<AuthLirvaHttpsService>(QStringLiteral("_authLirvaHttpsService"))));

    server.route(QStringLiteral("/auth/ws/connect"), [this](const test::ScriptedRequest &request) {
        const utils::Json body = utils::Json::parse(request.body.toStdString());
        // The token members are read on each request, so a test can change them after
        // construction. An empty one produces "{}".
        const QByteArray token = body.contains("channel") ? subscriptionToken : connectionToken;
        return test::ScriptedReply::json(200, token.isEmpty() ? QByteArray("{}")
                                                              : "{\"token\": \"" + token + "\"}");
    });
    realtimeServer.setAcceptedToken(QStringLiteral("conn-1"));
    realtimeServer.setChannelToken(QStringLiteral("spotify:playlist:abc"), QStringLiteral("sub-1"));
}

// A test that failed half-way may leave a wait suspended: it never resumes,
// since nothing moves the virtual clock any more.
PlaylistImportFixture::~PlaylistImportFixture() = default;

std::shared_ptr<PlaylistSpotifyHttpsService> PlaylistImportFixture::service() const {
    return container.get<PlaylistSpotifyHttpsService>(QStringLiteral("PlaylistSpotifyHttpsDi"));
}

// Meant for one import per test: the outcome is created with the fixture and not reset here, so
// after a second start finish() could return on the first one's result.
void PlaylistImportFixture::start(const QString &idOrLink) {
    m_running.emplace(
        playlistImportCapture(service()->getPlaylistSpotifyRequest(idOrLink), outcome));
}

bool PlaylistImportFixture::pumpUntil(const std::function<bool()> &condition) {
    return test::pumpUntil(condition, scheduler);
}

bool PlaylistImportFixture::settled(const QString &path, int times) {
    const std::shared_ptr<AuthLirvaHttpsService> auth =
        container.get<AuthLirvaHttpsService>(QStringLiteral("_authLirvaHttpsService"));
    const std::shared_ptr<PlaylistSpotifyHttpsService> playlists = service();
    // The request count alone is not enough, because it rises when the server receives the
    // request, before the client has handled the reply. The match is exact, so one request too
    // many also keeps this from holding.
    return pumpUntil([this, path, times, auth, playlists]() {
        return count(path) == times && auth->pendingCount() == 0 && playlists->pendingCount() == 0;
    });
}

void PlaylistImportFixture::advance(qint64 ms) {
    test::advanceAfterRequests(scheduler, ms);
}

void PlaylistImportFixture::answer(const QString &path, QByteArray body) {
    // The handler outlives this call, so it holds its own copy of the body and gives the same
    // reply to every request.
    server.route(path, [body](const test::ScriptedRequest &) {
        return test::ScriptedReply::json(200, body);
    });
}

void PlaylistImportFixture::answerSequence(const QString &path, std::vector<QByteArray> bodies) {
    std::vector<test::ScriptedReply> replies;
    for (QByteArray &body : bodies) {
        replies.push_back(test::ScriptedReply::json(200, std::move(body)));
    }
    server.routeSequence(path, std::move(replies));
}

} // namespace lirva::app::services::network
