#pragma once

#include "tests/support/fake_services/fake_copy_on_write.h"
#include "tests/support/fake_services/fake_http_host.h"
#include "tests/support/fake_services/fake_previews.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

namespace lirva::test {

class FakeRealtimeServer;
class FakeSharedSessions;
class FakeRelationships;
class FakeLibrary;
class FakeSharedHostControl;

// The app's outside world on this machine: the product backend, the music
// service's API (with the artwork of its fixtures), the streaming service's
// Web API, accounts and partner hosts, and the realtime server, each on its
// own loopback port, answering from a small fixture catalogue. Start it,
// write the configuration, and start the app with LIRVA_CONFIG_FILE naming
// that file.
class FakeServices : public QObject {
    Q_OBJECT
public:
    // Backend, music API, streaming API, streaming accounts, streaming
    // partner, realtime: kFirstPort up to kFirstPort + 5.
    static constexpr quint16 kFirstPort = 47810;

    explicit FakeServices(QObject *parent = nullptr);
    ~FakeServices() override;

    // On kFirstPort and the five after it, or with `firstPort` 0 on free
    // ports. False, with the reason in errorString(), when a port is taken.
    bool start(quint16 firstPort = kFirstPort);
    [[nodiscard]] const QString &errorString() const { return m_error; }

    // The app's configuration with its five API bases pointing here.
    [[nodiscard]] nlohmann::ordered_json configuration() const;
    bool writeConfiguration(const QString &path) const;

    [[nodiscard]] QString backendAuthority() const;
    [[nodiscard]] QString musicAuthority() const;
    [[nodiscard]] QString streamingAuthority() const;
    [[nodiscard]] QString accountsAuthority() const;
    [[nodiscard]] QString partnerAuthority() const;
    [[nodiscard]] quint16 realtimePort() const;

    // A queued import is done this long after it was first asked for; a
    // negative delay leaves it to finishImport().
    void setImportDelayMs(int delayMs) { m_importDelayMs = delayMs; }
    // Finishes a queued import now and announces it on the job's channel.
    void finishImport(const QString &playlistId);
    [[nodiscard]] FakeRealtimeServer &realtime() { return *m_realtime; }
    // The shared listening sessions of the backend (after start()).
    [[nodiscard]] FakeSharedSessions &sharedSessions() { return *m_shared; }
    // A song of the catalogue as the music service answers it (storefront
    // "us", artwork on these fakes), or none.
    [[nodiscard]] std::optional<nlohmann::ordered_json> catalogSong(const QString &id) const;
    // The relationships and relationship invitations (after start()).
    [[nodiscard]] FakeRelationships &relationships() { return *m_relationships; }

    // Makes the songs' preview clips now, on workers, rather than when the
    // first is asked for (the program does; tests need not).
    void preparePreviews() { m_previews.prepare(); }
    // How long the preview clips last: about 30 s, as the music service's
    // own previews, unless a test chooses a shorter length (to hear a clip
    // end soon) before the clips are asked for.
    void setPreviewClipMs(int clipMs) { m_previews.setClipMs(clipMs); }
    [[nodiscard]] int previewClipMs() const { return m_previews.clipMs(); }

    // The backend's sign-in: each installation ("systemId") is a device of
    // its own, "fake-device-<n>" in the order of first sign-in; the account
    // is the one the e-mail names, else the installation's own, and the
    // first account is "fake-user-1". The token carries both ("UserId",
    // "DeviceId"); a sign-in without a system id gets the first account and
    // no device. The same answer as POST "/api/auth/signIn".
    [[nodiscard]] QByteArray signInToken(const QString &systemId, const QString &email = {});
    // The installation `systemId` belongs to the account `userId` from now
    // on: its sign-ins without an e-mail name that account and the
    // installation itself as the device. What POST
    // "/__accounts?system=<id>&user=<user id>" does; it answers the token.
    void bindInstallation(const QString &systemId, const QString &userId);
    // A token of these fakes for the account `userId` and its device
    // `deviceId`, as if that device had signed in: what an app's identity
    // holds when a test chooses who it is signed in as.
    [[nodiscard]] static QByteArray accountToken(const QString &userId, const QString &deviceId);
    // The device an installation bound to `userId` is seeded with.
    [[nodiscard]] static QString seededDeviceOf(const QString &userId) {
        return QStringLiteral("device-of-") + userId;
    }

