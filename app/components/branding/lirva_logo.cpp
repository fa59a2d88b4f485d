/*
 * Draws the word-mark in three forms: still, with swinging whiskers, and as a loader that passes
 * from an old square mark to the new logo. All three render through one shared SVG renderer. In
 * the moving forms an animation supplies a value from 0 to 1, LogoTimeline turns it into angles,
 * scales and opacities, and painting reads the current value, so a frame depends on that value and
 * not on earlier frames. When motion is off, the whisker logo rests on its first frame and the
 * loader on its last.
 */
#include "app/components/branding/lirva_logo.h"

#include "app/components/branding/logo_timeline.h"
#include "app/ui/motion_settings.h"
#include "app/ui/ui_assets.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>
#include <QtWidgets/QStyle>

#include <cmath>

namespace lirva::app::components::branding {

using ui::UiAssets;

namespace {

// The old mark's decoded edge: at least twice its size, so that the squeeze
// of its animation stays sharp.
int oldMarkPixels(qreal width, qreal devicePixelRatio) {
    // A mark 190 wide decodes to 380 pixels at a ratio of 1 or 2, and to 570 at a ratio of 3.
    return qCeil(LogoTimeline::loaderMarkSize(width) * qMax<qreal>(devicePixelRatio, 2));
}

// The assets must be loaded before the renderer is first built, as it reads its file at that
// moment. It is built once and then reused for every paint.
QSvgRenderer &lirvaLogoRenderer() {
    UiAssets::ensureLoaded();
    static QSvgRenderer renderer(QString::fromLatin1(UiAssets::kFullLogo));
    return renderer;
}

// One layer: the part of the word-mark inside `clip` (fractions of the box),
// turned by `angle` about the alignment `pivot` (−1 to 1 on each axis).
void lirvaLogoPaintLayer(QPainter &painter, const QRectF &box, const QRectF &clip, QPointF pivot,
                         qreal angle) {
    painter.save();
    if (angle != 0) {
        // Maps the pivot from −1..1 to the box: in a box 100 wide starting at 0, −0.7 lands at 15
        // and 0.82 at 91.
        const QPointF centre(box.left() + (pivot.x() + 1) / 2 * box.width(),
                             box.top() + (pivot.y() + 1) / 2 * box.height());
        // Moving the origin to the pivot, turning, and moving back makes the layer rotate about
        // that point. The angle comes in radians, while QPainter takes degrees.
        painter.translate(centre);
        painter.rotate(angle * 180 / M_PI);
        painter.translate(-centre);
    }
    // The clip is set after the rotation, so it turns with its layer. Intersecting keeps a clip
    // the caller has already set, such as the loader's reveal.
    painter.setClipRect(QRectF(box.left() + clip.left() * box.width(),
                               box.top() + clip.top() * box.height(), clip.width() * box.width(),
                               clip.height() * box.height()),
                        Qt::IntersectClip);
    // The whole word-mark is rendered for each layer; the clip alone decides which part appears.
    lirvaLogoRenderer().render(&painter, box);
    painter.restore();
}

// The easing stays linear, so the value equals the elapsed share of the duration; setValue relies
// on that to turn a value into a time. The owner deletes the animation.
QVariantAnimation *lirvaLogoController(QObject *owner) {
    auto *controller = new QVariantAnimation(owner);
    controller->setStartValue(0.0);
    controller->setEndValue(1.0);
    controller->setDuration(static_cast<int>(kLogoDurationMs));
    return controller;
}

} // namespace

LirvaFullLogo::LirvaFullLogo(qreal height, Qt::Alignment alignment, QWidget *parent)
    : QWidget(parent), m_height(height), m_alignment(alignment) {
    setObjectName(QStringLiteral("lirva_full_logo"));
    setAccessibleName(QStringLiteral("Lirva"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setMinimumHeight(qCeil(height));
}

QSize LirvaFullLogo::sizeHint() const {
    return {qCeil(m_height * kLogoAspectRatio), qCeil(m_height)};
}

void LirvaFullLogo::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF size(m_height * kLogoAspectRatio, m_height);
    // Swaps left and right in a right-to-left layout. An alignment without a horizontal flag
    // counts as left here, whereas one without a vertical flag is centred below.
    const Qt::Alignment visual = QStyle::visualAlignment(layoutDirection(), m_alignment);
    qreal x = (width() - size.width()) / 2;
    if (visual & Qt::AlignLeft) {
        x = 0;
    } else if (visual & Qt::AlignRight) {
        // For a logo 200 wide in a widget of 300, x is 0 at the left, 50 when centred and 100 at
        // the right.
        x = width() - size.width();
    }
    qreal y = (height() - size.height()) / 2;
    if (m_alignment & Qt::AlignTop) {
        y = 0;
    } else if (m_alignment & Qt::AlignBottom) {
        y = height() - size.height();
    }
    lirvaLogoRenderer().render(&painter, QRectF(QPointF(x, y), size));
}

AnimatedLirvaLogo::AnimatedLirvaLogo(qreal width, bool animate, QWidget *parent,
                                     ui::MotionSettings *motion)
    : QWidget(parent)
    , m_width(width)
    , m_animate(animate)
    , m_motion(motion != nullptr ? motion : &ui::MotionSettings::shared())
    , m_controller(lirvaLogoController(this)) {
    setObjectName(QStringLiteral("animated_lirva_logo"));
    setAccessibleName(QStringLiteral("Lirva"));
    setFixedSize(sizeHint());
    // Loops without end; only applyMotion stops it.
    m_controller->setLoopCount(-1);
    connect(m_controller, &QVariantAnimation::valueChanged, this, [this]() { update(); });
    connect(m_motion, &ui::MotionSettings::changed, this, [this]() { applyMotion(); });
    applyMotion();
}

QSize AnimatedLirvaLogo::sizeHint() const {
    return {qCeil(m_width), qCeil(m_width / kLogoAspectRatio)};
}

void AnimatedLirvaLogo::setAnimate(bool animate) {
    if (animate == m_animate) {
        return;
    }
    m_animate = animate;
    applyMotion();
}

void AnimatedLirvaLogo::applyMotion() {
    if (!m_animate || m_motion->reduceMotion()) {
        m_controller->stop();
        // Stopping leaves the value where it was, so the time is set back to show the first frame
        // instead of a half-turned whisker.
        m_controller->setCurrentTime(0);
        update();
        return;
    }
    // A running animation is left alone, so a repeated call does not make the whiskers jump back
    // to the start.
    if (m_controller->state() != QAbstractAnimation::Running) {
        m_controller->start();
    }
}

qreal AnimatedLirvaLogo::value() const {
    return m_controller->currentValue().toReal();
}

void AnimatedLirvaLogo::setValue(qreal t) {
    // Values outside 0 to 1 are clamped. As the animation loops endlessly, 1 wraps to the start of
    // the next round.
    m_controller->setCurrentTime(qRound(qBound<qreal>(0, t, 1) * kLogoDurationMs));
    update();
}

bool AnimatedLirvaLogo::isRunning() const {
    return m_controller->state() == QAbstractAnimation::Running;
}

// Uses no widget state, so the loader can paint the same layers into its own box. The body comes
// last and lies over the whiskers.
void AnimatedLirvaLogo::paintLayers(QPainter &painter, const QRectF &box, qreal t) {
    lirvaLogoPaintLayer(painter, box, LogoTimeline::leftWhiskersClip(), QPointF(-0.7, 0),
                        LogoTimeline::leftWhiskerAngle(t));
    lirvaLogoPaintLayer(painter, box, LogoTimeline::rightWhiskersClip(), QPointF(0.82, 0),
                        LogoTimeline::rightWhiskerAngle(t));
    lirvaLogoPaintLayer(painter, box, LogoTimeline::bodyClip(), QPointF(0, 0), 0);
}

void AnimatedLirvaLogo::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintLayers(painter, QRectF(rect()), value());
}

// Sets up two clocks: its own animation for the passage between the marks, and that of a hidden
// child logo for the whiskers.
LirvaLogoLoader::LirvaLogoLoader(qreal width, bool animate, QWidget *parent,
                                 ui::MotionSettings *motion)
    : QWidget(parent)
    , m_width(width)
    , m_animate(animate)
    , m_motion(motion != nullptr ? motion : &ui::MotionSettings::shared())
    , m_controller(lirvaLogoController(this))
    , m_newLogo(new AnimatedLirvaLogo(width, false, this, m_motion)) {
    setObjectName(QStringLiteral("lirva_logo_loader"));
    setAccessibleName(QStringLiteral("Lirva"));
    // The new logo is drawn by the loader (scaled, revealed, faded); the
    // child only keeps its whisker controller.
    m_newLogo->setObjectName(QStringLiteral("lirva_loader_new_logo"));
    m_newLogo->hide();
    setFixedSize(sizeHint());
    connect(m_controller, &QVariantAnimation::valueChanged, this, [this]() { updateFrame(); });
    // The hidden child does not paint, so its animation must repaint the loader. The lookup relies
    // on the animation being a QObject child of the logo.
    connect(m_newLogo->findChild<QVariantAnimation *>(), &QVariantAnimation::valueChanged, this,
            [this]() { update(); });
    connect(m_motion, &ui::MotionSettings::changed, this, [this]() { applyMotion(); });
    applyMotion();
    // The old mark is the splash's one picture to decode (about 9 ms at its
    // 380 pixels): started now, it is decoded while the splash's backdrop,
    // glow and layout are made and painted, before this paints.
    if (LogoTimeline::loaderFrame(value(), m_animate).oldMarkOpacity > 0) {
        m_oldMarkEdge = oldMarkPixels(m_width, devicePixelRatioF());
        UiAssets::prefetchAt(QString::fromLatin1(UiAssets::kSplashMark),
                             QSize(m_oldMarkEdge, m_oldMarkEdge));
    }
}

LirvaLogoLoader::~LirvaLogoLoader() {
    // The splash's mark at its size is 0.6 MB that the pages after the
    // splash never draw.
    if (m_oldMarkEdge > 0) {
        UiAssets::forget(QString::fromLatin1(UiAssets::kSplashMark),
                         QSize(m_oldMarkEdge, m_oldMarkEdge));
    }
}

QSize LirvaLogoLoader::sizeHint() const {
    return {qCeil(m_width), qCeil(LogoTimeline::loaderHeight(m_width))};
}

void LirvaLogoLoader::setAnimate(bool animate) {
    if (animate == m_animate) {
        return;
    }
    m_animate = animate;
    applyMotion();
}

// Without motion the loader jumps to its end, so that the finished new logo shows.
void LirvaLogoLoader::applyMotion() {
    if (!m_animate || m_motion->reduceMotion()) {
        m_controller->stop();
        m_controller->setCurrentTime(static_cast<int>(kLogoDurationMs));
        updateFrame();
        return;
    }
    // Starts only from time 0, so the passage plays once. If reduced motion has moved the time to
    // the end, turning it off again does not replay it.
    if (m_controller->currentTime() == 0 && m_controller->state() != QAbstractAnimation::Running) {
        m_controller->start();
    }
    updateFrame();
}

qreal LirvaLogoLoader::value() const {
    return m_controller->currentValue().toReal();
}

void LirvaLogoLoader::setValue(qreal t) {
    m_controller->setCurrentTime(qRound(qBound<qreal>(0, t, 1) * kLogoDurationMs));
    updateFrame();
}

bool LirvaLogoLoader::isRunning() const {
    return m_controller->state() == QAbstractAnimation::Running;
}

// Passes the current frame on to the child, whose whiskers swing only in the phase that asks for
// it. The child's own ticks lead to a repaint and not back here, so the two do not call each other
// in circles.
void LirvaLogoLoader::updateFrame() {
    const LogoLoaderFrame frame = LogoTimeline::loaderFrame(value(), m_animate);
    m_newLogo->setAnimate(frame.whiskersSwing && !m_motion->reduceMotion());
    update();
}

void LirvaLogoLoader::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const LogoLoaderFrame frame = LogoTimeline::loaderFrame(value(), m_animate);
    const QPointF centre = QRectF(rect()).center();

