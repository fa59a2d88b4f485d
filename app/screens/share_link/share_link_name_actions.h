#pragma once

#include "app/screens/share_link/share_link_name_sheets.h"
#include "app/share_link/views/share_link_views.h"

#include <QtCore/QString>

#include <functional>

namespace lirva::app::share_link {
class ShareLinkBloc;
}

namespace lirva::app::screens::share_link {

// What the share-links screen gives the create sheet: the named invitation
// is made through the bloc, and the system share sheet stays closed (the
// screen lists the new link itself).
[[nodiscard]] CreateLinkAction createShareLinkAction(app::share_link::ShareLinkBloc &bloc);

// What a link card gives the rename sheet: the link `shortId` is renamed
// through the bloc; `onDone` hears the renamed link (the screen reloads).
[[nodiscard]] RenameLinkAction
renameShareLinkAction(app::share_link::ShareLinkBloc &bloc, QString shortId,
                      std::function<void(const app::share_link::ShareLinkView &)> onDone = {});

} // namespace lirva::app::screens::share_link
