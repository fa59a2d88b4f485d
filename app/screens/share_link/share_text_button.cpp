/*
 * Builds a pressable surface holding an icon and a label, and keeps the colour of both in step
 * with the theme and the enabled state. The base class supplies the surface; `applyTheme` is the
 * one place that sets colours and font, and it runs at construction, on a theme change and on an
 * enabled change.
 */
#include "app/screens/share_link/share_text_button.h"

#include "app/components/lirva_icon.h"
#include "app/ui/theme/custom_theme.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

namespace lirva::app::screens::share_link {

ShareTextButton::ShareTextButton(ui::UiContext ui, components::Glyph glyph, Metrics metrics,
                                 QWidget *parent)
    : AppleInteractiveSurface(ui, parent), metrics_(metrics) {
    auto *row = new QWidget(this);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(metrics_.gap);
    icon_ = new components::LirvaIcon(glyph, metrics_.glyph, {}, row);
    label_ = new QLabel(row);
    line->addWidget(icon_);
    line->addWidget(label_);
    // The row goes into the layout the base class already has, so the inset set below surrounds
    // icon and label together.
    layout()->addWidget(row);
    setInset(QMargins(metrics_.paddingX, 0, metrics_.paddingX, 0));
    setCornerRadius(metrics_.radius);
    setMinimumExtent(QSize(0, metrics_.minHeight));
    setMinimumHeight(metrics_.minHeight);
    // With `Maximum` the size hint is the upper limit, so a wide layout leaves the button as
    // narrow as its content.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // Passing `this` as the context ends the connection when the button is destroyed. The direct
    // call below gives the first colours and needs `icon_` and `label_` to exist.
    connect(&ui.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { applyTheme(); });
    applyTheme();
}

void ShareTextButton::setLabel(const QString &label) {
    label_->setText(label);
    // The accessible name is set together with the text, so what is read aloud matches what is
    // drawn.
    setSemanticLabel(label);
}

void ShareTextButton::setGlyph(components::Glyph glyph) {
    icon_->setGlyph(glyph);
}

QString ShareTextButton::label() const {
    return label_->text();
}

void ShareTextButton::changeEvent(QEvent *event) {
    AppleInteractiveSurface::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        applyTheme();
    }
}

void ShareTextButton::applyTheme() {
    const auto &t = ui().theme.theme();
    const QColor ink = isEnabled() ? ui::theme::AppTheme::accentOn(t.colors.primary,
                                                                   t.colors.surfaceContainer, true)
                                   : t.disabledLabel;
    icon_->setColor(ink);
    ui::theme::TextStyle style = metrics_.small ? t.text.labelMedium : t.text.labelLarge;
    style.weight = QFont::DemiBold;
    label_->setFont(t.font(style));
    // Starting from the label's own palette keeps its other colour roles.
    QPalette palette = label_->palette();
    palette.setColor(QPalette::WindowText, ink);
    label_->setPalette(palette);
}

} // namespace lirva::app::screens::share_link
