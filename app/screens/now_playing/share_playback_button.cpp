/*
 * Provides the share-playback button for a placement, asking the factory first and falling back to
 * a button marked unavailable.
 */
#include "app/screens/now_playing/share_playback_button.h"

#include "app/components/base_icon_button.h"
#include "app/l10n/custom_localization.h"

namespace lirva::app::screens::now_playing {

namespace {

constexpr int kShareGlyph = 24;
constexpr int kDenseShareGlyph = 20;

} // namespace

components::BaseIconButton *makeSharePlaybackButton(ui::UiContext ui, bool dense,
                                                    const QString &key, QWidget *parent) {
    const l10n::CustomLocalization texts;
    components::IconButtonOptions options;
    options.key = key;
    options.showShadow = false;
    options.size = dense ? kDenseShareGlyph : kShareGlyph;
    auto *button = new components::BaseIconButton(ui, components::Glyph::group,
                                                  texts.sharePlaybackTooltip(), options, parent);
    button->setUnavailable(texts.sharePlaybackUnavailable());
    return button;
}

QWidget *placeSharePlaybackButton(ui::UiContext ui, const SharePlaybackFactory &factory,
                                  const SharePlaybackPlacement &placement, QWidget *parent) {
    // An empty std::function throws when called, so it is tested first; a factory that returns
    // null also ends at the fallback.
    if (factory) {
        if (QWidget *button = factory(placement, parent)) {
            return button;
        }
    }
    // The fallback takes only the glyph size and key from the placement; the session label and
    // pulse settings have no effect on it.
    return makeSharePlaybackButton(ui, placement.dense, placement.key, parent);
}

} // namespace lirva::app::screens::now_playing
