#include "tests/app/services/network/https/apis/playlist_spotify/playlist_spotify_test_support.h"

namespace lirva::app::services::network {

namespace {

QCoro::Task<void> playlistImportCapture(QCoro::Task<std::optional<PlaylistSpotify>> task,
                                        std::shared_ptr<PlaylistImportOutcome> outcome) {
    try {
        outcome->playlist = co_await std::move(task);
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
}

} // namespace

PlaylistImportFixture::PlaylistImportFixture() {
    core::config::AppConfig config = core::config::AppConfig::empty();
    const QString domain = server.host() + u':' + QString::number(server.port());
    for (core::config::ApiBase *base : {&config.appleApi, &config.lirvaApi, &config.spotifyApi,
                                        &config.spotifyBase, &config.spotifyPartner}) {
        base->domain = domain;
        base->apiPrefix = std::nullopt;
    }
    config.lirvaApi.properties.insert(QStringLiteral("realtimeHost"),
                                      QStringLiteral("127.0.0.1:") +
                                          QString::number(realtimeServer.port()));
    container.registerSingleton<core::config::AppSettings>(
        std::make_shared<core::config::AppSettings>(config));
    ClientEnvironment environment;
    environment.scheduler = &scheduler;
    environment.settings.sslConfiguration = test::TestCertificate::instance().clientConfiguration();
    ApisServiceDi(environment).registerServiceBaseScope(container, core::di::Environment::test);
    test::runTask(container.allReady());
    container.registerSingleton<AuthProviderBase>(
        std::make_shared<PlaylistImportTestProvider>(),
        QString::fromLatin1(AuthProviderBase::kAuthLirvaProvider));

    server.route(QStringLiteral("/auth/ws/connect"), [this](const test::ScriptedRequest &request) {
        const utils::Json body = utils::Json::parse(request.body.toStdString());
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
    return pumpUntil([this, path, times, auth, playlists]() {
        return count(path) == times && auth->pendingCount() == 0 && playlists->pendingCount() == 0;
    });
}

void PlaylistImportFixture::advance(qint64 ms) {
    scheduler.advance(ms);
}

void PlaylistImportFixture::answer(const QString &path, QByteArray body) {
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
