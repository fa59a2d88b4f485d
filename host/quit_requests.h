#pragma once

#include <QtCore/QObject>

class QSocketNotifier;

namespace lirva::host {

// Requests to quit that come from outside the window: SIGTERM (the desktop
// logging out, a service manager stopping us) and SIGINT (Ctrl+C in a
// terminal), and on request the end of standard input (a supervising program
// closing its pipe). Each becomes quitRequested() on the thread that owns
// this object, so the program quits the way its Quit command does, with its
// whole teardown, instead of dying where the signal found it.
//
// The signal handlers only write the signal's number to a socket pair (the
// one thing a handler may safely do); a notifier reads it on the event loop.
// A second signal of the same kind while quitting takes its default action,
// so a teardown that hangs can still be interrupted.
class QuitRequests : public QObject {
    Q_OBJECT
public:
    explicit QuitRequests(QObject *parent = nullptr);
    // Puts back the handlers that were there before.
    ~QuitRequests() override;
    QuitRequests(const QuitRequests &) = delete;
    QuitRequests &operator=(const QuitRequests &) = delete;

    // Installs the handlers of SIGTERM and SIGINT. Only one object in the
    // process can hold them: false when another does, or the socket pair
    // cannot be made.
    bool watchSignals();
    [[nodiscard]] bool isWatchingSignals() const { return m_signalRead >= 0; }

    // Asks to quit when standard input reaches its end.
    void watchStandardInputEnd();

signals:
    // `source` is the signal's number, or 0 for the end of standard input.
    void quitRequested(int source);

private:
    void readSignals();
    void readStandardInput();
    void restoreSignals();

    int m_signalRead = -1;
    QSocketNotifier *m_signalNotifier = nullptr;
    QSocketNotifier *m_inputNotifier = nullptr;
};

} // namespace lirva::host
