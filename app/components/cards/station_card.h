#pragma once

#include "app/components/apple_interactive_surface.h"

#include <QtCore/QUrl>

#include <optional>

namespace lirva::app::apple {
class Station;
}
namespace lirva::app::ui {
class AnimationClock;
}
namespace lirva::app::components::images {
class ImageLoader;
}

namespace lirva::app::components::cards {

class ShadowedText;

// Why a station may not start here.
enum class StationRestriction {
    none,
    // Listening together: the session plays, not this device.
    sharedSession,
    // This device only controls playback elsewhere.
    remoteControl,
};

// A station ready to play.
struct StationPlayRequest {
    QString id;
    QString storefront;
    std::optional<QString> title;
    QUrl url;
    bool play = true;

    friend bool operator==(const StationPlayRequest &, const StationPlayRequest &) = default;
};

// What starting a station needs from playback. The app implements it over
// the current-play bloc's station policy and events and the play-control
// service.
class StationPlayback {
public:
    virtual ~StationPlayback() = default;
    virtual void tapFeedback() {}
    [[nodiscard]] virtual StationRestriction stationRestriction() = 0;
    // The storefront the user browses (a station without one plays there).
    [[nodiscard]] virtual QString selectedStorefront() = 0;
    // The music service's public web host.
    [[nodiscard]] virtual QString musicWebHost() = 0;
    // Adds the play-station event to the current-play bloc.
    virtual void playStation(const StationPlayRequest &request) = 0;
    // Opens the now-playing page.
    virtual void openNowPlaying() = 0;
};

// Starts `station`, or when playback here is restricted shows why in a snack
// bar and changes nothing. Returns the restriction met (none when it played).
// A station without an id never plays.
StationRestriction playStation(const apple::Station &station, StationPlayback &playback);

// The message a restriction shows.
[[nodiscard]] QString stationRestrictionMessage(StationRestriction restriction);

// A radio station tile: the artwork square with the radio badge, and the
// name below on two lines; a tap plays it. Key "station_card_<id>"; it is
// announced as "Play: <name>" and is not tappable without an id.
class StationCard final : public AppleInteractiveSurface {
    Q_OBJECT

public:
    StationCard(ui::UiContext ui, const apple::Station &station, qreal edge,
                StationPlayback *playback, QWidget *parent = nullptr,
                images::ImageLoader *loader = nullptr, ui::AnimationClock *clock = nullptr);

    [[nodiscard]] QString title() const { return m_title; }
    // The name, else the id, else nothing.
    [[nodiscard]] static QString titleOf(const apple::Station &station);

private:
    QString m_title;
    ShadowedText *m_titleView = nullptr;
};

} // namespace lirva::app::components::cards
