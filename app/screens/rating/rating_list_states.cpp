/*
 * Swaps a list's error panel inside its stack and supplies the settings for the notice of a search
 * without matches.
 */
#include "app/screens/rating/rating_list_states.h"

#include "app/components/glyph.h"
#include "app/components/state_panels.h"
#include "app/l10n/custom_localization.h"

#include <QtWidgets/QStackedWidget>

namespace lirva::app::screens::rating {

void showRatingListError(ui::UiContext ui, QStackedWidget &stack, QWidget *&shown,
                         const QString &key, std::function<void()> retry) {
    // removeWidget only takes the old panel out of the stack, leaving it a child, so it is hidden
    // as well. deleteLater puts off the deletion, because the panel's own retry may still be
    // running when the next failure arrives.
    if (shown) {
        stack.removeWidget(shown);
        shown->hide();
        shown->deleteLater();
    }
    auto *panel =
        components::errorStatePanel(ui, l10n::CustomLocalization().errorHttp(), std::move(retry));
    shown = new components::ModernStateView(ui.theme, panel, &stack);
    shown->setObjectName(key);
    stack.addWidget(shown);
    stack.setCurrentWidget(shown);
}

components::lookup::LookUpBuilderOptions ratingNotFoundOptions(const QString &key) {
    components::lookup::LookUpBuilderOptions options;
    options.notFoundText = [](const QString &query) {
        return l10n::CustomLocalization().searchDidNotFind(query.trimmed());
    };
    options.notFoundGlyph = components::Glyph::searchOff;
    options.noticeKey = key;
    return options;
}

} // namespace lirva::app::screens::rating
