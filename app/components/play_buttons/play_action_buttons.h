#pragma once

#include "app/ui/ui_context.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

namespace lirva::app::components {
class ModernActionButton;
}

namespace lirva::app::components::play_buttons {

// What the pair does with the page's songs; the app starts them on the
// current play and opens now playing. An empty hook does nothing.
struct PlayActionHandlers {
    // The songs in their order, from the first.
    std::function<void()> play;
    // The songs shuffled, the playable ones first.
    std::function<void()> shuffle;
};

// "Shuffle" and "Play" side by side, equally wide, above a list page's
// songs. In a small window (at most 667 high) only their glyphs show.
// Shuffle needs songs; Play is refused only by a list known to be empty (a
// list not loaded yet still starts playback). A button that would do
// nothing is disabled, keeping its name.
class PlayActionButtons final : public QWidget {
    Q_OBJECT
public:
    PlayActionButtons(ui::UiContext ui, PlayActionHandlers handlers, QWidget *parent = nullptr);

    // The number of the page's songs; none while the list is not known.
    void setSongCount(std::optional<int> count);
    void pressPlay();
    void pressShuffle();

    [[nodiscard]] ModernActionButton *shuffleButton() const { return shuffle_; }
    [[nodiscard]] ModernActionButton *playButton() const { return play_; }
    [[nodiscard]] bool showsLabels() const { return labels_; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitLabels();

    ui::UiContext ui_;
    PlayActionHandlers handlers_;
    std::optional<int> count_;
    ModernActionButton *shuffle_ = nullptr;
    ModernActionButton *play_ = nullptr;
    bool labels_ = true;
    QPointer<QWidget> watched_;
};

} // namespace lirva::app::components::play_buttons
