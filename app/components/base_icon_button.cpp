/*
 * Builds an icon button on top of the interactive surface by claiming its tap, double-tap and
 * long-press slots and colouring a glyph child. A tap runs a fixed sequence: feedback, the
 * button's own action, a subclass's extra step, then closing the route if asked. Application
 * services come in through one shared set of hooks, each checked before it is called. Every change
 * of glyph colour, ground, availability or theme ends in applyTheme, which works the look out
 * afresh.
 */
#include "app/components/base_icon_button.h"

#include "app/components/lirva_icon.h"
#include "app/ui/icon_button_style.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"
#include "app/ui/theme/ui_kit_styles.h"

namespace lirva::app::components {

namespace kit = ui::theme::kit;

// One set for the whole program, made on first use. Buttons look a hook up when it is needed, so
// one wired after a button was built still takes effect.
IconButtonHooks &IconButtonHooks::shared() {
    static IconButtonHooks hooks;
    return hooks;
}

BaseIconButton::BaseIconButton(ui::UiContext ui, Glyph icon, const QString &semanticLabel,
                               IconButtonOptions options, QWidget *parent)
    : AppleInteractiveSurface(ui, parent), icon_(icon), options_(std::move(options)) {
    setAlwaysButton();
    // A button made for a dark picture starts light on it; a resource
    // header tells the buttons of its bar when its glass covers the picture.
    overDarkPicture_ = options_.onDark;
    if (!options_.key.isEmpty()) {
        setObjectName(options_.key);
    }
    glyph_ = new LirvaIcon(icon_, options_.size, {}, this);
    setChild(glyph_);
    setFixedSize(kit::iconButton.box, kit::iconButton.box);
    setCornerRadius(kit::iconButton.radius);
    setSemanticLabel(semanticLabel);
    if (options_.showTooltip) {
        setTooltipText(semanticLabel);
    }
    // This takes the surface's only tap slot. A subclass adds its step through setExtraTapAction,
    // since calling setOnTap again would drop the whole sequence.
    setOnTap([this] { runTapSequence(); });
    setOnLongPress([] {
        if (IconButtonHooks::shared().copyDiagnostics) {
            IconButtonHooks::shared().copyDiagnostics();
        }
    });
    applyTheme();
    connect(&ui.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { applyTheme(); });
}

void BaseIconButton::setGlyphColor(const QColor &color) {
    options_.color = color;
    applyTheme();
}

void BaseIconButton::clearGlyphColor() {
    options_.color.reset();
    applyTheme();
}

void BaseIconButton::setOverDarkPicture(bool over) {
    if (over == overDarkPicture_) {
        return;
    }
    overDarkPicture_ = over;
    applyTheme();
}

// Installs the surface's double-tap handler even for an empty action; from then on a quick second
// click gives feedback instead of a second tap.
void BaseIconButton::setDoubleTapAction(Handler action) {
    doubleTap_ = std::move(action);
    setOnDoubleTap([this] {
        if (IconButtonHooks::shared().tapFeedback) {
            IconButtonHooks::shared().tapFeedback();
        }
        if (doubleTap_) {
            doubleTap_();
        }
    });
}

// `reason` must not be empty, because isUnavailable is derived from it. It is stored first so that
// applyTheme already picks the disabled colour.
void BaseIconButton::setUnavailable(const QString &reason) {
    unavailableReason_ = reason;
    setEnabled(false);
    setToolTip(reason);
    setAccessibleDescription(reason);
    setCursor(Qt::ArrowCursor);
    applyTheme();
}

void BaseIconButton::applyTheme() {
    const auto &theme = ui().theme;
    setHoverFill(ui::LirvaIconButtonStyle::hover(theme.colors()));
    const QColor ink = overDarkPicture_ ? ui::theme::UiKitColors::of(theme.brightness()).white
                                        : theme.colors().onSurface;
    // Order of precedence: the disabled colour, then a colour set by the caller, then the faded
    // ink.
    glyph_->setColor(isUnavailable() ? theme.theme().disabled
                                     : options_.color.value_or(
                                           ui::theme::faded(ink, kit::iconButton.glyphOpacity)));
    if (options_.showShadow) {
        const auto &colors = ui::theme::UiKitColors::of(theme.brightness());
        const bool light = theme.theme().isDark() || options_.onDark || overDarkPicture_;
        const QColor shadow =
            light ? ui::theme::faded(colors.white, kit::iconButton.shadowDarkOpacity)
                  : ui::theme::faded(colors.black, kit::iconButton.shadowLightOpacity);
        const double d = kit::iconButton.shadowOffset;
        const double blur = kit::iconButton.shadowBlur;
        const double spread = kit::iconButton.shadowSpread;
        // One shadow towards each corner forms an even halo: an offset of 1 puts them at (-1, -1),
        // (1, -1), (1, 1) and (-1, 1).
        glyph_->setShadows({{shadow, {-d, -d}, blur, spread},
                            {shadow, {d, -d}, blur, spread},
                            {shadow, {d, d}, blur, spread},
                            {shadow, {-d, d}, blur, spread}});
    } else {
        glyph_->setShadows({});
    }
}

void BaseIconButton::runTapSequence() {
    // A disabled widget gets no mouse or key input, but accessiblePress calls tap directly and is
    // stopped here.
    if (isUnavailable()) {
        return;
    }
    if (IconButtonHooks::shared().tapFeedback) {
        IconButtonHooks::shared().tapFeedback();
    }
    // The actions may close the view that holds this button.
    const QPointer<BaseIconButton> self(this);
    if (options_.action) {
        // The copy keeps the running function alive if the action deletes the button, and its
        // options with it.
        const Handler action = options_.action;
        action();
    }
    // Each later step needs the button's members, so the sequence ends as soon as the button is
    // gone.
    if (self && extraTap_) {
        const Handler extra = extraTap_;
        extra();
    }
    if (self && options_.popAfterAction && IconButtonHooks::shared().closeRoute) {
        IconButtonHooks::shared().closeRoute();
    }
}

// The parent owns the returned button; with a null parent that falls to the caller.
BaseIconButton *plainIconButton(ui::UiContext ui, Glyph glyph, const QString &label,
                                const QString &key, AppleInteractiveSurface::Handler action,
                                int size, QWidget *parent, std::optional<QColor> color) {
    IconButtonOptions options;
    options.action = std::move(action);
    options.key = key;
    options.size = size;
    options.showShadow = false;
    options.color = color;
    return new BaseIconButton(ui, glyph, label, options, parent);
}

} // namespace lirva::app::components
