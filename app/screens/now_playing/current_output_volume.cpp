/*
 * Links a volume row with the shared volume controller in both directions. The user's changes go
 * through callbacks to the controller, and its changed signal makes render() read it afresh and
 * hand the row a complete set of values. No volume is stored here, so what the row shows comes
 * from the controller's latest answer.
 */
#include "app/screens/now_playing/current_output_volume.h"

#include "app/components/song_slider/output_volume_control.h"
#include "app/screens/now_playing/now_playing_style.h"
#include "app/services/common/shared_playback_engine.h"

#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::now_playing {

CurrentOutputVolume::CurrentOutputVolume(ui::UiContext ui,
                                         services::common::SharedVolumeController &volume,
                                         OutputVolumeExtras extras, QWidget *parent)
    : QWidget(parent), volume_(&volume), extras_(std::move(extras)) {
    setObjectName(QStringLiteral("current_output_volume"));
    auto *column = new QVBoxLayout(this);
    // In line with the title and the slider above it.
    column->setContentsMargins(NowPlayingStyle::kTitleSideMargin, 0,
                               NowPlayingStyle::kTitleSideMargin, 0);
    components::song_slider::OutputVolumeControl::Actions actions;
    actions.volumeChanged = [this](double value) {
        // The guarded pointer turns null if the controller is destroyed before this widget; input
        // is then ignored.
        if (volume_) {
            volume_->setVolume(value);
        }
    };
    actions.mutedChanged = [this](bool muted) {
        if (volume_) {
            volume_->setMuted(muted);
        }
    };
    actions.refresh = extras_.refresh;
    actions.openUrl = extras_.openUrl;
    control_ = new components::song_slider::OutputVolumeControl(ui, std::move(actions), this);
    column->addWidget(control_);
    connect(&volume, &services::common::SharedVolumeController::changed, this,
            [this]() { render(); });
    // The signal reports later changes, so the present values need this direct call.
    render();
}

void CurrentOutputVolume::render() {
    const auto output = volume_ ? volume_->output() : std::nullopt;
    // No controller, no output, a missing id and an empty id all hide the row, and its old values
    // are left untouched.
    if (!output || !output->outputId || output->outputId->isEmpty()) {
        setVisible(false);
        return;
    }
    components::song_slider::OutputVolumeValues values;
    values.outputId = *output->outputId;
    values.outputName = output->outputName;
    values.volume = output->volume;
    values.muted = output->muted.value_or(false);
    values.canSetVolume = output->canSetVolume;
    values.canMute = output->canMute;
    values.desiredVolume = volume_->desiredVolume();
    values.canControl = volume_->canControl();
    // Calling an empty std::function throws, so an absent callback is tested first and counts as
    // false.
    values.syncing = extras_.syncing && extras_.syncing();
    values.hasError = extras_.hasError && extras_.hasError();
    control_->setValues(values);
    // Shown after the values are set, so a returning row does not appear with the previous
    // output's data.
    setVisible(true);
}

} // namespace lirva::app::screens::now_playing
