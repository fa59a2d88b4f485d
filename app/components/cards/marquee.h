#pragma once

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtWidgets/QWidget>

namespace lirva::app::ui {
class AnimationClock;
class AnimationTicket;
} // namespace lirva::app::ui

namespace lirva::app::components::cards {

// A one-line title that scrolls toward the left at 30 pixels a second when
// it does not fit, and stands still when it does. It always runs left to
// right, shrinks to the space it gets, and moves on the kit's one animation
// clock while shown (the virtual clock in tests). The mouse cursor is the
// view's beneath.
class MarqueeTestable final : public QWidget {
    Q_OBJECT

public:
    MarqueeTestable(const QString &text, const QFont &font, const QColor &color,
                    QWidget *parent = nullptr, ui::AnimationClock *clock = nullptr);

    [[nodiscard]] const QString &text() const { return m_text; }
    [[nodiscard]] bool isScrolling() const;
    // How far the text has moved left now, in logical pixels (0 at rest).
    [[nodiscard]] qreal offset() const;
    // The distance after which the text repeats: its width and the gap.
    [[nodiscard]] qreal cycleWidth() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refreshRunning();
    [[nodiscard]] qreal textWidth() const;

    QString m_text;
    QFont m_font;
    QColor m_color;
    ui::AnimationTicket *m_ticket;
    qint64 m_startMs = 0;
};

} // namespace lirva::app::components::cards
