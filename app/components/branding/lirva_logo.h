#pragma once

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

class QVariantAnimation;

namespace lirva::app::ui {
class MotionSettings;
}

namespace lirva::app::components::branding {

// The static word-mark at a height, keeping its aspect ratio, placed by the
// alignment. Announced as an image labelled "Lirva".
class LirvaFullLogo : public QWidget {
    Q_OBJECT

public:
    explicit LirvaFullLogo(qreal height, Qt::Alignment alignment = Qt::AlignCenter,
                           QWidget *parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_height;
    Qt::Alignment m_alignment;
};

// The word-mark with its whiskers swinging, one back-and-forth per 1400 ms,
// while the animate flag is on and motion is not reduced; at rest it is the
// plain word-mark.
class AnimatedLirvaLogo : public QWidget {
    Q_OBJECT

public:
    AnimatedLirvaLogo(qreal width, bool animate, QWidget *parent = nullptr,
                      ui::MotionSettings *motion = nullptr);

    void setAnimate(bool animate);
    // The controller value t; tests set it to draw a given frame.
    [[nodiscard]] qreal value() const;
    void setValue(qreal t);
    [[nodiscard]] bool isRunning() const;
    [[nodiscard]] QSize sizeHint() const override;

    // Paints the three layers at t into `box` (used by the loader too).
    static void paintLayers(QPainter &painter, const QRectF &box, qreal t);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyMotion();

    qreal m_width;
    bool m_animate;
    ui::MotionSettings *m_motion;
    QVariantAnimation *m_controller;
};

// The start-up animation over 1400 ms: the old square mark squeezes and
// fades, the word-mark opens from its centre and grows to full size, then
// its whiskers swing. With the animate flag off or motion reduced it shows
// the end picture at once; once finished it never plays again.
class LirvaLogoLoader : public QWidget {
    Q_OBJECT

public:
    LirvaLogoLoader(qreal width, bool animate, QWidget *parent = nullptr,
                    ui::MotionSettings *motion = nullptr);
    // Lets go of the old mark's picture, which nothing but a loader draws
    // at its size.
    ~LirvaLogoLoader() override;

    void setAnimate(bool animate);
    [[nodiscard]] qreal value() const;
    void setValue(qreal t);
    [[nodiscard]] bool isRunning() const;
    [[nodiscard]] AnimatedLirvaLogo *newLogo() const { return m_newLogo; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyMotion();
    void updateFrame();

    qreal m_width;
    bool m_animate;
    ui::MotionSettings *m_motion;
    QVariantAnimation *m_controller;
    AnimatedLirvaLogo *m_newLogo;
    // The old mark as decoded for this loader, and its edge in pixels (0
    // before it is asked for).
    QImage m_oldMark;
    int m_oldMarkEdge = 0;
};

} // namespace lirva::app::components::branding
