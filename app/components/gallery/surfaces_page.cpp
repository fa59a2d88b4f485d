/*
 * Fills one gallery page with icon buttons, an interactive surface in five states, the whole glyph
 * set and two artist glyphs in two sizes. The states are brought on by sending the surfaces the
 * events a pointer or keyboard would cause, without the matching leave or release, so they remain
 * to be looked at. The glyph loop opens a new section for each twelve glyphs. The theme's colours
 * are read while the page is built and passed on to the samples.
 */
#include "app/components/apple_interactive_surface.h"
#include "app/components/gallery/gallery_pages.h"
#include "app/components/gallery_pages/gallery_sample.h"
#include "app/components/icon_buttons.h"
#include "app/components/lirva_icon.h"
#include "app/components/play_icon_button.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"
#include "app/ui/widget_palette.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

namespace lirva::app::components::gallery {

void addSurfacesGalleryPage(QWidget *host, ui::UiContext ui) {
    const auto &c = ui.theme.colors();
    const auto &k = ui::theme::UiKitColors::of(ui.theme.brightness());
    auto *buttons = addGallerySection(host, ui, QStringLiteral("Icon buttons"));
    auto *row = buttons->layout();
    // The handlers in this row are empty or absent, so the buttons can be hovered and pressed
    // without leaving the gallery.
    row->addWidget(new CloseIconButton(ui, [] {}));
    row->addWidget(new BackIconButton(ui, [] {}));
    row->addWidget(new HomeIconButton(ui));
    row->addWidget(new RotateIconButton(ui, [] {}));
    row->addWidget(new InfoIconButton(ui, QStringLiteral("Artist"),
                                      QUrl(QStringLiteral("https://search.invalid"))));
    row->addWidget(new FilterIconButton(ui, Glyph::filter, false));
    row->addWidget(new FollowIconButton(
        ui, [] {}, k.brand));
    row->addWidget(new UnFollowIconButton(
        ui, [] {}, c.onSurfaceVariant));
    row->addWidget(new PlayIconButton(ui, nullptr, QStringLiteral("Mix"), QStringLiteral("gallery"),
                                      ResourceList{}));
    qobject_cast<QHBoxLayout *>(row)->addStretch();

    auto *states =
        addGallerySection(host, ui, QStringLiteral("Surface: idle, hover, focus, pressed, inert"));
    // Builds one surface, adds it to the states section and returns it, so the caller can send it
    // an event afterwards. Everything but the text and the tap handler is the same, which leaves
    // the state as the only difference between samples.
    const auto sample = [&](const QString &text, bool tappable) {
        // Made without a parent; adding it to the section's layout below gives it one, and with it
        // an owner.
        auto *surface = new AppleInteractiveSurface(ui);
        auto *label = new QLabel(text);
        label->setFont(ui.theme.theme().font(ui.theme.text().labelLarge));
        ui::setTextColor(*label, c.onSurface);
        surface->setChild(label);
        surface->setInset(QMargins(16, 10, 16, 10));
        surface->setCornerRadius(14);
        surface->setIdleBorder(c.outlineVariant);
        // The inert sample differs just in this: it never gets a tap handler, while the others get
        // one that does nothing.
        if (tappable) {
            surface->setOnTap([] {});
        }
        surface->setSemanticLabel(text);
        states->layout()->addWidget(surface);
        return surface;
    };
    sample(gallery_pages::gallerySample(host, "Idle", "خامل"), true);
    auto *hovered = sample(gallery_pages::gallerySample(host, "Hover", "تمرير"), true);
    // The point lies one pixel inside the surface, and the same value serves as local, window and
    // global position because no real pointer is involved.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(hovered, &enter);
    auto *focused = sample(gallery_pages::gallerySample(host, "Focus", "تركيز"), true);
    // In a window that is not active, setFocus makes the surface the focus widget but sends it no
    // FocusIn. The event is therefore also sent by hand, so the state shows either way.
    focused->setFocus(Qt::TabFocusReason);
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(focused, &focusIn);
    auto *pressed = sample(gallery_pages::gallerySample(host, "Pressed", "مضغوط"), true);
    // A left press with no release after it, which leaves the surface in its pressed state.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(4, 4), QPointF(4, 4), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(pressed, &press);
    sample(gallery_pages::gallerySample(host, "Inert", "غير تفاعلي"), false);
    qobject_cast<QHBoxLayout *>(states->layout())->addStretch();

    // Rows of twelve, so the set fits the narrowest width.
    QWidget *glyphs = nullptr;
    // Position of the next glyph in its row, from 0 to 11; 0 means that a new row has to be opened
    // first.
    int inRow = 0;
    for (Glyph g : allGlyphs()) {
        if (inRow == 0) {
            // Closes the row just filled before the next one is opened. For the first glyph there
            // is no such row yet.
            if (glyphs != nullptr) {
                qobject_cast<QHBoxLayout *>(glyphs->layout())->addStretch();
            }
            // Only the first section gets the title, so the rows below it read as one set.
            glyphs = addGallerySection(host, ui,
                                       glyphs == nullptr ? QStringLiteral("Glyphs") : QString());
        }
        glyphs->layout()->addWidget(new LirvaIcon(g, 20, c.onSurfaceVariant));
        // After the twelfth glyph 11 + 1 wraps to 0, and the thirteenth opens a new section. As a
        // section is opened only when a glyph is there to go in, a set of exactly 24 gives two
        // rows and no empty third.
        inRow = (inRow + 1) % 12;
    }
    // The last row is never closed inside the loop, so its stretch is added here. This relies on
    // at least one glyph, since the pointer is null otherwise.
    qobject_cast<QHBoxLayout *>(glyphs->layout())->addStretch();
    auto *artist =
        addGallerySection(host, ui, QStringLiteral("Painted artist glyphs at 24 and 48"));
    artist->layout()->addWidget(new LirvaIcon(Glyph::followArtist, 24, k.brand));
    artist->layout()->addWidget(new LirvaIcon(Glyph::unfollowArtist, 24, c.onSurface));
    artist->layout()->addWidget(new LirvaIcon(Glyph::followArtist, 48, k.brand));
    artist->layout()->addWidget(new LirvaIcon(Glyph::unfollowArtist, 48, c.onSurface));
    qobject_cast<QHBoxLayout *>(artist->layout())->addStretch();
}

} // namespace lirva::app::components::gallery
