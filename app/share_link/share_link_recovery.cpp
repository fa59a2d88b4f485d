// Recovery of a shared session after a resume, a lost connection or a lost
// host.
#include "app/share_link/share_link_bloc.h"

namespace lirva::app::share_link {

QCoro::Task<void> ShareLinkBloc::recoverSharedSession(bool afterAppResume) {
    (void)afterAppResume;
    co_return;
}

} // namespace lirva::app::share_link
