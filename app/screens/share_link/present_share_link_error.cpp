#include "app/screens/share_link/present_share_link_error.h"

#include "app/components/custom_snack_bar.h"
#include "app/screens/share_link/share_session_conflict_dialog.h"
#include "app/share_link/share_link_bloc.h"
#include "app/share_link/share_link_session.h"
#include "utils/shared_completion.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

namespace lirva::app::screens::share_link {

namespace {

using app::share_link::ShareLinkBloc;
using app::share_link::ShareSessionConflict;

QCoro::Task<void> nothingToPresent() {
    co_return;
}

// Shows the dialog and, on its confirm, runs the retry. The bloc may go away
// while the dialog is open: `alive` says whether it is still there.
QCoro::Task<void> presentSessionConflict(ShareLinkBloc *bloc, std::shared_ptr<const bool> alive,
                                         QPointer<QWidget> context, ui::UiContext ui,
                                         std::shared_ptr<const ShareSessionConflict> conflict) {
    QWidget *const window = context ? context->window() : nullptr;
    auto *dialog = new ShareSessionConflictDialog(ui, conflict, window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The answer outlives the dialog, and a dialog destroyed with its
    // window (no answer) still ends the wait.
    utils::SharedCompletion<std::optional<bool>> answered;
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [dialog, answered]() mutable { answered.complete(dialog->answer()); });
    // (The application is the context: the dialog is gone when this runs.)
    QObject::connect(dialog, &QObject::destroyed, QCoreApplication::instance(),
                     [answered]() mutable { answered.complete(std::nullopt); });
    dialog->open();
    const std::optional<bool> answer = co_await answered.waitAsync();
    if (answer != std::optional<bool>(true) || !*alive || bloc->isClosed()) {
        co_return;
    }
    if (conflict->retry) {
        conflict->retry();
    }
}

} // namespace

QCoro::Task<void> presentShareLinkError(ShareLinkBloc &bloc, QWidget *context, ui::UiContext ui,
                                        const app::share_link::ShareLinkState &state) {
    if (!state.error || state.error->isEmpty()) {
        return nothingToPresent();
    }
    const QString error = *state.error;
    // Several screens receive the same states: the first one presents.
    if (!bloc.claimErrorForPresentation(error)) {
        return nothingToPresent();
    }
    // Taken before the clearing event can change anything.
    const std::shared_ptr<const ShareSessionConflict> conflict = state.sessionConflict;
    bloc.add(std::make_shared<app::share_link::ClearShareErrorInternalEvent>());
    if (!conflict) {
        components::CustomSnackBar::showMessage(error);
        return nothingToPresent();
    }
    return presentSessionConflict(&bloc, bloc.aliveToken(), QPointer<QWidget>(context), ui,
                                  conflict);
}

} // namespace lirva::app::screens::share_link
