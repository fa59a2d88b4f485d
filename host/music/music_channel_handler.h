#pragma once

#include "host/music/external_apps.h"
#include "host/music/music_channel_method.h"
#include "host/music/playback_flows.h"
#include "host/music/queue_bookkeeping.h"
#include "host/music/station_flows.h"
#include "host/music/token_flows.h"
#include "toolkit/method_call.h"

#include <QtCore/QObject>

#include <memory>

namespace lirva::host::music {

class PlayerChannelEventHandler;

// The platform pieces the "/music" channel works with. All outlive the
// handler.
struct MusicPlatform {
    platform::MusicPlayer &player;
    MusicServices services;
    platform::UrlOpener &urlOpener;
    const platform::BundleInfo &bundleInfo;
    utils::Scheduler &scheduler;
    SubscriptionOfferSettings subscriptionOffer;
};

// The one handler of "/music" calls: decodes the method and its argument
// map, applies the usage-description gate, answers the simple operations
// itself and starts the flows of the others. Every call is answered exactly
// once, on the main thread; a method name it does not know, or arguments
// that are not a map, answer null; a call whose handling throws (anything,
// not only std::exception) answers the error "music_call_failed" with the
// exception's text.
class MusicChannelHandler : public QObject {
    Q_OBJECT
public:
    explicit MusicChannelHandler(MusicPlatform platform, QObject *parent = nullptr);
    ~MusicChannelHandler() override;

    // Main thread only. `answer` is called exactly once, now or later.
    void handleMusicCall(const toolkit::MethodCall &call, AnswerFn answer);
    // The desktop's media controls' Next: the skip of "forward", which waits
    // for a queue that is still being put into the player, with nobody to
    // answer. Main thread only.
    void skipForward();

    [[nodiscard]] QueueBookkeeping &bookkeeping() { return m_bookkeeping; }
    [[nodiscard]] const QueueBookkeeping &bookkeeping() const { return m_bookkeeping; }
    [[nodiscard]] TokenFlows &tokenFlows() { return *m_tokens; }
    [[nodiscard]] ExternalApps &externalApps() { return *m_externalApps; }

    // The "/player" stream handler shares the bookkeeping; the token flow
    // starts its observation.
    [[nodiscard]] std::shared_ptr<PlayerChannelEventHandler> playerEventHandler() const {
        return m_playerEvents;
    }

private:
    void dispatch(MusicChannelMethod method, const toolkit::Value &args, AnswerFn answer);

    MusicPlatform m_platform;
    QueueBookkeeping m_bookkeeping;
    std::shared_ptr<PlayerChannelEventHandler> m_playerEvents;
    PlaybackFlows *m_flows;
    StationFlows *m_stations;
    TokenFlows *m_tokens;
    ExternalApps *m_externalApps;
};

} // namespace lirva::host::music
