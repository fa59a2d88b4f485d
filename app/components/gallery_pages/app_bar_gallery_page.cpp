/*
 * Shows the app bar once per entry of a small table, each time with another destination, drawer
 * setting and width. The bars are stacked in the host's QVBoxLayout, which has to exist already.
 */
#include "app/components/gallery_pages/navigation_gallery_pages.h"
#include "app/components/scaffold/custom_app_bar.h"

#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace lirva::app::components::gallery_pages {

void addAppBarGalleryPage(QWidget *host, ui::UiContext ui) {
    namespace nav = components::scaffold;
    const nav::MenuTable table = nav::NavigationMenu::menus({});
    auto *column = qobject_cast<QVBoxLayout *>(host->layout());
    struct Sample {
        const char *key;
        bool drawer;
        bool wide;
        int width;
    };
    // The pill narrow and wide, the pill squeezed to its icon, and the
    // large titles with each page's actions.
    const Sample samples[] = {
        {"/current", true, false, 360}, {"/search", true, true, 560},
        {"/library", true, false, 150}, {"love", false, true, 560},
        {"disliked", false, true, 560}, {"/notifications", false, true, 560},
    };
    for (const Sample &sample : samples) {
        auto *bar = new nav::CustomAppBar(ui, {}, host);
        bar->setWide(sample.wide);
        bar->setShowDrawer(sample.drawer);
        // The result is dereferenced unchecked, so each key in the samples must be present in the
        // menu table.
        bar->setDestination(*nav::NavigationMenu::find(table, QString::fromLatin1(sample.key)));
        bar->setMaximumWidth(sample.width);
        // Capped at the sample's own width, so the minimum never exceeds the maximum: 560 gives
        // 320, but 150 gives 150.
        bar->setMinimumWidth(std::min(sample.width, 320));
        column->addWidget(bar);
        column->addSpacing(8);
    }
}

} // namespace lirva::app::components::gallery_pages
