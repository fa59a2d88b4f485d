/*
 * Matches URIs against the route table and keeps the page stack, the history and the current state
 * in step. The ways to add pages by URI end in updatePage(), which prepares the state, looks for
 * matching routes and adds a page for a match, or the unknown page. Pages are built from the
 * initial route only when buildPage() finds the stack empty, so the stack can be empty between
 * calls while the view still gets a page.
 */
#include "router/base_router_delegate.h"

#include <algorithm>

namespace lirva::router {

// m_current reads the member m_initialRoute, not the moved-from parameter, so it has to stay
// declared after it.
BaseRouterDelegate::BaseRouterDelegate(std::vector<RouteConfig> routes, RouteConfig initialRoute,
                                       RouteConfig unknownRoute, QObject *parent)
    : QObject(parent)
    , m_routes(std::move(routes))
    , m_initialRoute(std::move(initialRoute))
    , m_unknownRoute(std::move(unknownRoute))
    , m_current(m_initialRoute.defaultState()) {}

void BaseRouterDelegate::updatePage(const RouteState &rawState, bool addOne, bool fromLast) {
    const RouteState state = prepare(rawState);
    // The initial route closes the list, so it is also found when scanning
    // from the end.
    std::vector<const RouteConfig *> order;
    order.reserve(m_routes.size() + 1);
    for (const RouteConfig &route : m_routes) {
        order.push_back(&route);
    }
    order.push_back(&m_initialRoute);
    // For a table A, B the order is A, B, initial; with fromLast false it becomes initial, B, A.
    // If addOne is false too, every match is stacked in that order, so the match that stands
    // earliest in the table ends on top.
    if (!fromLast) {
        std::reverse(order.begin(), order.end());
    }
    if (!m_pages) {
        m_pages.emplace();
    }
    bool matched = false;
    for (const RouteConfig *route : order) {
        if (!route->matcher(state)) {
            continue;
        }
        matched = true;
        // The history keeps the URI the route's builder returns, while m_current keeps the one
        // asked for. A later pop() makes the history's version current.
        m_history.push_back(
            RouteState{route->stateBuilder(state.uri).uri, state.state, state.innerState});
        m_current = RouteState{state.uri, state.state, state.innerState};
        m_pages->push_back(route->pageBuilder(state));
        emit changed();
        if (addOne) {
            return;
        }
    }
    if (!matched) {
        m_history.push_back(m_current);
        m_current = RouteState{state.uri, state.state, {}};
        m_pages->push_back(m_unknownRoute.pageBuilder(state));
        emit changed();
    }
}

void BaseRouterDelegate::push(const QUrl &uri, std::any innerState) {
    updatePage(RouteState{uri, nullptr, std::move(innerState)}, true, true);
}

void BaseRouterDelegate::replace(const QUrl &uri, std::any innerState) {
    if (m_pages) {
        m_pages->clear();
    }
    m_history.clear();
    // Set before updatePage() because its unmatched branch copies m_current into the history;
    // otherwise the replaced state would land there. innerState is copied here and moved only on
    // the next line.
    m_current = prepare(RouteState{uri, nullptr, innerState});
    updatePage(RouteState{uri, nullptr, std::move(innerState)}, true, true);
}

void BaseRouterDelegate::pushReplacement(const QUrl &uri, std::any innerState) {
    // One change for the navigator: the top goes without a signal of its
    // own, so the page under it is never shown in between.
    if (m_pages && !m_pages->empty()) {
        m_pages->pop_back();
    }
    // Unlike in pop(), the last entry may go too, since updatePage() always adds at least one.
    if (!m_history.empty()) {
        m_history.pop_back();
    }
    updatePage(RouteState{uri, nullptr, std::move(innerState)}, true, true);
}

RouteState BaseRouterDelegate::pop(bool removeLast) {
    // Two pages become one, but a single page stays unless removeLast is set. The signal is sent
    // even when nothing was removed.
    if (m_pages && !m_pages->empty() && (m_pages->size() > 1 || removeLast)) {
        m_pages->pop_back();
    }
    if (m_history.size() > 1 || (!m_history.empty() && removeLast)) {
        m_history.pop_back();
    }
    m_current = m_history.empty() ? prepare(m_initialRoute.defaultState()) : m_history.back();
    emit changed();
    return m_current;
}

void BaseRouterDelegate::setNewRoutePath(RouteState rawState) {
    const RouteState state = prepare(std::move(rawState));
    // No signal and no page here: buildPage() supplies the initial page when asked.
    if (!m_initialRouteSeen && m_initialRoute.matcher(state)) {
        m_initialRouteSeen = true;
        m_history.push_back(
            RouteState{m_initialRoute.stateBuilder(state.uri).uri, state.state, {}});
        return;
    }
    if (m_pages) {
        m_pages->clear();
    }
    m_history.clear();
    // The root path would otherwise match the initial route twice (as the
    // table's own entry and as the closing initial route) and stack two
    // copies of the same page; it opens exactly one, like the initial URI.
    const bool addOne = state.uri == m_initialRoute.defaultState().uri ||
                        (state.uri && state.uri->path() == QStringLiteral("/"));
    // The state is prepared again in there, so an override of prepare() must leave its own result
    // unchanged.
    updatePage(state, addOne, false);
}

std::vector<RoutePage> BaseRouterDelegate::buildPage() {
    if (m_pages && !m_pages->empty()) {
        return *m_pages;
    }
    // Stored rather than just returned, so repeated calls give the same page key and the view
    // keeps its widget.
    m_pages = std::vector<RoutePage>{m_initialRoute.pageBuilder(m_initialRoute.defaultState())};
    return *m_pages;
}

// innerState does not pass through the platform: both directions drop it.
RouteState
StateRouteInformationParser::parseRouteInformation(const RouteInformation &information) const {
    return RouteState{QUrl(information.location), information.state, {}};
}

RouteInformation
StateRouteInformationParser::restoreRouteInformation(const RouteState &state) const {
    return RouteInformation{state.location(), state.state};
}

} // namespace lirva::router
