/*
 * Carries a picture of one hero's child across the window to another hero with the same tag.
 * Heroes enter a shared list when built and leave it when destroyed, which is where `find` looks
 * them up. `fly` then makes an overlay on the window, and its motion calls `step` to move and
 * scale it. The overlay owns its own end: the last step uncovers the destination and deletes the
 * flight, so the caller must not delete it as a matter of course.
 */
#include "app/components/images/artwork_hero.h"

#include "app/ui/motion.h"

#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

#include <vector>

namespace lirva::app::components::images {

namespace {

// The pointers are not owned. They stay valid because each hero erases itself in its destructor.
std::vector<ArtworkHero *> &artworkHeroes() {
    static std::vector<ArtworkHero *> heroes;
    return heroes;
}

QRect artworkHeroRect(const QWidget *widget, const QWidget *window) {
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

} // namespace

ArtworkHero::ArtworkHero(const QString &tag, QWidget *child, QWidget *parent)
    : QWidget(parent), m_tag(tag), m_child(child) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    // Hidden during a flight, the child still keeps its place.
    QSizePolicy policy = child->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    child->setSizePolicy(policy);
    artworkHeroes().push_back(this);
}

ArtworkHero::~ArtworkHero() {
    std::erase(artworkHeroes(), this);
}

ArtworkHero *ArtworkHero::find(const QString &tag, const ArtworkHero *except) {
    const auto &heroes = artworkHeroes();
    // New heroes are appended, so walking from the back finds the newest one first.
    for (auto it = heroes.rbegin(); it != heroes.rend(); ++it) {
        if ((*it)->m_tag == tag && *it != except) {
            return *it;
        }
    }
    return nullptr;
}

ArtworkHeroFlight *ArtworkHeroFlight::fly(ArtworkHero *from, ArtworkHero *to,
                                          utils::Scheduler &scheduler) {
    // Both places are mapped into the destination's window, and `mapTo` needs that window to be an
    // ancestor of the widget it maps.
    if (from == nullptr || to == nullptr || from->window() != to->window()) {
        return nullptr;
    }
    return new ArtworkHeroFlight(from, to, scheduler);
}

ArtworkHeroFlight::ArtworkHeroFlight(ArtworkHero *from, ArtworkHero *to,
                                     utils::Scheduler &scheduler)
    : QWidget(to->window())
    , m_destination(to)
    , m_picture(from->child()->grab())
    , m_from(artworkHeroRect(from->child(), to->window()))
    , m_to(artworkHeroRect(to->child(), to->window())) {
    setObjectName(QStringLiteral("artwork_hero_flight"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    to->child()->hide();
    setGeometry(m_from);
    show();
    raise();
    // Made last, so that `step` finds the picture and both rectangles ready.
    m_motion = std::make_unique<ui::Motion>(scheduler, this, [this]() { step(); });
    m_motion->animateTo(1, kFlightMs, QEasingCurve::OutCubic);
}

// Defined here, where `ui::Motion` is a complete type; the header only declares it, and the
// `unique_ptr` needs the full type to delete it.
ArtworkHeroFlight::~ArtworkHeroFlight() = default;

bool ArtworkHeroFlight::isFlying() const {
    return m_motion && m_motion->isRunning();
}

void ArtworkHeroFlight::step() {
    const qreal t = m_motion->value();
    // Each side is interpolated on its own: x from 20 to 220 gives 120 at t = 0.5.
    const auto lerp = [t](int a, int b) { return qRound(a + (b - a) * t); };
    setGeometry(lerp(m_from.x(), m_to.x()), lerp(m_from.y(), m_to.y()),
                lerp(m_from.width(), m_to.width()), lerp(m_from.height(), m_to.height()));
    if (!m_motion->isRunning() && t >= 1) {
        // The destination may have been destroyed during the flight; the `QPointer` is null then.
        if (m_destination) {
            m_destination->child()->show();
        }
        hide();
        // This runs inside a callback of the motion this widget owns, so deleting at once would
        // destroy the motion under its own call.
        deleteLater();
    }
}

void ArtworkHeroFlight::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), m_picture);
}

} // namespace lirva::app::components::images
