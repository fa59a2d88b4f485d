#include "app/components/gallery/gallery_pages.h"

#include "app/components/gallery_pages/gallery_sample.h"
#include "app/components/gallery_pages/navigation_gallery_pages.h"
#include "app/components/gallery_pages/onboarding_pages.h"
#include "app/components/gallery_pages/sheet_gallery_page.h"
#include "app/components/gallery_pages/ui_kit_b_pages.h"
#include "app/components/gallery_pages/ui_kit_c_pages.h"
#include "app/components/settings_list.h"
#include "app/ui/layout_items.h"
#include "app/ui/theme/ui_kit_styles.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::components::gallery {

namespace kit = ui::theme::kit;

namespace {

// Pages that only need the theme (their animations keep their own clock).
// They lay out a widget of their own, which goes into the page's column.
std::function<void(QWidget *, ui::UiContext)>
withTheme(void (*build)(QWidget *, const ui::theme::CustomTheme &)) {
    return [build](QWidget *host, ui::UiContext ui) {
        auto *page = new QWidget(host);
        build(page, ui.theme);
        // The page's own layout starts at the gallery page's inset.
        if (page->layout() != nullptr) {
            page->layout()->setContentsMargins(0, 0, 0, 0);
        }
        qobject_cast<QVBoxLayout *>(host->layout())->addWidget(page);
    };
}

} // namespace

namespace {

std::vector<GalleryPage> &pageList() {
    static std::vector<GalleryPage> pages = {
        {QStringLiteral("surfaces"), addSurfacesGalleryPage},
        {QStringLiteral("inputs"), addInputsGalleryPage},
        {QStringLiteral("tabs"), addTabsGalleryPage},
        {QStringLiteral("panels"), addPanelsGalleryPage},
        {QStringLiteral("settings"), addSettingsGalleryPage},
        {QStringLiteral("cards"), addCardsGalleryPage},
        {QStringLiteral("song_card"), gallery_pages::addSongCardGalleryPage},
        {QStringLiteral("song_list"), gallery_pages::addSongListGalleryPage},
        {QStringLiteral("swipe_actions"), gallery_pages::addSwipeActionsGalleryPage},
        {QStringLiteral("play_buttons"), gallery_pages::addPlayButtonsGalleryPage},
        {QStringLiteral("filter_controls"), gallery_pages::addFilterControlsGalleryPage},
        {QStringLiteral("empty"), addEmptyStatesGalleryPage},
        {QStringLiteral("grid"), addGridGalleryPage},
        {QStringLiteral("images"), withTheme(gallery_pages::addMusicImageGalleryPage)},
        {QStringLiteral("skeletons"), withTheme(gallery_pages::addSkeletonsGalleryPage)},
        {QStringLiteral("loading"), addLoadingGalleryPage},
        {QStringLiteral("branding"), withTheme(gallery_pages::addBrandingGalleryPage)},
        {QStringLiteral("scaffold"), gallery_pages::addScaffoldGalleryPage},
        {QStringLiteral("side_navigation"), gallery_pages::addSideNavigationGalleryPage},
        {QStringLiteral("drawer"), gallery_pages::addDrawerGalleryPage},
        {QStringLiteral("app_bar"), gallery_pages::addAppBarGalleryPage},
        {QStringLiteral("onboarding"), gallery_pages::addOnboardingGalleryPage},
        {QStringLiteral("bottom_sheet"), gallery_pages::addBottomSheetGalleryPage},
    };
    return pages;
}

} // namespace

const std::vector<GalleryPage> &galleryPages() {
    return pageList();
}

void addGalleryPages(std::vector<GalleryPage> pages) {
    for (GalleryPage &page : pages) {
        pageList().push_back(std::move(page));
    }
}

QWidget *addGallerySection(QWidget *host, ui::UiContext ui, const QString &title) {
    auto *column = qobject_cast<QVBoxLayout *>(host->layout());
    if (!title.isEmpty()) {
        column->addWidget(new LirvaSectionLabel(
            ui, title, gallery_pages::gallerySectionLabelMargins(), kit::settings.labelSize, host));
    }
    auto *section = new QWidget(host);
    ui::marginlessRow(section, kit::page.itemGap);
    column->addWidget(section);
    return section;
}

} // namespace lirva::app::components::gallery
