#pragma once

#include <QtWidgets/QWidget>

class QPainter;

namespace lirva::app::ui::theme {
class CustomTheme;
struct AppTheme;
} // namespace lirva::app::ui::theme

namespace lirva::app::ui {

class AnimationClock;
class AnimationTicket;

// One sweep of the skeleton shimmer.
inline constexpr qint64 kShimmerPeriodMs = 2600;

// Where the shimmer's highlight stands at `nowMs`: 0 (before the start edge)
// to 1 (past the end edge), on an ease-in-out-sine curve.
[[nodiscard]] qreal shimmerProgress(qint64 nowMs);

// Paints a skeleton box: the rounded fill and the shimmer over it, at the
// clock time `nowMs`. Shared by every piece that shows a skeleton.
void paintSkeleton(QPainter &painter, const QRectF &box, const theme::AppTheme &theme,
                   qint64 nowMs);

// A shimmering rounded box: a fixed size, or a line of a fraction of the
// width it gets (`line`), drawn from the start edge.
class SkeletonBase : public QWidget {
    Q_OBJECT

public:
    SkeletonBase(const theme::CustomTheme &theme, qreal width, qreal height,
                 QWidget *parent = nullptr, AnimationClock *clock = nullptr);
    // A line of `height` as wide as `widthFactor` times the width it is given.
    [[nodiscard]] static SkeletonBase *line(const theme::CustomTheme &theme, qreal height,
                                            qreal widthFactor, QWidget *parent = nullptr,
                                            AnimationClock *clock = nullptr);
    // 200 wide and 30 high: a stand-in for a piece of content not yet known.
    [[nodiscard]] static SkeletonBase *templateSkeleton(const theme::CustomTheme &theme,
                                                        QWidget *parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override;
    // The box drawn inside the widget's rectangle.
    [[nodiscard]] QRectF boxRect() const;
    [[nodiscard]] qreal widthFactor() const { return m_factor; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    const theme::CustomTheme &m_theme;
    qreal m_width;
    qreal m_height;
    qreal m_factor = 0; // 0: fixed width
    AnimationTicket *m_ticket;
};

} // namespace lirva::app::ui
