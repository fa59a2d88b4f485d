/*
 * Builds a lookup field for a page that filters its own list, with its text, callback and part
 * names set before the field is made, since they are handed over in its options.
 */
#include "app/screens/library/page_search_control.h"

#include "app/components/lookup/lookup_input.h"

namespace lirva::app::screens::library {

// The caller gets a plain pointer: the field is made as a child of `parent`, which deletes it as
// Qt parents do.
components::lookup::LookupInput *pageSearchControl(ui::UiContext ui, const QString &key,
                                                   const QString &query,
                                                   std::function<void(const QString &)> onQuery,
                                                   bool compact, QWidget *parent) {
    components::lookup::LookupInputOptions options;
    options.compact = compact;
    options.initialText = query;
    options.onQuery = std::move(onQuery);
    options.motionKey = key + QStringLiteral("_search_control_motion");
    options.inputKey = key + QStringLiteral("_search_input");
    options.launchKey = key + QStringLiteral("_search_launch_button");
    auto *input = new components::lookup::LookupInput(ui, std::move(options), parent);
    // The query is the page's own: the field is there from the start.
    input->setStatus(components::lookup::LookupStatus::data);
    return input;
}

} // namespace lirva::app::screens::library
