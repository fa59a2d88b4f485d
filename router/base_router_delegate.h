#pragma once

#include "router/route_config.h"

#include <QtCore/QObject>

#include <optional>
#include <vector>

namespace lirva::router {

// Keeps the stack of pages the navigator shows and a parallel history of
// route states, and matches URIs against the route table in its order.
// `changed` is emitted after every change of the pages.
class BaseRouterDelegate : public QObject {
    Q_OBJECT
public:
    BaseRouterDelegate(std::vector<RouteConfig> routes, RouteConfig initialRoute,
                       RouteConfig unknownRoute, QObject *parent = nullptr);

    // The first route in table order that matches goes on top (the unknown
    // page when none does).
    void push(const QUrl &uri, std::any innerState = {});
    // Leaves exactly one page: the match of `uri`, or the unknown page.
    void replace(const QUrl &uri, std::any innerState = {});
    // The match of `uri` takes the place of the top page only; the pages
    // under it stay. On an empty stack it is a push.
    void pushReplacement(const QUrl &uri, std::any innerState = {});
    // The back step; returns the new current configuration.
    RouteState pop(bool removeLast = false);
    // A route reported by the platform. The first report of the initial route
    // only records it; any other clears the stack and scans the table from
    // its end.
    void setNewRoutePath(RouteState state);

    // The pages to show; the initial route's page when there are none yet.
    [[nodiscard]] std::vector<RoutePage> buildPage();

    [[nodiscard]] const RouteState &currentConfiguration() const { return m_current; }
    [[nodiscard]] const std::vector<RouteState> &history() const { return m_history; }
    [[nodiscard]] const std::optional<std::vector<RoutePage>> &pages() const { return m_pages; }
    [[nodiscard]] const std::vector<RouteConfig> &routes() const { return m_routes; }
    [[nodiscard]] const RouteConfig &initialRoute() const { return m_initialRoute; }
    [[nodiscard]] const RouteConfig &unknownRoute() const { return m_unknownRoute; }
    [[nodiscard]] bool initialRouteSeen() const { return m_initialRouteSeen; }

signals:
    void changed();

protected:
    // How a state is prepared before it is matched (the application's
    // delegate makes paths absolute).
    [[nodiscard]] virtual RouteState prepare(RouteState state) const { return state; }
    void updatePage(const RouteState &state, bool addOne, bool fromLast = false);

private:
    std::vector<RouteConfig> m_routes;
    RouteConfig m_initialRoute;
    RouteConfig m_unknownRoute;
    RouteState m_current;
    std::vector<RouteState> m_history;
    std::optional<std::vector<RoutePage>> m_pages;
    bool m_initialRouteSeen = false;
};

// The platform's route information: a location text and a state.
struct RouteInformation {
    QString location;
    utils::Json state;
};

class StateRouteInformationParser {
public:
    [[nodiscard]] RouteState parseRouteInformation(const RouteInformation &information) const;
    [[nodiscard]] RouteInformation restoreRouteInformation(const RouteState &state) const;
};

} // namespace lirva::router
