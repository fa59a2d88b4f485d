/*
 * Fills one gallery page with genre pills, their flow layout, year range sliders and header
 * progress bars, each group under its own label. The samples go into an inner page widget with a
 * column of its own, which is added to the host's QVBoxLayout at the end. The column has to be
 * there before the first label, because the label helper looks it up through the page. Handlers
 * are empty, so pills and sliders change nothing outside themselves.
 */
#include "app/components/gallery_pages/gallery_sample.h"
#include "app/components/gallery_pages/ui_kit_c_pages.h"
#include "app/components/genre_pill.h"
#include "app/components/header_progress.h"
#include "app/components/pill_flow_layout.h"
#include "app/components/settings_list.h"
#include "app/components/year_range_slider.h"
#include "app/ui/layout_items.h"
#include "app/ui/theme/custom_theme.h"

#include <QtWidgets/QVBoxLayout>

namespace lirva::app::components::gallery_pages {

namespace {

namespace kit = ui::theme::kit;

// Finds the column through the page's layout instead of taking it as an argument, so it may be
// called only after the page has been given a QVBoxLayout.
void filterPageLabel(QWidget *page, ui::UiContext ui, const QString &text) {
    qobject_cast<QVBoxLayout *>(page->layout())
        ->addWidget(new LirvaSectionLabel(ui, text, gallerySectionLabelMargins(),
                                          kit::settings.labelSize, page));
}

// A picture's dark ground, as a pill over an artist's artwork sees it.
class FilterPageArtwork final : public QWidget {
public:
    explicit FilterPageArtwork(QWidget *parent) : QWidget(parent) {
        // A plain child widget does not paint its background by default. Without this the colour
        // set in the palette would not be seen.
        setAutoFillBackground(true);
        QPalette shade = palette();
        shade.setColor(QPalette::Window, QColor(0x3A, 0x2A, 0x4F));
        setPalette(shade);
    }
};

} // namespace

void addFilterControlsGalleryPage(QWidget *host, ui::UiContext ui) {
    auto *page = new QWidget(host);
    auto *column = ui::marginlessColumn(page);
    const auto &theme = ui.theme.theme();

    filterPageLabel(page, ui, QStringLiteral("Genre pills: always included, included, excluded"));
    auto *states = new QWidget(page);
    auto *flow = new PillFlowLayout(kit::page.itemGap / 2, states);
    // This pill stands for the always included state: it has no handler, and the flag after it is
    // true, whereas the next two have a handler and false.
    flow->addWidget(
        new GenrePill(ui, gallerySample(page, "Music", "موسيقى"), true, {}, true, states));
    flow->addWidget(new GenrePill(
        ui, gallerySample(page, "Pop", "بوب"), true, [] {}, false, states));
    flow->addWidget(new GenrePill(
        ui, gallerySample(page, "Rock", "روك"), false, [] {}, false, states));
    column->addWidget(states);

    filterPageLabel(page, ui,
                    QStringLiteral("Pill flow: rows wrap at the width, from the leading edge"));
    auto *wrapped = new QWidget(page);
    auto *rows = new PillFlowLayout(kit::page.itemGap / 2, wrapped);
    // Each entry holds the English name and then the Arabic one, in the order gallerySample takes
    // them. The lengths vary widely, which makes the rows break at uneven places.
    const char *const names[][2] = {{"Alternative", "بديل"},
                                    {"Jazz", "جاز"},
                                    {"Electronic", "إلكترونية"},
                                    {"Soul", "سول"},
                                    {"Singer/Songwriter", "مغني وكاتب أغاني"},
                                    {"Blues", "بلوز"},
                                    {"Classical", "كلاسيكية"},
                                    {"Hip-Hop/Rap", "هيب هوب/راب"},
                                    {"Country", "كانتري"},
                                    {"Reggae", "ريغي"},
                                    {"Dance", "رقص"},
                                    {"Ambient", "أمبينت"},
                                    {"Folk", "فولك"},
                                    {"Latin", "لاتينية"}};
    bool included = true;
    for (const auto &name : names) {
        rows->addWidget(new GenrePill(
            ui, gallerySample(page, name[0], name[1]), included, [] {}, false, wrapped));
        // Flips after each pill, so Alternative is included, Jazz is not, and so on to Latin, the
        // fourteenth, which is not.
        included = !included;
    }
    column->addWidget(wrapped);

    filterPageLabel(page, ui, QStringLiteral("Genre pill over artwork"));
    auto *art = new FilterPageArtwork(page);
    auto *artRow = new PillFlowLayout(kit::page.itemGap / 2, art);
    artRow->setContentsMargins(kit::page.itemGap, kit::page.itemGap, kit::page.itemGap,
                               kit::page.itemGap);
    // Takes Electronic and Soul from the list above by position, so reordering that list changes
    // these two pills.
    for (const auto &name : {names[2], names[3]}) {
        auto *pill = new GenrePill(ui, gallerySample(page, name[0], name[1]), true, {}, false, art);
        // Replaces the pill's text colour with the theme's colour for artwork, since the ground
        // here is dark in either brightness.
        pill->setTextColor(theme.onArtwork);
        artRow->addWidget(pill);
    }
    column->addWidget(art);

    filterPageLabel(page, ui, QStringLiteral("Year range: the whole span, and 1990 to 2004"));
    // No values are set on this one, so it shows the span it starts with, from 1800 to 2027.
    column->addWidget(new YearRangeSlider(ui, 1800, 2027, {}, page));
    auto *narrowed = new YearRangeSlider(ui, 1800, 2027, {}, page);
    // Both years lie within the slider's bounds, and the lower one comes first.
    narrowed->setValues(1990, 2004);
    column->addWidget(narrowed);

    filterPageLabel(page, ui, QStringLiteral("Header progress: the start, a third, the end"));
    // The texts are written out by hand and must agree with the share. The track is 3:30, or 210
    // seconds; a third of that is 70 seconds, so 1:10 has passed and 2:20 remains.
    for (const auto &[share, elapsed, remaining] :
         {std::tuple{0.0, "0:00", "-3:30"}, std::tuple{1.0 / 3, "1:10", "-2:20"},
          std::tuple{1.0, "3:30", "-0:00"}}) {
        auto *progress = new HeaderProgress(ui, page);
        progress->setFixedHeight(kit::page.sectionGap * 2);
        progress->setProgress(share, QString::fromLatin1(elapsed), QString::fromLatin1(remaining));
        column->addWidget(progress);
    }
    // Takes up the spare height, so the samples stay at their own size at the top.
    column->addStretch(1);
    qobject_cast<QVBoxLayout *>(host->layout())->addWidget(page);
}

} // namespace lirva::app::components::gallery_pages
