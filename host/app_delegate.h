#pragma once

#include "toolkit/event_channel.h"
#include "toolkit/method_channel.h"

#include <QtCore/QObject>

#include <memory>

namespace lirva::host {

class MainWindow;
class UpdateChecker;

// Owns the host side of five of the six channels. When launching has
// finished it opens "/music", "/player", "/volume", "/volume/events" and
// "/remote-controls", in that order, then starts the update checker.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    explicit AppDelegate(QObject *parent = nullptr);
    ~AppDelegate() override;

    // The window must have loaded: the channels go on its view controller's
    // messenger.
    void applicationDidFinishLaunching(MainWindow &window);

    [[nodiscard]] UpdateChecker &updateChecker() const { return *m_updateChecker; }

private:
    void setupChannels(toolkit::BinaryMessenger &messenger);

    std::unique_ptr<toolkit::MethodChannel> m_musicChannel;
    std::unique_ptr<toolkit::EventChannel> m_playerChannel;
    std::unique_ptr<toolkit::MethodChannel> m_volumeChannel;
    std::unique_ptr<toolkit::EventChannel> m_volumeEventsChannel;
    std::unique_ptr<toolkit::MethodChannel> m_remoteControlsChannel;
    UpdateChecker *m_updateChecker;
    bool m_launched = false;
};

} // namespace lirva::host
