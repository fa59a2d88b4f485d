#pragma once

// The real host dispatcher with the simulated player and an in-memory
// catalogue, its "/music" and "/player" channels answering on one end of a
// toolkit messenger pair; the app side listens on `appEnd`.
#include "host/music/music_channel_handler.h"
#include "host/music/player_channel_event_handler.h"
#include "host/platform/bundle_info.h"
#include "host/platform/in_memory_music_catalog.h"
#include "host/platform/music_service.h"
#include "host/platform/simulated_music_player.h"
#include "host/platform/url_opener.h"
#include "toolkit/binary_messenger.h"
#include "toolkit/channel_names.h"
#include "toolkit/event_channel.h"
#include "toolkit/method_channel.h"
#include "utils/scheduler.h"

#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <memory>
#include <optional>
#include <vector>

namespace lirva::app::playback::host_fixture {

class HostFixtureOpener final : public host::platform::UrlOpener {
public:
    [[nodiscard]] bool canOpenUrl(const QUrl &) const override { return false; }
    bool openUrl(const QUrl &) override { return false; }
    [[nodiscard]] std::optional<QString> applicationLocation(const QString &) const override {
        return std::nullopt;
    }
    [[nodiscard]] QCoro::Task<bool> openApplicationAsync(QString) override { co_return false; }
};

class HostFixtureAuthorization final : public host::platform::MusicAuthorization {
public:
    [[nodiscard]] host::platform::AuthorizationStatus status() const override {
        return host::platform::AuthorizationStatus::Authorized;
    }
    [[nodiscard]] QCoro::Task<host::platform::AuthorizationStatus> requestAsync() override {
        co_return host::platform::AuthorizationStatus::Authorized;
    }
    [[nodiscard]] QCoro::Task<bool> canPlayCatalogContentAsync() override { co_return true; }
    [[nodiscard]] QCoro::Task<QString> userTokenAsync(QString) override { co_return QString(); }
};

// The call handler below captures `this`, so an instance has to stay at one address while its
// channels are connected.
class CurrentPlayHostEnd {
public:
    explicit CurrentPlayHostEnd(utils::Scheduler &scheduler) : player(scheduler) {
        toolkit::BinaryMessenger::connectPeers(hostEnd, appEnd);
        // One catalogue fills both catalogue slots of the services, so a song added by a test is
        // there for either.
        handler = std::make_unique<host::music::MusicChannelHandler>(host::music::MusicPlatform{
            player,
            host::music::MusicServices{catalog, catalog, authorization},
            opener,
            bundleInfo,
            scheduler,
            host::music::SubscriptionOfferSettings{QStringLiteral("music.example.com"),
                                                   QStringLiteral("campaign")},
        });
        hostMusic = std::make_unique<toolkit::MethodChannel>(
            hostEnd, toolkit::ChannelPrefix::channelName(toolkit::channel_suffix::kMusic));
        hostMusic->setMethodCallHandler(
            [this](const toolkit::MethodCall &call,
                   std::shared_ptr<toolkit::MethodResponder> responder) {
                // Recorded before it is handled, so a call that is never answered still shows up
                // in the list. The result callback holds its own share of the responder, which
                // keeps it alive when the answer comes after this lambda has returned.
                musicCalls.push_back(call);
                handler->handleMusicCall(call, [responder](const toolkit::MethodResult &result) {
                    responder->respond(result);
                });
            });
        hostPlayer = std::make_unique<toolkit::EventChannel>(
            hostEnd, toolkit::ChannelPrefix::channelName(toolkit::channel_suffix::kPlayer));
        hostPlayer->setStreamHandler(handler->playerEventHandler());
    }

    // The "/music" round trips since the last clear, by method name.
    [[nodiscard]] QStringList musicMethods() const {
        // Nothing here empties `musicCalls`; a test that wants only later calls clears the vector
        // itself.
        QStringList names;
        for (const auto &call : musicCalls) {
            names << call.method;
        }
        return names;
    }

    // Stops answering; the app side is gone or about to go.
    void disconnect() {
        // Only the handlers go; the channel objects live on until the fixture is destroyed.
        hostMusic->clearMethodCallHandler();
        hostPlayer->setStreamHandler(nullptr);
    }

    // Order matters: the handler and channels are built from the members above them and, being
    // declared later, are destroyed first.
    host::platform::SimulatedMusicPlayer player;
    host::platform::InMemoryMusicCatalog catalog;
    HostFixtureAuthorization authorization;
    HostFixtureOpener opener;
    host::platform::BundleInfo bundleInfo = host::platform::BundleInfo::desktopDefaults();
    toolkit::BinaryMessenger hostEnd;
    toolkit::BinaryMessenger appEnd;
    std::unique_ptr<host::music::MusicChannelHandler> handler;
    std::unique_ptr<toolkit::MethodChannel> hostMusic;
    std::unique_ptr<toolkit::EventChannel> hostPlayer;
    // Every "/music" call the host received, in order.
    std::vector<toolkit::MethodCall> musicCalls;
};

} // namespace lirva::app::playback::host_fixture