    // Bottom: the new logo, revealed from the centre outward.
    if (frame.newLogoReveal > 0) {
        painter.save();
        // The reveal value drives both the opacity and the width of the visible strip.
        painter.setOpacity(frame.newLogoReveal);
        // With the origin at the centre, the scaling below grows the logo evenly to all sides.
        painter.translate(centre);
        painter.scale(frame.newLogoScale, frame.newLogoScale);
        const QSizeF logo(m_width, m_width / kLogoAspectRatio);
        const QRectF box(QPointF(-logo.width() / 2, -logo.height() / 2), logo);
        // At a reveal of 0.5 a logo 200 wide gives a half-width of 50, so the middle 100 show.
        const qreal half = 0.5 * frame.newLogoReveal * logo.width();
        painter.setClipRect(QRectF(-half, box.top(), 2 * half, box.height()));
        AnimatedLirvaLogo::paintLayers(painter, box, m_newLogo->value());
        painter.restore();
    }

    // Top: the old square mark, squeezed and faded.
    if (frame.oldMarkOpacity > 0) {
        const qreal mark = LogoTimeline::loaderMarkSize(m_width);
        const int pixels = oldMarkPixels(m_width, devicePixelRatioF());
        // Decodes on the first paint and again when the pixel ratio changes, for instance when the
        // window moves to another screen.
        if (m_oldMark.isNull() || m_oldMarkEdge != pixels) {
            // Lets go of the picture at its former size, as the destructor forgets only the latest
            // one.
            if (m_oldMarkEdge > 0 && m_oldMarkEdge != pixels) {
                UiAssets::forget(QString::fromLatin1(UiAssets::kSplashMark),
                                 QSize(m_oldMarkEdge, m_oldMarkEdge));
            }
            m_oldMark = UiAssets::decodeAt(QString::fromLatin1(UiAssets::kSplashMark),
                                           QSize(pixels, pixels));
            m_oldMarkEdge = pixels;
        }
        painter.save();
        painter.setOpacity(frame.oldMarkOpacity);
        painter.translate(centre);
        painter.scale(frame.oldMarkScaleX, frame.oldMarkScaleY);
        // Drawn at its logical size; the extra decoded pixels are what the scaling draws on.
        painter.drawImage(QRectF(-mark / 2, -mark / 2, mark, mark), m_oldMark);
        painter.restore();
    }
}

} // namespace lirva::app::components::branding
