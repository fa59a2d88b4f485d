/*
 * Lays out one gallery section for each sample state of the owner devices content. The states come
 * from ownerDevicesSamples(), and each section gets a content widget of its own with a fresh set
 * of callbacks.
 */
#include "app/components/gallery/gallery_pages.h"
#include "app/screens/gallery/owner_devices_samples.h"
#include "app/screens/gallery/screen_gallery_pages.h"
#include "app/screens/owner_devices/owner_devices_content.h"

#include <QtWidgets/QBoxLayout>

namespace lirva::app::screens::gallery {

namespace {

// The content scrolls by itself: the gallery gives it a page's height.
constexpr int kOwnerDevicesGalleryHeight = 560;

owner_devices::OwnerDevicesContentActions galleryActions() {
    // Pressable in the gallery; nothing to change.
    owner_devices::OwnerDevicesContentActions actions;
    actions.onRefresh = [] {};
    actions.onSelect = [](const QString &) {};
    actions.onRevoke = [](const QString &) {};
    actions.onRetryConnection = [] {};
    actions.onModeChanged = [](app::playback::ControllerMode) {};
    actions.onSync = [] {};
    actions.onDisconnect = [] {};
    actions.onSignIn = [] {};
    return actions;
}

} // namespace

void addOwnerDevicesGalleryPage(QWidget *host, ui::UiContext ui) {
    for (const OwnerDevicesSample &sample : ownerDevicesSamples()) {
        QWidget *row = components::gallery::addGallerySection(
            host, ui, QStringLiteral("Owner devices: ") + sample.name);
        auto *content =
            new owner_devices::OwnerDevicesContent(ui, sample.inputs, galleryActions(), row);
        content->setMinimumHeight(kOwnerDevicesGalleryHeight);
        // The cast holds only while addGallerySection gives its row a box layout. The stretch of 1
        // lets the content take the spare room along that row.
        static_cast<QBoxLayout *>(row->layout())->addWidget(content, 1);
    }
}

} // namespace lirva::app::screens::gallery
