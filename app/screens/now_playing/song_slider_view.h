#pragma once

#include "app/components/song_slider/song_slider_track.h"
#include "app/playback/song_slider_bloc.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

namespace lirva::app::screens::now_playing {

// The position slider over the process's one slider bloc: every view shows
// the same state; a drag step goes to the bloc, which seeks once the drag
// rests. The right label reads the remaining time or the total.
class SongSliderView final : public QWidget {
    Q_OBJECT
public:
    struct Flags {
        bool compact = false;
        bool showTimes = true;
        bool showRemaining = true;
    };

    // `bloc` may be null (the slider then keeps its loading look).
    SongSliderView(ui::UiContext ui, playback::SongSliderBloc *bloc, Flags flags,
                   QWidget *parent = nullptr);

    [[nodiscard]] components::song_slider::SongSliderTrack *track() const { return track_; }

private:
    void render(const playback::SongSliderState &state);

    playback::SongSliderBloc *bloc_;
    Flags flags_;
    components::song_slider::SongSliderTrack *track_ = nullptr;
};

} // namespace lirva::app::screens::now_playing
