#include "host/app_delegate.h"

#include "host/main_window.h"
#include "host/update_checker.h"
#include "toolkit/channel_names.h"
#include "toolkit/view_controller.h"

namespace lirva::host {

namespace {

using toolkit::ChannelPrefix;
namespace suffix = toolkit::channel_suffix;

void answerNotImplemented(const toolkit::MethodCall &, std::shared_ptr<toolkit::MethodResponder> responder) {
    responder->notImplemented();
}

// Accepts subscribers and sends nothing until the producer behind the stream
// exists on this platform.
class SilentStream final : public toolkit::StreamHandler {
public:
    std::optional<toolkit::MethodError> onListen(const toolkit::Value &, std::shared_ptr<toolkit::EventSink>) override {
        return std::nullopt;
    }
    std::optional<toolkit::MethodError> onCancel(const toolkit::Value &) override { return std::nullopt; }
};

} // namespace

AppDelegate::AppDelegate(QObject *parent) : QObject(parent), m_updateChecker(new UpdateChecker(this)) {}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching(MainWindow &window) {
    if (m_launched || window.viewController() == nullptr) {
        return;
    }
    m_launched = true;
    setupChannels(window.viewController()->messenger());
    m_updateChecker->start();
}

void AppDelegate::setupChannels(toolkit::BinaryMessenger &messenger) {
    m_musicChannel = std::make_unique<toolkit::MethodChannel>(messenger, ChannelPrefix::channelName(suffix::kMusic));
    m_musicChannel->setMethodCallHandler(&answerNotImplemented);

    m_playerChannel = std::make_unique<toolkit::EventChannel>(messenger, ChannelPrefix::channelName(suffix::kPlayer));
    m_playerChannel->setStreamHandler(std::make_shared<SilentStream>());

    m_volumeChannel = std::make_unique<toolkit::MethodChannel>(messenger, ChannelPrefix::channelName(suffix::kVolume));
    m_volumeChannel->setMethodCallHandler(&answerNotImplemented);

    m_volumeEventsChannel =
        std::make_unique<toolkit::EventChannel>(messenger, ChannelPrefix::channelName(suffix::kVolumeEvents));
    m_volumeEventsChannel->setStreamHandler(std::make_shared<SilentStream>());

    m_remoteControlsChannel =
        std::make_unique<toolkit::MethodChannel>(messenger, ChannelPrefix::channelName(suffix::kRemoteControls));
    m_remoteControlsChannel->setMethodCallHandler(&answerNotImplemented);
}

} // namespace lirva::host
