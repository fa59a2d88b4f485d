/*
 * Hands the gallery its screen pages, each as a name with the function that fills it.
 */
#include "app/screens/gallery/screen_gallery_pages.h"

#include "app/components/gallery/gallery_pages.h"

namespace lirva::app::components::gallery {

void addScreenGalleryPages() {
    // The functions are passed, not called, so no widget is built here. They must all take the
    // host and the UI context, and a page without an entry is not registered by this call.
    addGalleryPages(
        {{QStringLiteral("share_sheet"), screens::gallery::addShareSheetGalleryPage},
         {QStringLiteral("shared_listening"), screens::gallery::addShareListeningGalleryPage},
         {QStringLiteral("share_tabs"), screens::gallery::addShareTabsGalleryPage},
         {QStringLiteral("share_links"), screens::gallery::addShareLinksGalleryPage},
         {QStringLiteral("relationships"), screens::gallery::addRelationshipsGalleryPage},
         {QStringLiteral("shared_listening_pages"),
          screens::gallery::addSharedListeningPagesGalleryPage},
         {QStringLiteral("owner_devices"), screens::gallery::addOwnerDevicesGalleryPage}});
}

} // namespace lirva::app::components::gallery
