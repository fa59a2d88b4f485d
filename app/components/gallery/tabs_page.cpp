/*
 * Fills one gallery page with segmented controls and a tabs wrapper. One list of three segments
 * serves the first two controls, and a copy without labels serves the third, so the variants
 * differ only in what each section is about. Segments are selected by their id, which counts from
 * 1, while the control's buttons are reached by position, which counts from 0.
 */
#include "app/components/gallery/gallery_pages.h"
#include "app/components/gallery_pages/gallery_sample.h"
#include "app/components/segmented_control.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::components::gallery {

using gallery_pages::gallerySample;

void addTabsGalleryPage(QWidget *host, ui::UiContext ui) {
    // The ids 1 to 3 are what the controls below take as their selection. The trailing false on
    // the third segment makes it the disabled one.
    const std::vector<LirvaSegment> segments = {
        {1, gallerySample(host, "Likes", "الإعجابات"), Glyph::thumbUp,
         QStringLiteral("segment_likes")},
        {2, gallerySample(host, "Dislikes", "عدم الإعجاب"), Glyph::thumbDown,
         QStringLiteral("segment_dislikes")},
        {3, gallerySample(host, "Locked", "مقفل"), Glyph::lock, QStringLiteral("segment_locked"),
         false},
    };
    auto *control =
        addGallerySection(host, ui, QStringLiteral("Segmented control: selected, idle, disabled"));
    auto *c1 = new LirvaSegmentedControl(ui, segments, 1, {});
    c1->setObjectName(QStringLiteral("gallery_segmented"));
    control->layout()->addWidget(c1);
    // The same control with the keyboard on its second segment.
    auto *c2 = new LirvaSegmentedControl(ui, segments, 1, {});
    control->layout()->addWidget(c2);
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    // Position 1 is the second button, Dislikes, while the selection stays on id 1, Likes. Focus
    // and selection thus show on different segments.
    QCoreApplication::sendEvent(c2->buttons()[1], &focusIn);
    qobject_cast<QHBoxLayout *>(control->layout())->addStretch();

    auto *icons = addGallerySection(host, ui, QStringLiteral("Icons only, fill width"));
    std::vector<LirvaSegment> iconOnly = segments;
    for (auto &s : iconOnly)
        s.showLabel = false;
    // The labels were switched off in a copy, as the controls above need theirs. Id 2 selects
    // Dislikes here, and the last argument asks for the full width.
    icons->layout()->addWidget(new LirvaSegmentedControl(ui, iconOnly, 2, {}, std::nullopt, true));

    auto *wrapper = addGallerySection(host, ui, QStringLiteral("Tabs: icon, count, no icon"));
    std::vector<QWidget *> pages;
    const QString feed = gallerySample(host, "Feed", "الجديد");
    const QString notifications = gallerySample(host, "Notifications", "الإشعارات");
    const QString ratings = gallerySample(host, "Ratings", "التقييمات");
    for (const QString &text : {feed, notifications, ratings}) {
        auto *page = new QLabel(text);
        page->setAlignment(Qt::AlignCenter);
        page->setMinimumHeight(48);
        pages.push_back(page);
    }
    // Tabs and pages are matched by position, so both lists must keep the order feed,
    // notifications, ratings. The count is passed as finished text, brackets included.
    auto *tabs = new TabsWrapper(ui,
                                 {{feed, Glyph::musicNote, std::nullopt},
                                  {notifications, Glyph::notifications, QStringLiteral("(12)")},
                                  {ratings, std::nullopt, std::nullopt}},
                                 pages);
    wrapper->layout()->addWidget(tabs);
}

} // namespace lirva::app::components::gallery
