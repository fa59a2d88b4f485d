#pragma once

#include "app/ui/ui_context.h"

#include <qcoro/qcorotask.h>

class QWidget;

namespace lirva::app::share_link {
class ShareLinkBloc;
class ShareLinkState;
} // namespace lirva::app::share_link

namespace lirva::app::screens::share_link {

// The one way an error of the share-link bloc reaches the user. A screen
// calls it with every state it receives; each distinct error is shown once,
// however many screens listen: as a short message at the bottom of the
// window, or, for a session conflict, as the switch-sessions dialog over
// `context`'s window, whose confirm runs the conflict's retry (while the
// bloc is open). The error is cleared in the bloc before anything shows.
// Completes when the presentation is over; callers need not wait for it.
QCoro::Task<void> presentShareLinkError(app::share_link::ShareLinkBloc &bloc, QWidget *context,
                                        ui::UiContext ui,
                                        const app::share_link::ShareLinkState &state);

} // namespace lirva::app::screens::share_link
