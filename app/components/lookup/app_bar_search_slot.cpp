/*
 * Wraps a slot description and two callbacks in a function that makes a fresh box with a search
 * control each time it is called for a parent.
 */
#include "app/components/lookup/app_bar_search_slot.h"

#include "app/components/lookup/lookup_input.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QWidget>

namespace lirva::app::components::lookup {

std::function<std::vector<QWidget *>(QWidget *parent)>
appBarSearchActions(AppBarSearchSlot slot, std::function<bool()> wanted,
                    std::function<LookupInput *(QWidget *box)> build) {
    return [slot = std::move(slot), wanted = std::move(wanted),
            build = std::move(build)](QWidget *parent) {
        std::vector<QWidget *> actions;
        // Asked at each call, not once, so the same function can answer an empty list now and a
        // box after the window has grown.
        if (!wanted()) {
            return actions;
        }
        auto *box = new QWidget(parent);
        box->setObjectName(slot.key);
        box->setFixedWidth(slot.width);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(slot.margins);
        row->addWidget(build(box));
        actions.push_back(box);
        return actions;
    };
}

} // namespace lirva::app::components::lookup
