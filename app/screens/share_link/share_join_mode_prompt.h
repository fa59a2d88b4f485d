#pragma once

#include "app/share_link/share_link_state.h"
#include "app/share_link/views/share_link_views.h"
#include "app/ui/ui_context.h"

#include <qcoro/qcorotask.h>

#include <optional>

class QLocale;
class QWidget;

namespace lirva::app::screens::share_link {

// Asks, before a link is joined, whether music plays on this computer
// ("Play here") or the computer only steers the session ("Remote only", for
// a link that offers control). The prompt is a bottom sheet over `context`'s
// window; it reads the link's name, mode and revoked flag and nothing else.
// Completes with the choice, or none for Cancel or a dismissed sheet.
[[nodiscard]] QCoro::Task<std::optional<app::share_link::ShareJoinMode>>
showShareJoinModePrompt(QWidget *context, ui::UiContext ui, app::share_link::ShareLinkView link);

// The prompt's texts as it shows them for `link`, in `locale`'s language.
struct ShareJoinModePromptTexts {
    QString title;
    QString description;
    // The two rows, when the link offers them.
    bool offersListen = false;
    bool offersRemote = false;
};
[[nodiscard]] ShareJoinModePromptTexts
shareJoinModePromptTexts(const QLocale &locale, const app::share_link::ShareLinkView &link);

} // namespace lirva::app::screens::share_link
