#pragma once

#include <QtCore/QString>

#include <memory>

namespace lirva::host {

class AppDelegate;
class MainWindow;

// The program's start-up: the window loads, launching finishes (channels,
// update checker), then the engine runs the application library on the
// next turn of the loop, so every channel is open before its first call.
class HostLauncher {
public:
    HostLauncher();
    ~HostLauncher();

    // `libraryPath` empty = the default location.
    void launch(const QString &libraryPath = {});

    [[nodiscard]] MainWindow &window() const { return *m_window; }
    [[nodiscard]] AppDelegate &delegate() const { return *m_delegate; }

private:
    std::unique_ptr<AppDelegate> m_delegate;
    std::unique_ptr<MainWindow> m_window;
};

} // namespace lirva::host
