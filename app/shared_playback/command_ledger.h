#pragma once

#include "app/shared_playback/shared_playback_models.h"
#include "utils/scheduler.h"

#include <QtCore/QString>

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>

class QObject;

namespace lirva::app::shared_playback {

// The commands of one connection: the one waiting for the host (submitted
// here, or handed to this host's player) with the one check that settles it
// when nothing else does, the one whose submission is on its way, and the
// ids a host has already handed to its player.
class CommandLedger {
public:
    // How many command ids a host remembers having handed to its player, so
    // that a command delivered again is not carried out again.
    static constexpr std::size_t kHandedMemory = 128;

    explicit CommandLedger(utils::Scheduler &scheduler) : m_check(scheduler) {}

    [[nodiscard]] const std::optional<PendingPlaybackCommand> &pending() const { return m_pending; }
    [[nodiscard]] bool isPending(const QString &commandId) const {
        return m_pending && m_pending->commandId == commandId;
    }
    void setPending(PendingPlaybackCommand command) { m_pending = std::move(command); }
    // Forgets the pending command and its submission, and disarms its check.
    void clear();

    [[nodiscard]] const std::optional<QString> &submitting() const { return m_submitting; }
    void beginSubmitting(const QString &commandId) { m_submitting = commandId; }
    // Ends the submission of `commandId`, unless another one replaced it.
    void endSubmitting(const QString &commandId);

    // Arms the pending command's check (its expiry or a retry), replacing
    // the one armed before.
    void armCheck(qint64 delayMs, QObject *context, std::function<void()> check) {
        m_check.startSingleShot(delayMs, context, std::move(check));
    }

    // True the first time `commandId` is handed to the host's player since
    // the ledger was last reset; false for a repeat.
    [[nodiscard]] bool handOver(const QString &commandId);
    void forgetHandedOver() { m_handed.clear(); }

private:
    std::optional<PendingPlaybackCommand> m_pending;
    std::optional<QString> m_submitting;
    utils::Timer m_check;
    std::deque<QString> m_handed;
};

} // namespace lirva::app::shared_playback
