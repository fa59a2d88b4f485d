/*
 * Stacks a card skeleton for three widget modes and the loading animation below them, directly on
 * the host.
 */
#include "app/components/gallery_pages/ui_kit_b_pages.h"
#include "app/components/skeletons/card_skeleton.h"
#include "app/components/skeletons/loading_heart.h"

#include <QtWidgets/QVBoxLayout>

namespace lirva::app::components::gallery_pages {

void addSkeletonsGalleryPage(QWidget *host, const ui::theme::CustomTheme &theme) {
    // Installs the host's own layout, so the host must come without one: Qt refuses a second
    // layout on a widget.
    auto *column = new QVBoxLayout(host);
    using skeletons::WidgetMode;
    for (const WidgetMode mode :
         {WidgetMode::primary, WidgetMode::secondary, WidgetMode::tertiary}) {
        column->addWidget(skeletons::makeCardSkeleton(theme, mode, host));
    }
    auto *loader = new skeletons::CustomLoader(theme, std::nullopt, host);
    // Keeps room for the loader, as the stretch below takes the spare height.
    loader->setMinimumHeight(120);
    column->addWidget(loader);
    column->addStretch(1);
}

} // namespace lirva::app::components::gallery_pages
