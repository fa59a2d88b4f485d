/*
 * Shows one button for the current song: a plus that adds it to the library, or a check mark when
 * it is already there. The state is worked out in `refresh()` from the song, the library's ids and
 * the pending flag, and `applyTheme()` then draws it. A press hides the button until the store's
 * `library` signal brings that song's id or another song is rendered.
 */
#include "app/screens/now_playing/library_song.h"

#include "app/catalogue/native_song.h"
#include "app/catalogue/song_store.h"
#include "app/components/base_icon_button.h"
#include "app/components/lirva_icon.h"
#include "app/l10n/custom_localization.h"
#include "app/ui/layout_items.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>

namespace lirva::app::screens::now_playing {

namespace {

constexpr int kLibraryGlyph = 24;
constexpr qreal kAddOpacity = 0.5;

} // namespace

LibrarySong::LibrarySong(ui::UiContext ui, LibrarySongDeps deps, QWidget *parent)
    : QWidget(parent), ui_(ui), deps_(std::move(deps)) {
    setObjectName(QStringLiteral("library_song"));
    auto *row = ui::marginlessRow(this);
    const l10n::CustomLocalization texts;
    components::IconButtonOptions options;
    options.key = QStringLiteral("library_song_add");
    options.showShadow = false;
    options.size = kLibraryGlyph;
    options.action = [this]() { add(); };
    button_ = new components::BaseIconButton(ui_, components::Glyph::add, texts.addToLibrary(),
                                             options, this);
    row->addWidget(button_);
    if (deps_.store != nullptr) {
        // The id arrives once the library recorded it: the check mark shows.
        connect(deps_.store, &catalogue::SongStore::library, this,
                [this](const std::optional<QString> &id) {
                    // Ids of other songs pass through here too, so only a match ends the wait. The
                    // flag has to drop before `refresh()`, which keeps the button hidden while it
                    // is set.
                    if (id && song_ && song_->id && *song_->id == *id) {
                        pending_ = false;
                        refresh();
                    }
                });
    }
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this]() { applyTheme(); });
    refresh();
}

void LibrarySong::render(apple::SongPtr song) {
    // Compared before the move below replaces `song_`. Two null songs count as different, which
    // merely clears the flag.
    const bool sameSong = song && song_ && song->id == song_->id;
    song_ = std::move(song);
    if (!sameSong) {
        // The pending add was for the song before.
        pending_ = false;
    }
    refresh();
}

void LibrarySong::add() {
    // The button keeps this one action for both looks, so a call in any look but the plus stops
    // here.
    if (look_ != Look::add || !song_) {
        return;
    }
    // Set before the call out: if the store signalled from inside `deps_.add`, setting it
    // afterwards would hide the button again.
    pending_ = true;
    refresh();
    if (song_->id && deps_.add) {
        deps_.add(*song_->id);
    }
}

void LibrarySong::refresh() {
    Look look = Look::hidden;
    if (song_ && !pending_ && deps_.library) {
        const auto &library = deps_.library();
        // An absent or empty set of ids hides the button instead of offering the plus.
        if (library && !library->isEmpty()) {
            // With ids {a, b}, song b gets the check mark and song c the plus; a song without an
            // id also gets the plus.
            look = song_->id && library->contains(*song_->id) ? Look::added : Look::add;
        }
    }
    const bool changed = look != look_;
    look_ = look;
    setVisible(look_ != Look::hidden);
    // A theme change leaves the look as it was, so its handler calls `applyTheme()` directly.
    if (changed) {
        applyTheme();
    }
}

void LibrarySong::applyTheme() {
    const auto &colors = ui_.theme.colors();
    const l10n::CustomLocalization texts;
    const bool added = look_ == Look::added;
    // The check mark only tells; it takes no tap. The plus that was just
    // pressed lets go of its hover first: a disabled button hears no leave.
    if (added && button_->isEnabled()) {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(button_, &leave);
    }
    button_->setEnabled(!added);
    button_->setCursor(added ? Qt::ArrowCursor : Qt::PointingHandCursor);
    // The object name follows the look, so a lookup by name finds the button only in the matching
    // state.
    button_->setObjectName(added ? QStringLiteral("library_song_added")
                                 : QStringLiteral("library_song_add"));
    button_->glyphView()->setGlyph(added ? components::Glyph::check : components::Glyph::add);
    button_->setToolTip(added ? texts.library_title() : texts.addToLibrary());
    button_->setAccessibleName(added ? texts.library_title() : texts.addToLibrary());
    button_->setGlyphColor(added ? colors.primary
                                 : ui::theme::faded(colors.onSurface, kAddOpacity));
}

} // namespace lirva::app::screens::now_playing
