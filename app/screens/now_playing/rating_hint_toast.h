#pragma once

#include "app/ui/ui_context.h"

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

namespace lirva::app::screens::now_playing {

// The hint after a song rating that a double tap on the song's rating mark
// rates its artist too: "x2 (tap) + (heart) = (person) (artist's mark)",
// one centred row on a floating card over the bottom of the window. The
// heart is a thumbs-down and the mark crossed for a dislike.
class RatingHintToast final : public QWidget {
public:
    enum class Accent {
        like,
        dislike,
        neutral
    };

    RatingHintToast(ui::UiContext ui, int rating, Accent accent, QWidget *window);

    // Keeps its natural width, centred over the bottom edge of its window.
    void place();
    [[nodiscard]] QColor accent() const { return accent_; }
    // The row as a sentence of marks ("x2 tap + like = artist liked").
    [[nodiscard]] QString text() const { return text_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ui::UiContext ui_;
    QColor accent_;
    QString text_;
};

} // namespace lirva::app::screens::now_playing
