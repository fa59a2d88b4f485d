/*
 * Copies an invitation's text to the clipboard in a spawned task, so the caller neither waits for
 * the copy nor learns that it failed.
 */
#include "app/share_link/share_invitation_clipboard.h"

#include "app/services/sharing.h"
#include "utils/logger.h"
#include "utils/spawn.h"

namespace lirva::app::share_link {

namespace {

// Source and text are taken by value because the task can outlive the call that spawned it; the
// logger is only pointed to and has to outlive the task.
QCoro::Task<void> copyInvitation(ShareInvitationClipboard::SharingSource source, QString text,
                                 utils::Logger *logger) {
    try {
        // Asked for inside the try, so a source that throws is logged like a failed copy.
        const std::shared_ptr<services::Sharing> sharing = source();
        co_await sharing->copyToClipboard(std::move(text));
    } catch (...) {
        // The share's outcome is ignored; a failure is only worth a line.
        logger->w(QStringLiteral("Invitation not copied: ") +
                      utils::describeException(std::current_exception()),
                  QStringLiteral("ShareLinkBloc"));
    }
}

} // namespace

void ShareInvitationClipboard::shareInvitation(const QString &text,
                                               const std::optional<QString> &subject) {
    Q_UNUSED(subject);
    utils::spawn(copyInvitation(sharing_, text, &logger_));
}

} // namespace lirva::app::share_link
