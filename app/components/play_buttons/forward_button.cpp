/*
 * Wraps an icon button for the next track and keeps a gap on its trailing side. The given locale
 * settles the side and the glyph once, at construction, so another language needs a new widget.
 * There is no layout: the constructor fixes the size and `resizeEvent` places the button.
 */
#include "app/components/play_buttons/forward_button.h"

#include "app/components/lirva_icon.h"

#include "app/l10n/custom_localization.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_styles_c.h"

namespace lirva::app::components::play_buttons {

namespace kit = ui::theme::kit;

ForwardButton::ForwardButton(ui::UiContext ui, std::function<void()> onPressed,
                             std::optional<QLocale> locale, int iconSize,
                             std::optional<QString> tooltip, QWidget *parent)
    : QWidget(parent), rightToLeft_(isRightToLeftLanguage(locale)) {
    setObjectName(QStringLiteral("forward_button"));
    // Only an absent tooltip falls back to the standard text; an empty one is used as given.
    const QString text = tooltip.value_or(l10n::CustomLocalization().nextTrack());
    // The icon button gives tap feedback before its action.
    button_ = new BaseIconButton(ui, rightToLeft_ ? Glyph::skipPrevious : Glyph::skipNext, text,
                                 {.action = std::move(onPressed),
                                  .color = ui.theme.colors().onSurface,
                                  .key = QStringLiteral("forward_button_icon"),
                                  .showShadow = false,
                                  .size = iconSize},
                                 this);
    // Skip-back turned round: the next-song glyph points the way time runs,
    // not the way the language reads.
    button_->glyphView()->setMirrored(rightToLeft_);
    const QSize box = button_->sizeHint().expandedTo(button_->minimumSize());
    // The pad added here is taken off again in `resizeEvent`: a box of 48 and a pad of 8 make 56,
    // and the button gets 48 back, starting at 0, or at 8 when reading right to left.
    setFixedSize(box.width() + kit::forwardButton.trailingPad, box.height());
    // The colour was read once when the button was made, so a theme change has to set it again.
    connect(&ui.theme, &ui::theme::CustomTheme::themeChanged, this,
            [this, ui] { button_->setGlyphColor(ui.theme.colors().onSurface); });
}

// Without a locale the answer is false, so the gap is on the right.
bool ForwardButton::isRightToLeftLanguage(const std::optional<QLocale> &locale) {
    return locale &&
           (locale->language() == QLocale::Arabic || locale->language() == QLocale::Hebrew);
}

void ForwardButton::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const int w = width() - kit::forwardButton.trailingPad;
    // The language, not the layout, decides the side of the gap.
    button_->setGeometry(rightToLeft_ ? kit::forwardButton.trailingPad : 0, 0, w, height());
}

} // namespace lirva::app::components::play_buttons
