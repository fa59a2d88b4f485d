/*
 * Paints the start-up screen and keeps the timer that sets how long it must stay. SplashPage
 * stacks a backdrop and a centred stage; the stage holds the glow and, from the first resize on,
 * the logo loader. A resize runs through resizeEvent to placeStage, which takes its sizes from
 * SplashGeometry::forWidth. The painted widgets keep a reference to the theme and read it at paint
 * time, so that theme must outlive the page. The timing belongs to no page: beginTransition and
 * completed share one static completion slot.
 */
#include "app/screens/splash/splash_page.h"

#include "app/components/branding/lirva_logo.h"
#include "app/screens/splash/splash_style.h"
#include "app/ui/box_shadow.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"
#include "utils/qt_scheduler.h"

#include <QtCore/QStringList>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmapCache>

#include <algorithm>
#include <cmath>
#include <utility>

namespace lirva::app::screens::splash {

namespace {

using ui::theme::faded;

// Built on first use and already finished, so code that waits without a beginTransition call goes
// on at once. It returns a reference because beginTransition puts a fresh, pending completion in
// its place.
utils::SharedCompletion<bool> &completionSlot() {
    static utils::SharedCompletion<bool> completion = [] {
        utils::SharedCompletion<bool> done;
        done.complete(true);
        return done;
    }();
    return completion;
}

// A function-local static, because the page stores only a reference to its theme and the fallback
// has to live longer than the page.
const ui::theme::CustomTheme &splashFallbackTheme() {
    static const ui::theme::CustomTheme theme;
    return theme;
}

// The surface with a pink glow from the upper left and a violet one from
// the lower right.
class SplashBackdrop final : public QWidget {
public:
    SplashBackdrop(const ui::theme::CustomTheme &theme, QWidget *parent)
        : QWidget(parent), theme_(theme) {
        setObjectName(QStringLiteral("splash_backdrop"));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const auto &t = theme_.theme();
        const auto &k = ui::theme::UiKitColors::of(t.brightness);
        const double strength = t.isDark() ? kSplash.backdropGlowDark : kSplash.backdropGlowLight;
        QPainter p(this);
        p.fillRect(rect(), t.colors.surface);
        // Measured on the longer side: in an 800 by 600 window the radius is 800 * 0.75 = 600
        // pixels.
        const double radius = std::max(width(), height()) * kSplash.backdropGlowRadius;
        const auto glow = [&p, radius, this](const QPointF &centre, const QColor &colour) {
            QRadialGradient gradient(centre, radius);
            gradient.setColorAt(0, colour);
            // The end stop is the same colour at zero opacity. Past the radius a gradient goes on
            // with its last stop, so the rest of the window keeps the plain surface.
            gradient.setColorAt(1, faded(colour, 0));
            p.fillRect(rect(), gradient);
        };
        glow(QPointF(0, 0), faded(k.brand, strength));
        glow(QPointF(width(), height()), faded(k.accentViolet, strength));
    }

private:
    const ui::theme::CustomTheme &theme_;
};

// A soft pink-to-violet pill; clicks pass through it.
class SplashGlow final : public QWidget {
public:
    SplashGlow(const ui::theme::CustomTheme &theme, QWidget *parent)
        : QWidget(parent), theme_(theme) {
        setObjectName(QStringLiteral("splash_logo_glow"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Its two blurred halves (0.36 MB at 1200 pixels wide) are drawn by
    // nothing after the splash: they leave the pixmap cache with it.
    ~SplashGlow() override {
        for (const QString &key : std::as_const(shadowKeys_)) {
            QPixmapCache::remove(key);
        }
    }
    SplashGlow(const SplashGlow &) = delete;
    SplashGlow &operator=(const SplashGlow &) = delete;

    // The pill's own size; the widget leaves room for its blur around it.
    void setPill(const QSizeF &pill) {
        pill_ = pill;
        update();
    }
    [[nodiscard]] QSizeF pill() const { return pill_; }
    // The blur follows the pill's height, so it changes with setPill; placeStage reads it for the
    // margin and paintEvent for the shadows.
    [[nodiscard]] double blur() const { return pill_.height(); }

protected:
    void paintEvent(QPaintEvent *) override {
        const auto &t = theme_.theme();
        const auto &k = ui::theme::UiKitColors::of(t.brightness);
        const double opacity = t.isDark() ? kSplash.glowOpacityDark : kSplash.glowOpacityLight;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(QPointF((width() - pill_.width()) / 2, (height() - pill_.height()) / 2),
                         pill_);
        const double radius = box.height() / 2;
        // Only the blur shows: pink towards the leading end, violet towards
        // the other, with no edge of its own.
        const QRectF half(box.topLeft(), QSizeF(box.width() / 2, box.height()));
        QString key;
        ui::paintBoxShadow(p, half, radius,
                           {.color = faded(k.brand, opacity), .offset = {}, .blur = blur()}, &key);
        keepShadowKey(key);
        ui::paintBoxShadow(p, half.translated(box.width() / 2, 0), radius,
                           {.color = faded(k.accentViolet, opacity), .offset = {}, .blur = blur()},
                           &key);
        keepShadowKey(key);
    }

private:
    // Repaints at an unchanged size and theme report the same key again, so it is kept once; an
    // empty key has nothing to remove later.
    void keepShadowKey(const QString &key) {
        if (!key.isEmpty() && !shadowKeys_.contains(key)) {
            shadowKeys_.append(key);
        }
    }

    const ui::theme::CustomTheme &theme_;
    QSizeF pill_;
    // The keys of the shadows this glow has drawn (one pair a size and theme).
    QStringList shadowKeys_;
};

} // namespace

// A 390 pixel window gives a logo of 304.2 and a glow 237.3 wide; a seventh of the logo is only
// 43.5, so the glow's height becomes 52. At 1200 pixels the logo stops at 560 and the glow is
// 436.8 by 80. A negative width counts as 0.
SplashGeometry SplashGeometry::forWidth(double width) {
    SplashGeometry geometry;
    geometry.logo = std::min(kSplash.logoWidthFactor * std::max(width, 0.0), kSplash.logoMaxWidth);
    geometry.glow =
        QSizeF(kSplash.glowWidthFactor * geometry.logo,
               std::max(geometry.logo / kSplash.glowHeightDivisor, kSplash.glowMinHeight));
    return geometry;
}

SplashPage::SplashPage(QWidget *parent) : SplashPage(splashFallbackTheme(), true, parent) {}

SplashPage::SplashPage(const ui::theme::CustomTheme &theme, bool animate, QWidget *parent)
    : QWidget(parent), m_theme(theme), m_animate(animate) {
    setObjectName(QStringLiteral("splashPage"));
    m_backdrop = new SplashBackdrop(m_theme, this);
    m_stage = new QWidget(this);
    m_stage->setObjectName(QStringLiteral("splash_logo_transition"));
    m_glow = new SplashGlow(m_theme, m_stage);
    // A repaint is enough here, as both widgets look up their colours in paintEvent.
    connect(&m_theme, &ui::theme::CustomTheme::themeChanged, this, [this] {
        m_backdrop->update();
        m_glow->update();
    });
}

void SplashPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    m_backdrop->setGeometry(rect());
    placeStage();
}

void SplashPage::placeStage() {
    const SplashGeometry geometry = SplashGeometry::forWidth(width());
    // Once the window is wider than about 718 pixels the logo stays at 560, so further widening
    // only moves it and does not build a new loader.
    if (geometry.logo != m_logoSize || m_logo == nullptr) {
        // The loader draws at the width it is made with; the animation
        // plays once, at the first size, and later sizes show its end.
        const bool first = m_logo == nullptr;
        delete m_logo;
        auto *logo =
            new components::branding::LirvaLogoLoader(geometry.logo, m_animate && first, m_stage);
        logo->setObjectName(QStringLiteral("splash_logo"));
        if (!first) {
            logo->setValue(1);
        }
        // A child added to a parent that is already visible stays hidden until it is shown, which
        // is the case for a logo replaced during a resize.
        logo->show();
        m_logo = logo;
        m_logoSize = geometry.logo;
    }
    auto *glow = static_cast<SplashGlow *>(m_glow);
    // The pill has to be set before the margin is worked out, since blur() is its height. A pill
    // of 436.8 by 80 gets a margin of 80 and so a box of 597 by 240.
    glow->setPill(geometry.glow);
    const QSize logoSize = m_logo->sizeHint();
    const int margin = qCeil(glow->blur());
    const QSize glowBox(qCeil(geometry.glow.width()) + 2 * margin,
                        qCeil(geometry.glow.height()) + 2 * margin);
    const QSize stage(std::max(logoSize.width(), glowBox.width()),
                      std::max(logoSize.height(), glowBox.height()));
    m_stage->setGeometry((width() - stage.width()) / 2, (height() - stage.height()) / 2,
                         stage.width(), stage.height());
    m_glow->setGeometry((stage.width() - glowBox.width()) / 2,
                        (stage.height() - glowBox.height()) / 2, glowBox.width(), glowBox.height());
    m_logo->setGeometry((stage.width() - logoSize.width()) / 2,
                        (stage.height() - logoSize.height()) / 2, logoSize.width(),
                        logoSize.height());
    m_glow->lower();
}

// The slot gets a new pending completion before the timer starts, so completed() must be called
// after this to wait for the new run. The callback holds its own handle and no page, so it does
// not depend on a page still being there.
void SplashPage::beginTransition(utils::Scheduler *scheduler) {
    utils::SharedCompletion<bool> next;
    completionSlot() = next;
    auto &clock = scheduler != nullptr
                      ? *scheduler
                      : static_cast<utils::Scheduler &>(utils::QtScheduler::instance());
    clock.schedule(kMinimumDurationMs, nullptr, [next]() mutable { next.complete(true); });
}

utils::SharedCompletion<bool> SplashPage::completed() {
    return completionSlot();
}

} // namespace lirva::app::screens::splash