    // Every request answered so far, one line each.
    [[nodiscard]] const QStringList &requestLog() const { return m_log; }

    // The music service's user token that a ready sign-in uses. The host
    // keeps it in the session's secret store (the program puts it there);
    // the storefront of that account goes into the host's settings file
    // "<config folder>/lirva/music-service.json", readable by its owner only
    // and holding no token. False when it could not be written.
    static constexpr auto kUserToken = "fake-user-token";
    static bool writeUserSettingsFile(const QString &configFolder);
    // Points the host's music-service web API ("music/webApiBase" of
    // "<config folder>/Lirva/Lirva.conf") at these fakes, so that the host's
    // catalogue and player answer from them too; other settings stay.
    [[nodiscard]] bool writeHostMusicSettings(const QString &configFolder) const;
    // The same for fakes whose music API answers at `musicAuthority`.
    [[nodiscard]] static bool writeHostMusicSettings(const QString &configFolder,
                                                     const QString &musicAuthority);
    // The music service refuses this user token from now on (403), as it
    // does a revoked one.
    void refuseUserToken(const QString &token) { m_refusedTokens.insert(token); }

signals:
    void requestLogged(const QString &line);

private:
    FakeHttpReply backend(const FakeHttpRequest &request);
    FakeHttpReply music(const FakeHttpRequest &request);
    FakeHttpReply streaming(const FakeHttpRequest &request);
    FakeHttpReply accounts(const FakeHttpRequest &request);
    FakeHttpReply partner(const FakeHttpRequest &request);
    FakeHttpReply importedPlaylist(const QString &id, bool status);
    // The answer's text with its artwork addresses pointing at the fake
    // music service, which draws every picture asked of it.
    [[nodiscard]] QByteArray withArtworkAddress(const nlohmann::ordered_json &answer) const;
    // The user's song ratings ("/v1/me/ratings/songs"): read, set and
    // removed, kept in memory.
    FakeHttpReply songRatings(const FakeHttpRequest &request, const QStringList &parts);
    void addHost(std::unique_ptr<FakeHttpHost> &slot, const QString &name,
                 FakeHttpHost::Handler handler);
    void loadFixtures();

    std::unique_ptr<FakeHttpHost> m_backend;
    std::unique_ptr<FakeHttpHost> m_music;
    std::unique_ptr<FakeHttpHost> m_streaming;
    std::unique_ptr<FakeHttpHost> m_accounts;
    std::unique_ptr<FakeHttpHost> m_partner;
    std::unique_ptr<FakeRealtimeServer> m_realtime;
    std::unique_ptr<FakeSharedSessions> m_shared;
    std::unique_ptr<FakeRelationships> m_relationships;
    std::unique_ptr<FakeSharedHostControl> m_sharedHostControl;
    // The fixtures, shared with every other instance until this one changes
    // them (get() to read, forChange() to change).
    FakeCopyOnWrite<nlohmann::ordered_json> m_catalog;
    FakeCopyOnWrite<nlohmann::ordered_json> m_streamingData;
    FakeCopyOnWrite<nlohmann::ordered_json> m_backendData;
    // Reads m_catalog, so declared after it.
    std::unique_ptr<FakeLibrary> m_library;
    // Queued imports asked for once: done on the next request.
    QSet<QString> m_importsStarted;
    QSet<QString> m_importsDone;
    // How long a queued import takes: long enough to see the app wait, short
    // enough not to bore whoever watches it.
    int m_importDelayMs = 1'500;
    QStringList m_log;
    QString m_error;
    QSet<QString> m_refusedTokens;
    QHash<QString, int> m_deviceNumbers;
    QHash<QString, int> m_accountNumbers;
    // Installations bound to a chosen account.
    QHash<QString, QString> m_boundAccounts;
    // Shared with the fixtures until changed, as every QHash is.
    QHash<QString, int> m_songRatings;
    // Whether the user's artist likes and dislikes are hidden from others:
    // shown until the app changes them, as for a new account.
    bool m_hideArtistLikes = false;
    bool m_hideArtistDislikes = false;
    FakePreviews m_previews;
};

} // namespace lirva::test
