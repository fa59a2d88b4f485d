#pragma once

#include <QtCore/QString>

#include <memory>

namespace lirva::host {

class AppDelegate;
class MainWindow;
class QuitRequests;

// The program's start-up: the window loads, launching finishes (channels,
// update checker), then the engine runs the application library on the
// next turn of the loop, so every channel is open before its first call.
// SIGTERM and SIGINT quit the way the Quit command does.
class HostLauncher {
public:
    HostLauncher();
    ~HostLauncher();

    // `libraryPath` empty = the default location. With `quitWhenInputEnds`
    // the program also quits when its standard input ends (for a program
    // that runs Lirva and closes the pipe to stop it).
    void launch(const QString &libraryPath = {}, bool quitWhenInputEnds = false);

    [[nodiscard]] MainWindow &window() const { return *m_window; }
    [[nodiscard]] AppDelegate &delegate() const { return *m_delegate; }

private:
    std::unique_ptr<QuitRequests> m_quitRequests;
    std::unique_ptr<AppDelegate> m_delegate;
    std::unique_ptr<MainWindow> m_window;
};

} // namespace lirva::host
