/*
 * Joins a slider track to the playback bloc in both directions: drags go out as events, and states
 * come back through render, which turns them into track values.
 */
#include "app/screens/now_playing/song_slider_view.h"

#include "app/l10n/custom_localization.h"
#include "app/playback/song_slider_bloc.h"

#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::now_playing {

SongSliderView::SongSliderView(ui::UiContext ui, playback::SongSliderBloc *bloc, Flags flags,
                               QWidget *parent)
    : QWidget(parent), bloc_(bloc), flags_(flags) {
    setObjectName(QStringLiteral("song_slider_view"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    track_ = new components::song_slider::SongSliderTrack(
        ui, {.compact = flags.compact, .showTimes = flags.showTimes}, this);
    column->addWidget(track_);
    // A screen reader says what the slider moves, then its clock.
    track_->setAccessibleName(l10n::CustomLocalization().currentTitle());
    // Without a bloc the track gets no values and its drags go nowhere.
    if (bloc_ == nullptr) {
        return;
    }
    connect(track_, &components::song_slider::SongSliderTrack::dragged, this,
            [this](double seconds) {
                bloc_->add(std::make_shared<playback::DragDropSongSliderEvent>(seconds));
            });
    bloc_->listen(this, [this](const playback::SongSliderState &state) { render(state); });
    // Shows the current state at once rather than at the next change.
    render(bloc_->state());
}

void SongSliderView::render(const playback::SongSliderState &state) {
    const auto &model = state.data();
    // No model clears the values instead of leaving those of the last state.
    if (!model) {
        track_->setValues(std::nullopt);
        return;
    }
    components::song_slider::SongSliderValues values;
    // A missing position counts as 0, while the duration is passed on as it is.
    values.position = model->position.value_or(0);
    values.duration = model->duration;
    values.start = model->startTrackDuration();
    values.end = flags_.showRemaining ? model->endTrackDuration() : model->trackDuration();
    track_->setValues(values);
}

} // namespace lirva::app::screens::now_playing
