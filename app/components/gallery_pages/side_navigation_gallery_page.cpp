/*
 * Puts the navigation's two forms next to each other, the narrow rail and the wide side bar, built
 * from the same menu entries. The row has a fixed height and is added to the host's vertical
 * column.
 */
#include "app/components/gallery_pages/navigation_gallery_pages.h"
#include "app/components/scaffold/adaptive_side_navigation.h"
#include "app/components/scaffold/navigation_menu.h"
#include "app/ui/layout_items.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::components::gallery_pages {

void addSideNavigationGalleryPage(QWidget *host, ui::UiContext ui) {
    namespace nav = components::scaffold;
    // The 3 and 0 passed below select entries of this ordered list, so a change in the menus or
    // their order changes which entry looks selected.
    const auto items = nav::NavigationMenu::ordered(nav::NavigationMenu::menus({}));
    auto *row = new QWidget(host);
    row->setFixedHeight(820);
    auto *layout = ui::marginlessRow(row, 24);
    // The rail with "Now Playing" selected, the side bar with "Spotify".
    auto *rail = new nav::AdaptiveSideNavigation(ui, items, 3, false, row);
    rail->setFixedWidth(80);
    auto *side = new nav::AdaptiveSideNavigation(ui, items, 0, true, row);
    side->setFixedWidth(240);
    layout->addWidget(rail);
    layout->addWidget(side);
    layout->addStretch(1);
    qobject_cast<QVBoxLayout *>(host->layout())->addWidget(row);
}

} // namespace lirva::app::components::gallery_pages
