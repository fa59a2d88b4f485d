// Starts the local fake services and writes the app's configuration for
// them. Usage: lirva-fake-services [--config FILE] [--first-port N]
// [--preview-ms N]
// Or, for a further app of the same fakes in a session of its own:
// lirva-fake-services --seed-session FILE --user-token-config FOLDER
#include "host/identity/identity_channel_handler.h"
#include "host/identity/identity_store.h"
#include "host/secure_storage/secret_items.h"
#include "tests/support/fake_services/fake_services.h"
#include "tests/support/fake_services/fake_shared_sessions.h"
#include "toolkit/channel_names.h"
#include "toolkit/secure_storage_channel.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QTextStream>
#include <QtCore/QTimer>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <memory>
#include <optional>

namespace {

// This computer as a device of a chosen fake user: the device id the host
// keeps and the account token the fakes issued for it.
struct SeededIdentity {
    QString deviceId;
    QString token;
};

// Binds the installation of `account` to that account on the running fakes
// whose backend answers at `backendAuthority`, and returns the identity.
// None, with the reason on `err`, when the fakes do not answer in time.
std::optional<SeededIdentity> bindOnRunningFakes(const QString &backendAuthority,
                                                 const QString &account, const QString &deviceId,
                                                 QTextStream &err) {
    QUrl url(QStringLiteral("http://") + backendAuthority + QStringLiteral("/__accounts"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("system"), deviceId);
    query.addQueryItem(QStringLiteral("user"), account);
    url.setQuery(query);
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    request.setTransferTimeout(10'000);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    std::unique_ptr<QNetworkReply> reply(network.post(request, QByteArray()));
    // This program does nothing else meanwhile: a plain wait, bounded by
    // the request's own timeout.
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) {
        loop.exec();
    }
    const nlohmann::ordered_json answer =
        nlohmann::ordered_json::parse(reply->readAll().toStdString(), nullptr, false);
    if (reply->error() != QNetworkReply::NoError || !answer.is_object() ||
        !answer.contains("token") || !answer["token"].is_string()) {
        err << "lirva-fake-services: the fakes at " << backendAuthority
            << " did not bind the account: " << reply->errorString() << '\n';
        return std::nullopt;
    }
    return SeededIdentity{deviceId, QString::fromStdString(answer["token"].get<std::string>())};
}

// Makes this desktop session's app start signed in against the fakes whose
// music API answers at `musicAuthority`: the ready user token in the
// session's secret store, the storefront and the host's music web API in
// `configFolder`; with `identity`, also this computer's identity as that
// device of its account. False, with the reason on `err`, when a part is not
// kept.
bool seedSession(const QString &configFolder, const QString &musicAuthority,
                 const std::optional<SeededIdentity> &identity, QTextStream &out,
                 QTextStream &err) {
    if (!lirva::test::FakeServices::writeUserSettingsFile(configFolder) ||
        !lirva::test::FakeServices::writeHostMusicSettings(configFolder, musicAuthority)) {
        err << "lirva-fake-services: cannot write the host's settings into " << configFolder
            << '\n';
        return false;
    }
    // The host keeps the token in the secret store of the session, under
    // the app's service; never in a file.
    lirva::host::secure_storage::SecretServiceItems secrets(lirva::toolkit::ChannelPrefix::value());
    try {
        secrets.write(QString::fromLatin1(lirva::toolkit::secure_storage::kMusicUserTokenKey),
                      lirva::test::FakeServices::kUserToken);
        out << "user token: kept in this session's secret store\n";
    } catch (const lirva::host::secure_storage::SecretItemsError &error) {
        err << "lirva-fake-services: no usable secret store in this session (" << error.what()
            << "): the app will ask for the user token; paste "
            << lirva::test::FakeServices::kUserToken << '\n';
        err.flush();
    }
    if (!identity) {
        return true;
    }
    // The identity the host hands the app: a device bound to that user on
    // the fakes, with its token, so that the app (and its later sign-ins)
    // is that account and no other.
    const QString &deviceId = identity->deviceId;
    const QString &token = identity->token;
    try {
        lirva::host::identity::IdentityStore store(lirva::host::identity::makeSystemKeychain(
            lirva::toolkit::ChannelPrefix::value(),
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
        const lirva::host::identity::Identity stored = store.initialize(deviceId, token);
        if (stored.deviceId != deviceId) {
            err << "lirva-fake-services: this session's identity is another device's ("
                << stored.deviceId << "); a fresh secret store is needed for --account\n";
            return false;
        }
        store.setToken(token);
    } catch (const std::exception &error) {
        err << "lirva-fake-services: cannot keep the identity of " << deviceId << ": "
            << error.what() << '\n';
        return false;
    }
    out << "identity: " << deviceId << ", signed in\n";
    return true;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lirva-fake-services"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Loopback fakes of the backends Lirva talks to, with a small catalogue."));
    parser.addHelpOption();
    const QCommandLineOption config(
        QStringLiteral("config"), QStringLiteral("Where to write the app's configuration."),
        QStringLiteral("file"), QStringLiteral("lirva-fake-services.json"));
    const QCommandLineOption firstPort(
        QStringLiteral("first-port"), QStringLiteral("First of the six ports (0: any free ones)."),
        QStringLiteral("port"), QString::number(lirva::test::FakeServices::kFirstPort));
    const QCommandLineOption userToken(
        QStringLiteral("user-token-config"),
        QStringLiteral("Also keeps a ready music-service user token in this session's secret "
                       "store (where the host keeps it) with its storefront in this config "
                       "folder (<folder>/lirva/music-service.json), so the app signs in without "
                       "asking, and points the host's music web API (<folder>/Lirva/Lirva.conf) "
                       "at the fakes."),
        QStringLiteral("folder"));
    const QCommandLineOption account(
        QStringLiteral("account"),
        QStringLiteral("With --user-token-config: the app of this session is signed in as this "
                       "fake user (its identity in the session's secret store holds a token of "
                       "that user) instead of an account made at its first sign-in."),
        QStringLiteral("user id"));
    const QCommandLineOption seedOnly(
        QStringLiteral("seed-session"),
        QStringLiteral("Starts no services: only makes the app of this desktop session (its own "
                       "bus and secret store) start signed in against the running fakes that "
                       "wrote this configuration, as --user-token-config and --account say, "
                       "and ends."),
        QStringLiteral("file"));
    parser.addOption(config);
    parser.addOption(firstPort);
    parser.addOption(userToken);
    parser.addOption(account);
    const QCommandLineOption device(
        QStringLiteral("device"),
        QStringLiteral("With --account: the device id of this session's app (default "
                       "device-of-<user id>). Two apps of one account are two devices only "
                       "with two ids."),
        QStringLiteral("device id"));
    parser.addOption(seedOnly);
    parser.addOption(device);
    const QCommandLineOption previewMs(
        QStringLiteral("preview-ms"),
        QStringLiteral("How long the songs' preview clips last, in milliseconds (default 30000, "
                       "as the music service's own previews; a test that wants a clip to end "
                       "soon chooses fewer)."),
        QStringLiteral("ms"), QString::number(lirva::test::FakePreviews::kDefaultClipMs));
    parser.addOption(previewMs);
    parser.process(app);
    // The device the app of this session is, when it is seeded as an account.
    const auto deviceOf = [&parser, &device](const QString &account) {
        const QString chosen = parser.value(device).trimmed();
        return chosen.isEmpty() ? lirva::test::FakeServices::seededDeviceOf(account) : chosen;
    };

    QTextStream out(stdout);
    QTextStream err(stderr);
    if (parser.isSet(seedOnly)) {
        QFile written(parser.value(seedOnly));
        const nlohmann::ordered_json configuration =
            written.open(QIODevice::ReadOnly)
                ? nlohmann::ordered_json::parse(written.readAll().toStdString(), nullptr, false)
                : nlohmann::ordered_json();
        const auto domainOf = [&configuration](const char *api) {
            return configuration.is_object() && configuration.contains(api) &&
                           configuration[api].is_object()
                       ? QString::fromStdString(configuration[api].value("domain", std::string()))
                       : QString();
        };
        const QString music = domainOf("appleApi");
        const QString backend = domainOf("lirvaApi");
        if (music.isEmpty() || backend.isEmpty() || !parser.isSet(userToken)) {
            err << "lirva-fake-services: --seed-session needs the fakes' configuration (with "
                   "their backend and music API) and --user-token-config\n";
            return 2;
        }
        std::optional<SeededIdentity> identity;
        if (parser.isSet(account)) {
            identity = bindOnRunningFakes(backend, parser.value(account),
                                          deviceOf(parser.value(account)), err);
            if (!identity) {
                return 1;
            }
        }
        return seedSession(parser.value(userToken), music, identity, out, err) ? 0 : 1;
    }
    bool portOk = false;
    const uint port = parser.value(firstPort).toUInt(&portOk);
    if (!portOk || port > 65'530) {
        err << "lirva-fake-services: --first-port takes a number up to 65530\n";
        return 2;
    }
    bool previewOk = false;
    const int clipMs = parser.value(previewMs).toInt(&previewOk);
    if (!previewOk || clipMs < 100 || clipMs > 600'000) {
        err << "lirva-fake-services: --preview-ms takes a number from 100 to 600000\n";
        return 2;
    }
    lirva::test::FakeServices services;
    services.setPreviewClipMs(clipMs);
    if (!services.start(static_cast<quint16>(port))) {
        err << "lirva-fake-services: " << services.errorString() << '\n';
        return 1;
    }
    // A host that stops renewing its lease (asleep, gone) loses it after
    // 30 s, as on the real backend; the check runs every second even while
    // nobody calls.
    services.sharedSessions().setHostLeaseTtlMs(30'000);
    QTimer leaseExpiry;
    QObject::connect(&leaseExpiry, &QTimer::timeout, &services,
                     [&services]() { services.sharedSessions().expireLapsedHostLeases(); });
    leaseExpiry.start(1'000);
    if (parser.isSet(userToken)) {
        std::optional<SeededIdentity> identity;
        if (parser.isSet(account)) {
            const QString deviceId = deviceOf(parser.value(account));
            services.bindInstallation(deviceId, parser.value(account));
            identity =
                SeededIdentity{deviceId, QString::fromLatin1(services.signInToken(deviceId))};
        }
        if (!seedSession(parser.value(userToken), services.musicAuthority(), identity, out, err)) {
            return 1;
        }
    }
    const QString path = QFileInfo(parser.value(config)).absoluteFilePath();
    if (!services.writeConfiguration(path)) {
        err << "lirva-fake-services: cannot write " << path << '\n';
        return 1;
    }
    out << "backend   http://" << services.backendAuthority() << "/api/\n"
        << "music     http://" << services.musicAuthority() << "/v1/\n"
        << "streaming http://" << services.streamingAuthority() << "/v1/\n"
        << "accounts  http://" << services.accountsAuthority() << "/api/\n"
        << "partner   http://" << services.partnerAuthority() << "/pathfinder/v1/\n"
        << "realtime  ws://127.0.0.1:" << services.realtimePort() << "/connection/websocket\n"
        << "configuration: " << path << '\n'
        << "start the app with LIRVA_CONFIG_FILE=" << path << '\n';
    out.flush();
    // The preview clips are made once the first is asked for, the others on
    // workers meanwhile, not at the start: most runs (the journeys of the
    // silent simulated player) never ask, and thirty seconds of eight tones
    // take seconds of CPU to encode.
    bool previewsPrepared = false;
    QObject::connect(&services, &lirva::test::FakeServices::requestLogged, &app,
                     [&out, &services, &previewsPrepared](const QString &line) {
                         if (!previewsPrepared && line.contains(QLatin1String("/previews/"))) {
                             previewsPrepared = true;
                             services.preparePreviews();
                         }
                         out << line << '\n';
                         out.flush();
                     });
    return QCoreApplication::exec();
}
