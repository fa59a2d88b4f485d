#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

namespace lirva::utils {
class Scheduler;
}
namespace lirva::app::ui {
class Motion;
}

namespace lirva::app::components::images {

// Marks artwork that flies between a tile and a page header when the page
// opens or closes: the two ends share a tag.
class ArtworkHero final : public QWidget {
    Q_OBJECT

public:
    ArtworkHero(const QString &tag, QWidget *child, QWidget *parent = nullptr);
    ~ArtworkHero() override;

    [[nodiscard]] const QString &tag() const { return m_tag; }
    [[nodiscard]] QWidget *child() const { return m_child; }
    // The live hero of `tag` other than `except` (the newest first).
    [[nodiscard]] static ArtworkHero *find(const QString &tag, const ArtworkHero *except = nullptr);

private:
    QString m_tag;
    QWidget *m_child;
};

// One flight: a picture of the source's child moves and scales from the
// source's place to the destination's over 300 ms, while the destination's
// child waits hidden (its space kept); then the destination shows itself.
// Runs the same way forward and back (a back navigation flies to the tile).
class ArtworkHeroFlight final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kFlightMs = 300;

    // Null when either end is gone or they are in different windows.
    static ArtworkHeroFlight *fly(ArtworkHero *from, ArtworkHero *to, utils::Scheduler &scheduler);
    ~ArtworkHeroFlight() override;

    [[nodiscard]] bool isFlying() const;
    [[nodiscard]] QRect fromRect() const { return m_from; }
    [[nodiscard]] QRect toRect() const { return m_to; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ArtworkHeroFlight(ArtworkHero *from, ArtworkHero *to, utils::Scheduler &scheduler);
    void step();

    QPointer<ArtworkHero> m_destination;
    QPixmap m_picture;
    QRect m_from;
    QRect m_to;
    std::unique_ptr<ui::Motion> m_motion;
};

} // namespace lirva::app::components::images
