/*
 * Subscribes to the bloc on construction and hands each state that carries a non-empty error to
 * presentShareLinkError as a detached task.
 */
#include "app/screens/share_link/share_link_error_host.h"

#include "app/screens/share_link/present_share_link_error.h"
#include "app/share_link/share_link_bloc.h"
#include "app/share_link/share_link_state.h"
#include "utils/spawn.h"

#include <QtWidgets/QWidget>

namespace lirva::app::screens::share_link {

ShareLinkErrorHost::ShareLinkErrorHost(std::shared_ptr<app::share_link::ShareLinkBloc> bloc,
                                       UiSource ui, WindowSource window)
    : bloc_(std::move(bloc)), ui_(std::move(ui)), window_(std::move(window)) {
    bloc_->listen(this, [this](const app::share_link::ShareLinkState &state) { present(state); });
}

void ShareLinkErrorHost::present(const app::share_link::ShareLinkState &state) {
    if (!state.error || state.error->isEmpty() || bloc_->isClosed()) {
        return;
    }
    // An empty window_ is allowed and gives a null window, whereas ui_ is called without a check
    // and so must be set by whoever constructs the host.
    QWidget *const window = window_ ? window_() : nullptr;
    // Not awaited: a conflict's dialog stays open while the bloc goes on.
    utils::spawn(presentShareLinkError(*bloc_, window, ui_(), state));
}

} // namespace lirva::app::screens::share_link
