#include "app/components/gallery/gallery_pages.h"
#include "app/components/segmented_control.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::components::gallery {

void addTabsGalleryPage(QWidget *host, core::ui::UiContext ui) {
    const std::vector<LirvaSegment> segments = {
        {1, QStringLiteral("Likes"), Glyph::thumbUp, QStringLiteral("segment_likes")},
        {2, QStringLiteral("Dislikes"), Glyph::thumbDown, QStringLiteral("segment_dislikes")},
        {3, QStringLiteral("Locked"), Glyph::lock, QStringLiteral("segment_locked"), false},
    };
    auto *control =
        addGallerySection(host, ui, QStringLiteral("Segmented control: selected, idle, disabled"));
    auto *c1 = new LirvaSegmentedControl(ui, segments, 1, {});
    c1->setObjectName(QStringLiteral("gallery_segmented"));
    control->layout()->addWidget(c1);
    qobject_cast<QHBoxLayout *>(control->layout())->addStretch();

    auto *icons = addGallerySection(host, ui, QStringLiteral("Icons only, fill width"));
    std::vector<LirvaSegment> iconOnly = segments;
    for (auto &s : iconOnly)
        s.showLabel = false;
    icons->layout()->addWidget(new LirvaSegmentedControl(ui, iconOnly, 2, {}, std::nullopt, true));

    auto *wrapper = addGallerySection(host, ui, QStringLiteral("Tabs"));
    std::vector<QWidget *> pages;
    for (const char *text : {"Feed", "Notifications", "Ratings"}) {
        auto *page = new QLabel(QString::fromLatin1(text));
        page->setAlignment(Qt::AlignCenter);
        page->setMinimumHeight(48);
        pages.push_back(page);
    }
    auto *tabs = new TabsWrapper(
        ui,
        {{QStringLiteral("Feed"), Glyph::musicNote, std::nullopt},
         {QStringLiteral("Notifications"), Glyph::notifications, QStringLiteral("(12)")},
         {QStringLiteral("Ratings"), std::nullopt, std::nullopt}},
        pages);
    wrapper->layout()->addWidget(tabs);
}

} // namespace lirva::app::components::gallery
