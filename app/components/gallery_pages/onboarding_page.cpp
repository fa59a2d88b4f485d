/*
 * Builds a page of onboarding widgets in three labelled rows: button variants, button states with
 * the progress pieces, and feature artwork. A row helper appends a label and an empty row to the
 * host's column, and the page function then fills that row from the leading side and closes it
 * with a stretch. A button helper hides the one difference between enabled and disabled buttons,
 * which is whether a handler was set. The host must already have a vertical box layout.
 */
#include "app/components/gallery_pages/onboarding_pages.h"
#include "app/components/onboarding/action_button.h"
#include "app/components/onboarding/busy_indicator.h"
#include "app/components/onboarding/feature_artwork.h"
#include "app/components/onboarding/page_dots.h"
#include "app/components/settings_list.h"
#include "app/ui/theme/ui_kit_roles_d.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::components::gallery_pages {

namespace {

using onboarding::ActionButton;
using Roles = ui::theme::UiKitRolesD;

QHBoxLayout *onboardingPageRow(QWidget *page, ui::UiContext ui, const QString &label) {
    // The cast yields null if the page has no layout or one of another kind, and the next line
    // uses it unchecked, so the caller must install a QVBoxLayout first.
    auto *column = qobject_cast<QVBoxLayout *>(page->layout());
    column->addWidget(new LirvaSectionLabel(ui, label, QMargins(4, 16, 0, 8), 10, page));
    // Created without a parent because addLayout() below hands it to the column; widgets added to
    // it later become children of the page.
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    column->addLayout(row);
    return row;
}

ActionButton *onboardingPageButton(QWidget *page, ui::UiContext ui, const QString &label,
                                   ActionButton::Variant variant, ActionButton::Size size,
                                   std::optional<Glyph> glyph, bool enabled) {
    auto *button = new ActionButton(ui, label, variant, size, page);
    button->setGlyph(glyph);
    // A button is shown disabled by leaving it without a handler, so the empty lambda matters: it
    // does nothing when tapped but keeps the button enabled.
    if (enabled) {
        button->setHandler([] {});
    }
    return button;
}

} // namespace

void addOnboardingGalleryPage(QWidget *host, ui::UiContext ui) {
    using Variant = ActionButton::Variant;
    using Size = ActionButton::Size;
    auto *variants = onboardingPageRow(host, ui, QStringLiteral("Action buttons"));
    variants->addWidget(onboardingPageButton(host, ui, QStringLiteral("Connect Apple Music"),
                                             Variant::filled, Size::large, Glyph::musicNote, true));
    variants->addWidget(onboardingPageButton(host, ui, QStringLiteral("Try free"), Variant::tonal,
                                             Size::medium, Glyph::gift, true));
    variants->addWidget(onboardingPageButton(host, ui, QStringLiteral("Contact support"),
                                             Variant::plain, Size::small, Glyph::mail, true));
    variants->addStretch(1);

    auto *states = onboardingPageRow(host, ui, QStringLiteral("Busy, disabled, icon only"));
    auto *busy = onboardingPageButton(host, ui, QStringLiteral("Connecting"), Variant::filled,
                                      Size::medium, std::nullopt, true);
    // The button has a handler as well, so what shows is the busy state and not the disabled one.
    busy->setBusy(true);
    states->addWidget(busy);
    states->addWidget(onboardingPageButton(host, ui, QStringLiteral("Done"), Variant::filled,
                                           Size::medium, std::nullopt, false));
    auto *iconOnly = onboardingPageButton(host, ui, QStringLiteral("Next"), Variant::tonal,
                                          Size::medium, Glyph::forward, true);
    // The label "Next" is still passed to the button although only the glyph is to be seen.
    iconOnly->setIconOnly(true);
    states->addWidget(iconOnly);
    states->addWidget(new onboarding::BusyIndicator(ui, host));
    auto *dots = new onboarding::PageDots(ui, 5, host);
    dots->setCurrent(2);
    states->addWidget(dots);
    states->addStretch(1);

    auto *artwork = onboardingPageRow(host, ui, QStringLiteral("Feature artwork"));
    // One tile and no joining glyph; the pair below passes two tiles and an arrow, which covers
    // both forms of the constructor.
    auto *single = new onboarding::FeatureArtwork(
        ui, {onboarding::FeatureArtwork::Tile{Glyph::favorite, Roles::accentPink()}}, std::nullopt,
        host);
    single->setEdge(176);
    single->setAccessibleName(QStringLiteral("Love"));
    artwork->addWidget(single);
    auto *pair = new onboarding::FeatureArtwork(
        ui,
        {onboarding::FeatureArtwork::Tile{Glyph::musicNotes, Roles::accentGreen()},
         onboarding::FeatureArtwork::Tile{Glyph::musicNote, Roles::accentPink()}},
        Glyph::arrowForward, host);
    pair->setEdge(176);
    pair->setAccessibleName(QStringLiteral("Import"));
    artwork->addWidget(pair);
    // The stretch takes the spare width, so the artworks stay at the leading side.
    artwork->addStretch(1);
}

} // namespace lirva::app::components::gallery_pages
