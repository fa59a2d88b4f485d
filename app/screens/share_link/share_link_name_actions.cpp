/*
 * Builds the callbacks that turn a name confirmed in a sheet into bloc events.
 */
#include "app/screens/share_link/share_link_name_actions.h"

#include "app/share_link/links/share_link_links_events.h"
#include "app/share_link/share_link_bloc.h"
#include "app/share_link/share_link_session_events.h"

#include <memory>

namespace lirva::app::screens::share_link {

CreateLinkAction createShareLinkAction(app::share_link::ShareLinkBloc &bloc) {
    // The bloc is captured by reference, so the action must not be called once the bloc is gone.
    return [&bloc](const QString &name, app::share_link::ShareLinkMode mode) {
        bloc.add(std::make_shared<app::share_link::CreateShareLinkEvent>(name, mode, false));
    };
}

RenameLinkAction
renameShareLinkAction(app::share_link::ShareLinkBloc &bloc, QString shortId,
                      std::function<void(const app::share_link::ShareLinkView &)> onDone) {
    // The closure owns shortId and onDone and is not mutable, so both stay intact for a repeated
    // call.
    return [&bloc, shortId = std::move(shortId), onDone = std::move(onDone)](const QString &name) {
        bloc.add(std::make_shared<app::share_link::RenameShareLinkEvent>(shortId, name, onDone));
    };
}

} // namespace lirva::app::screens::share_link
