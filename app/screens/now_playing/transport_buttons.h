#pragma once

#include "app/ui/kit_accessible.h"
#include "app/ui/motion.h"
#include "app/ui/ui_context.h"

#include <QtCore/QLocale>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

namespace lirva::app::components {
class BaseIconButton;
}

namespace lirva::app::catalogue {
class SongAccess;
}

namespace lirva::app::playback {
class CurrentPlayBloc;
struct CurrentPlayViewModel;
} // namespace lirva::app::playback

namespace lirva::app::screens::now_playing {

// The bloc and view model a transport button acts on, from the state its
// parent was built from. Both may be absent.
struct TransportTarget {
    playback::CurrentPlayBloc *bloc = nullptr;
    const playback::CurrentPlayViewModel *viewModel = nullptr;
};

// The previous-song button. It always looks enabled; a press adds the
// previous event only when a view model is present. Its glyph points back
// the way the app's language reads.
class PreviousButton final : public QWidget {
    Q_OBJECT
public:
    PreviousButton(ui::UiContext ui, std::optional<QLocale> locale, int glyphSize,
                   std::optional<QString> tooltip = std::nullopt, QWidget *parent = nullptr);
    void render(TransportTarget target);
    [[nodiscard]] components::BaseIconButton *button() const { return button_; }
    [[nodiscard]] bool pointsRight() const { return pointsRight_; }

private:
    components::BaseIconButton *button_ = nullptr;
    TransportTarget target_;
    bool pointsRight_ = false;
};

// Shuffle or repeat: the primary colour while the mode is on, else the
// on-surface colour at 50 %; the hint colour and inert without a view model;
// shown but disabled while a station plays.
class PlayModeButton final : public QWidget {
    Q_OBJECT
public:
    enum class Mode {
        shuffle,
        repeat
    };
    PlayModeButton(ui::UiContext ui, Mode mode, QWidget *parent = nullptr);
    void render(TransportTarget target);
    [[nodiscard]] components::BaseIconButton *button() const { return button_; }
    [[nodiscard]] bool isOn() const { return on_; }
    [[nodiscard]] bool isActive() const;
    [[nodiscard]] QColor glyphColor() const { return colour_; }

private:
    void rebuild(bool repeatOne);
    ui::UiContext ui_;
    Mode mode_;
    components::BaseIconButton *button_ = nullptr;
    TransportTarget target_;
    bool on_ = false;
    bool repeatOne_ = false;
    QColor colour_;
};

// What a song rating asks for besides the rating itself; an empty hook does
// nothing.
struct RatingFeedback {
    // The hint that rating the artist too filters the music: the song's
    // artist and the song's new rating (1, -1 or 0).
    std::function<void(const QString &artistId, int rating)> ratingHint;
    // Counts a like (true) or a dislike toward the store-review prompt.
    std::function<void(bool like)> review;
};

// The like and dislike buttons of the now-playing page: a 36-pixel heart or
// thumb that breathes (its scale moves between 0.95 and 1.05, two seconds
// each way) while shown; the loading heart for a song whose rating is not
// known yet; nothing without a view model.
class RatingPulseButton final
    : public QWidget
    , public ui::KitAccessible {
    Q_OBJECT
public:
    enum class Kind {
        like,
        dislike
    };
    static constexpr qreal kPulseLow = 0.95;
    static constexpr qreal kPulseHigh = 1.05;
    static constexpr int kPulseMs = 2000;

    RatingPulseButton(ui::UiContext ui, Kind kind, catalogue::SongAccess *songs,
                      QWidget *parent = nullptr);
    void render(TransportTarget target);
    // The press and the double tap (the double tap of like also rates the
    // artist through `rateArtist`, then refreshes the artist).
    void press();
    void doubleTap();
    void setRateArtist(std::function<void(int rating)> rateArtist) {
        rateArtist_ = std::move(rateArtist);
    }
    void setFeedback(RatingFeedback feedback) { feedback_ = std::move(feedback); }
    [[nodiscard]] qreal pulseScale() const { return pulse_.value(); }
    [[nodiscard]] bool isSelected() const { return selected_; }
    [[nodiscard]] bool isLoadingHeart() const { return loading_; }

    [[nodiscard]] QSize sizeHint() const override;

    // A screen reader meets a toggle button that says whether the song is
    // liked (or disliked) and presses it as a click does.
    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    void accessibleState(QAccessible::State &state) const override;
    bool accessiblePressable() const override { return isVisible() && !loading_; }
    void accessiblePress() override { press(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void pulseStep();
    ui::UiContext ui_;
    Kind kind_;
    catalogue::SongAccess *songs_;
    std::function<void(int rating)> rateArtist_;
    RatingFeedback feedback_;
    TransportTarget target_;
    ui::Motion pulse_;
    bool selected_ = false;
    bool loading_ = false;
};

} // namespace lirva::app::screens::now_playing
