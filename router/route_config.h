#pragma once

#include "router/route_state.h"

#include <QtCore/QUrlQuery>

#include <functional>
#include <memory>

class QWidget;

namespace lirva::router {

// One entry of the page stack. The widget is built by the view when the
// page is first shown; the key tells two pages of the same route apart.
struct RoutePage {
    QString key;
    QString name;
    // Intro and login stand alone; every other page is a navigation-bar page.
    bool plain = false;
    RouteState state;
    std::function<std::unique_ptr<QWidget>()> build;
};

// One route: how to build its state from a URI (with its default URI when
// there is none), whether a state belongs to it, its query parameters and
// its page.
struct RouteConfig {
    std::function<RouteState(const std::optional<QUrl> &uri)> stateBuilder;
    std::function<bool(const RouteState &state)> matcher;
    std::function<std::optional<QUrlQuery>(const RouteState &state)> settings;
    std::function<RoutePage(const RouteState &state)> pageBuilder;

    [[nodiscard]] RouteState defaultState() const { return stateBuilder(std::nullopt); }

    // Replaces the state builder and keeps the rest.
    [[nodiscard]] RouteConfig
    copyWith(std::function<RouteState(const std::optional<QUrl> &uri)> builder) const {
        RouteConfig copy = *this;
        copy.stateBuilder = std::move(builder);
        return copy;
    }
};

} // namespace lirva::router
