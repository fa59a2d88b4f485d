/*
 * Shows a wand button while its source has visible playlists and takes no room otherwise. The
 * constructor starts a load if the list has no data yet, and the source's changed signal then
 * drives refresh().
 */
#include "app/components/play_buttons/random_icon_button.h"

#include <QtWidgets/QHBoxLayout>

namespace lirva::app::components::play_buttons {

RandomIconButton::RandomIconButton(ui::UiContext ui, RandomPlaylistSource *source, bool onDark,
                                   QWidget *parent)
    : QWidget(parent), source_(source) {
    setObjectName(QStringLiteral("random_icon_button"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // A fixed label: the action is not in the message catalogue.
    button_ = new BaseIconButton(ui, Glyph::wand, QStringLiteral("Random"),
                                 {.action =
                                      [this] {
                                          // The source may have gone or its list emptied since the
                                          // last refresh, so both are tested again at the press.
                                          if (source_ && source_->visibleCount() > 0) {
                                              source_->openRandom();
                                          }
                                      },
                                  .key = QStringLiteral("random_button"),
                                  .onDark = onDark,
                                  .popAfterAction = false},
                                 this);
    row->addWidget(button_);
    if (source_) {
        // Connected before load(), so that a change signalled during that call is not missed.
        connect(source_, &RandomPlaylistSource::changed, this, [this] { refresh(); });
        if (!source_->hasData()) {
            source_->load();
        }
    }
    refresh();
}

void RandomIconButton::refresh() {
    const bool shown = source_ && source_->visibleCount() > 0;
    button_->setVisible(shown);
    // With no source or a count of 0 the widget itself shrinks to 0 by 0, so the hidden button
    // leaves no blank area.
    setFixedSize(shown ? button_->size() : QSize(0, 0));
}

} // namespace lirva::app::components::play_buttons
