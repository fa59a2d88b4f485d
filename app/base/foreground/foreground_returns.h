#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

namespace lirva::app::base::foreground {

// Why the user counts as back.
enum class ForegroundReturnReason {
    // The system resumed from sleep.
    resumedFromSleep,
    // The network was down and is up again.
    networkBack,
    // The window was inactive for a long spell and is active again.
    longInactivity
};

// "resumedFromSleep", "networkBack" or "longInactivity", for log lines.
[[nodiscard]] QString foregroundReturnReasonName(ForegroundReturnReason reason);

// Tells when the app returns to the foreground in the sense that matters to
// work that is costly to redo (a hosted shared session re-claims its lease
// and every follower resyncs): after a real absence, never on each click
// into the window.
class ForegroundReturns : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void returned(lirva::app::base::foreground::ForegroundReturnReason reason);
};

} // namespace lirva::app::base::foreground
