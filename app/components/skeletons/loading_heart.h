#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <optional>

class QPainter;

namespace lirva::app::ui::theme {
class CustomTheme;
}
namespace lirva::app::ui {
class AnimationClock;
class AnimationTicket;
} // namespace lirva::app::ui

namespace lirva::app::components::skeletons {

// One beat cycle of the heart.
inline constexpr qint64 kHeartCycleMs = 2400;

// The heart's scale at `nowMs`: two quick beats (a strong and a softer one)
// and a rest in each cycle; 1 at rest.
[[nodiscard]] qreal heartScale(qint64 nowMs);

// Paints the heart of a `size` box centred in `rect` at `nowMs`: at rest it
// fills 80 % of the box and the beat never grows past it. Shared by the
// widget and the painted song rows.
void paintLoadingHeart(QPainter &painter, const QRect &rect, int size, const QColor &color,
                       qint64 nowMs);

// The pumping-heart spinner, centred in the space it gets.
class LoadingHeart : public QWidget {
    Q_OBJECT

public:
    // `color`: the accent when none.
    LoadingHeart(int size = 50, std::optional<QColor> color = std::nullopt,
                 QWidget *parent = nullptr, ui::AnimationClock *clock = nullptr);

    [[nodiscard]] QSize sizeHint() const override { return {m_size, m_size}; }
    [[nodiscard]] QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_size;
    QColor m_color;
    ui::AnimationTicket *m_ticket;
};

// A box filled with a backdrop (the theme's onSurface at 20 % by default)
// holding a 50-pixel heart.
class CustomLoader : public QWidget {
    Q_OBJECT

public:
    CustomLoader(const ui::theme::CustomTheme &theme,
                 std::optional<QColor> backgroundColor = std::nullopt, QWidget *parent = nullptr,
                 ui::AnimationClock *clock = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const ui::theme::CustomTheme &m_theme;
    std::optional<QColor> m_background;
};

} // namespace lirva::app::components::skeletons
