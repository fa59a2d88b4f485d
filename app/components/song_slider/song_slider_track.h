#pragma once

#include "app/ui/kit_accessible.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <optional>

namespace lirva::app::components::song_slider {

// How a slider looks, fixed by its parent.
struct SongSliderLook {
    // The thin look of the mini player.
    bool compact = false;
    // Time labels under the track.
    bool showTimes = true;
    // What one keyboard or assistive step moves, in the values' unit.
    double step = 5;
};

// What the track shows: a position on 0 .. duration and the two labels.
struct SongSliderValues {
    double position = 0;
    double duration = 0;
    QString start;
    QString end;
    // What assistive technology reads as the value; empty reads the labels.
    QString spoken{};
};

// A song's position: the track with its thumb and, under it, the elapsed
// time at the start and the total or remaining time at the end. Without
// values it shows the disabled loading look ("0:00" on both sides). A drag
// reports each value, clamped into the song, and draws it at once; the next
// values that arrive after a drag step still show that step once, so the
// bar never jumps back under the finger.
//
// The keyboard and assistive technology move it too: the arrow keys (the
// way the track runs) and the increase and decrease actions step it (five
// seconds unless the look says otherwise), Home goes to the start. Each
// step is a whole drag of its own; a run of them still seeks once, as the
// bloc debounces the seeks.
class SongSliderTrack final
    : public QWidget
    , public ui::KitAccessible {
    Q_OBJECT
public:
    SongSliderTrack(ui::UiContext ui, SongSliderLook look, QWidget *parent = nullptr);

    void setValues(std::optional<SongSliderValues> values);
    // The value drawn now (the drag value right after a drag step).
    [[nodiscard]] double drawnPosition() const { return drawn_; }
    [[nodiscard]] bool isLoadingLook() const { return !values_; }
    [[nodiscard]] QString startText() const;
    [[nodiscard]] QString endText() const;
    // Track height and thumb radius for this look and window width.
    [[nodiscard]] int trackHeight() const;
    [[nodiscard]] int thumbRadius() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

    // A slider that reads its elapsed and total time.
    QAccessible::Role accessibleRole() const override { return QAccessible::Slider; }
    QString accessibleValue() const override;
    bool accessibleAdjustable() const override { return values_.has_value(); }
    void accessibleIncrease() override { step(look_.step); }
    void accessibleDecrease() override { step(-look_.step); }

signals:
    void dragStarted();
    void dragged(double seconds);
    void dragFinished();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // One keyboard or assistive step, from the drawn position.
    void step(double seconds);
    void stepTo(double seconds);
    [[nodiscard]] QRectF trackRect() const;
    [[nodiscard]] bool narrowWindow() const;
    [[nodiscard]] int labelHeight() const;
    void dragTo(double x);

    ui::UiContext ui_;
    SongSliderLook look_;
    std::optional<SongSliderValues> values_;
    // The scale of the values drawn last (100 before any).
    double scale_ = 100;
    double drawn_ = 0;
    double dragValue_ = 0;
    bool dragStep_ = false;
    bool pressed_ = false;
};

} // namespace lirva::app::components::song_slider
