#pragma once

#include "utils/json_sync.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <any>
#include <optional>

namespace lirva::router {

// Where the router is: a URI, the platform's route-information state, and an
// object the opening screen hands to the page (never compared).
struct RouteState {
    std::optional<QUrl> uri;
    utils::Json state;
    std::any innerState;

    // The URI's text ("" without one).
    [[nodiscard]] QString location() const;
    // "RouteState(uri: <uri> state: <state>)".
    [[nodiscard]] QString toString() const;
    // The decoded path segments: "/playlist/us/1" gives playlist, us, 1; "/"
    // and "" give none.
    [[nodiscard]] QStringList segments() const;
    [[nodiscard]] static QStringList segmentsOf(const QUrl &uri);

    friend bool operator==(const RouteState &a, const RouteState &b) {
        return a.uri == b.uri && a.state == b.state;
    }
};

} // namespace lirva::router
