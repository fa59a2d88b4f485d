// Starts the local fake services and writes the app's configuration for
// them. Usage: lirva-fake-services [--config FILE] [--first-port N]
#include "host/secure_storage/secret_items.h"
#include "tests/support/fake_services/fake_services.h"
#include "tests/support/fake_services/fake_shared_sessions.h"
#include "toolkit/channel_names.h"
#include "toolkit/secure_storage_channel.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QTextStream>
#include <QtCore/QTimer>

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
    parser.addOption(config);
    parser.addOption(firstPort);
    parser.addOption(userToken);
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    bool portOk = false;
    const uint port = parser.value(firstPort).toUInt(&portOk);
    if (!portOk || port > 65'530) {
        err << "lirva-fake-services: --first-port takes a number up to 65530\n";
        return 2;
    }
    lirva::test::FakeServices services;
    if (!services.start(static_cast<quint16>(port))) {
        err << "lirva-fake-services: " << services.errorString() << '\n';
        return 1;
    }
    // The songs' preview clips are ready by the time a song is played.
    services.preparePreviews();
    // A host that stops renewing its lease (asleep, gone) loses it after
    // 30 s, as on the real backend; the check runs every second even while
    // nobody calls.
    services.sharedSessions().setHostLeaseTtlMs(30'000);
    QTimer leaseExpiry;
    QObject::connect(&leaseExpiry, &QTimer::timeout, &services,
                     [&services]() { services.sharedSessions().expireLapsedHostLeases(); });
    leaseExpiry.start(1'000);
    if (parser.isSet(userToken)) {
        if (!lirva::test::FakeServices::writeUserSettingsFile(parser.value(userToken)) ||
            !services.writeHostMusicSettings(parser.value(userToken))) {
            err << "lirva-fake-services: cannot write the host's settings into "
                << parser.value(userToken) << '\n';
            return 1;
        }
        // The host keeps the token in the secret store of the session, under
        // the app's service; never in a file.
        lirva::host::secure_storage::SecretServiceItems secrets(
            lirva::toolkit::ChannelPrefix::value());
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
    QObject::connect(&services, &lirva::test::FakeServices::requestLogged, &app,
                     [&out](const QString &line) {
                         out << line << '\n';
                         out.flush();
                     });
    return QCoreApplication::exec();
}
