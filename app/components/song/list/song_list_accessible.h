#pragma once

class QListView;

namespace lirva::app::components::song {

// Screen readers meet a list of painted song rows as a list of rows, each
// named after its song and offering what the row offers: "Play" first (its
// default, as Return), then playing with now playing opened and the swipe
// actions. A plain item view would offer a selection toggle alone, which
// these rows do not use. Each song row delegate calls it for its view: the
// first installs it for the process, and a view that a screen reader met
// before its delegate came is made again as a song list.
void installSongListAccessibility(QListView *view);

} // namespace lirva::app::components::song
