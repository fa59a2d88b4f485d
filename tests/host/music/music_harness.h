#pragma once

#include "host/music/music_channel_handler.h"
#include "host/music/player_channel_event_handler.h"
#include "host/platform/in_memory_music_catalog.h"
#include "host/platform/simulated_music_player.h"
#include "toolkit/binary_messenger.h"
#include "toolkit/channel_names.h"
#include "toolkit/channels/player_events.h"
#include "toolkit/event_channel.h"
#include "toolkit/method_channel.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QList>
#include <QtCore/QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace lirva::host::music::test {

// Records what would have been opened instead of opening anything.
class RecordingUrlOpener final : public platform::UrlOpener {
public:
    [[nodiscard]] bool canOpenUrl(const QUrl &url) const override {
        return platform::isOpenableExternalUrl(url);
    }
    bool openUrl(const QUrl &url) override {
        opened << url;
        return true;
    }
    [[nodiscard]] std::optional<QString>
    applicationLocation(const QString &bundleIdentifier) const override {
        if (musicAppInstalled &&
            bundleIdentifier == QLatin1String(ExternalApps::kMusicAppBundleIdentifier)) {
            return QStringLiteral("/Applications/Music.app");
        }
        return std::nullopt;
    }
    [[nodiscard]] QCoro::Task<bool> openApplicationAsync(QString location) override;

    QList<QUrl> opened;
    bool musicAppInstalled = false;
    // When set, opening the application fails with this text.
    std::optional<QString> openFailure;
    utils::VirtualScheduler *scheduler = nullptr;
};

class FakeAuthorization final : public platform::MusicAuthorization {
public:
    [[nodiscard]] platform::AuthorizationStatus status() const override {
        if (beforeStatus) {
            beforeStatus();
        }
        return currentStatus;
    }
    [[nodiscard]] QCoro::Task<platform::AuthorizationStatus> requestAsync() override;
    [[nodiscard]] QCoro::Task<bool> canPlayCatalogContentAsync() override;
    [[nodiscard]] QCoro::Task<QString> userTokenAsync(QString developerToken) override;

    platform::AuthorizationStatus currentStatus = platform::AuthorizationStatus::Authorized;
    platform::AuthorizationStatus statusAfterRequest = platform::AuthorizationStatus::Authorized;
    bool canPlayCatalog = true;
    std::optional<QString> issuedToken;
    int requests = 0;
    // Runs in every status read; may throw to stand for a failing platform.
    std::function<void()> beforeStatus;
};

// The catalogue the flows see: the in-memory one, with every song request
// held for `delayMs` of virtual time, or until released when `hang` is set.
class PacedCatalog final : public platform::MusicCatalog {
public:
    PacedCatalog(platform::InMemoryMusicCatalog &inner, utils::VirtualScheduler &scheduler)
        : m_inner(inner), m_scheduler(scheduler) {}

    [[nodiscard]] QCoro::Task<QList<platform::Song>> songsAsync(QStringList ids) override;
    [[nodiscard]] QCoro::Task<std::optional<platform::Station>>
    stationAsync(QString id, QString storefront) override;

    qint64 delayMs = 0;

private:
    platform::InMemoryMusicCatalog &m_inner;
    utils::VirtualScheduler &m_scheduler;
};

// One answered call: the answer and how many times the handler answered.
struct CallOutcome {
    toolkit::MethodResult result;
    int answers = 0;
};

// The "/music" and "/player" channels on a host and an app messenger end,
// answered by a MusicChannelHandler on the simulated player and a
// virtual clock. Every answer is checked to come once, on the main thread;
// a protocol violation of the messenger fails the test.
class MusicHarness {
public:
    MusicHarness();
    ~MusicHarness();

    // Sends the call from the app end and runs the virtual clock (in 10 ms
    // steps, at most `budgetMs`) until the answer arrives.
    CallOutcome call(const QString &method, toolkit::Value arguments = toolkit::Value::object(),
                     qint64 budgetMs = 120'000);
    // Sends without waiting; the outcome fills in as the clock runs.
    std::shared_ptr<CallOutcome> send(const QString &method,
                                      toolkit::Value arguments = toolkit::Value::object());
    void advance(qint64 ms);

    static platform::Song song(const QString &id, double seconds = 180.0);
    // Starts playback on the harness player; the task ends when the player
    // reports that it plays.
    QCoro::Task<void> startPlayback();
    void addCatalogSongs(const QStringList &ids, double seconds = 180.0);

    // The app's side of "/player".
    toolkit::EventSubscription *listen();
    // The state text of each event since the last clear.
    [[nodiscard]] QStringList events() const { return m_events; }
    // The events themselves, as the app reads them.
    [[nodiscard]] const std::vector<toolkit::channels::player::PlayerEvent> &pushed() const {
        return m_pushed;
    }
    void clearEvents() {
        m_events.clear();
        m_pushed.clear();
    }

    utils::VirtualScheduler scheduler;
    platform::SimulatedMusicPlayer player{scheduler};
    platform::InMemoryMusicCatalog catalog;
    PacedCatalog pacedCatalog{catalog, scheduler};
    FakeAuthorization authorization;
    RecordingUrlOpener opener;
    platform::BundleInfo bundleInfo = platform::BundleInfo::desktopDefaults();
    toolkit::BinaryMessenger hostEnd;
    toolkit::BinaryMessenger appEnd;
    std::unique_ptr<MusicChannelHandler> handler;
    int violations = 0;
    int answersOffMainThread = 0;

private:
    std::unique_ptr<toolkit::MethodChannel> m_hostMusic;
    std::unique_ptr<toolkit::EventChannel> m_hostPlayer;
    std::unique_ptr<toolkit::MethodChannel> m_appMusic;
    std::unique_ptr<toolkit::EventChannel> m_appPlayer;
    QStringList m_events;
    std::vector<toolkit::channels::player::PlayerEvent> m_pushed;
};

[[nodiscard]] std::optional<toolkit::Value> valueOf(const toolkit::MethodResult &result);
[[nodiscard]] std::optional<toolkit::MethodError> errorOf(const toolkit::MethodResult &result);

} // namespace lirva::host::music::test
