/*
 * Checks how the router's page stack changes on push, replacement, replace and pop. A small
 * delegate is built from routes that match on the first path segment, and the pages are then
 * compared by key. The routes carry no widget builder, so nothing is shown and the tests need no
 * window.
 */
#include "router/base_router_delegate.h"

#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

namespace lirva::router {
namespace {

// A route whose path's first segment is `word`.
RouteConfig routerTestRoute(const QString &word) {
    RouteConfig route;
    route.stateBuilder = [word](const std::optional<QUrl> &uri) {
        return RouteState{uri.value_or(QUrl(word)), nullptr, {}};
    };
    route.matcher = [word](const RouteState &state) {
        // For "album?id=1" the first segment is "album", as the query is not part of the path. A
        // path without segments yields an empty string, which matches none of the words used here.
        return state.uri && RouteState::segmentsOf(*state.uri).value(0) == word;
    };
    route.settings = [](const RouteState &) { return std::optional<QUrlQuery>(); };
    route.pageBuilder = [word](const RouteState &state) {
        // The key is the bare word, so two albums with different ids would have equal keys.
        return RoutePage{word, word, false, state, {}};
    };
    return route;
}

BaseRouterDelegate routerTestDelegate() {
    // Returned straight from the constructor call, so the object is built in the caller's variable
    // and is neither copied nor moved.
    return BaseRouterDelegate(
        {routerTestRoute(QStringLiteral("home")), routerTestRoute(QStringLiteral("album")),
         routerTestRoute(QStringLiteral("update"))},
        routerTestRoute(QStringLiteral("home")), routerTestRoute(QStringLiteral("unknown")));
}

QStringList routerTestKeys(const BaseRouterDelegate &router) {
    QStringList keys;
    // A router without a page list reads as an empty one.
    for (const RoutePage &page : router.pages().value_or(std::vector<RoutePage>{})) {
        keys << page.key;
    }
    return keys;
}

TEST(BaseRouterDelegate, PushReplacementTakesOnlyTheTopPagesPlace) {
    auto router = routerTestDelegate();
    router.push(QUrl(QStringLiteral("home")));
    router.push(QUrl(QStringLiteral("album?id=1")));
    // Created after the two pushes, so it counts the replacement alone.
    QSignalSpy changes(&router, &BaseRouterDelegate::changed);
    router.pushReplacement(QUrl(QStringLiteral("update")), std::any(QStringLiteral("Update")));
    EXPECT_EQ(routerTestKeys(router), (QStringList{"home", "update"}));
    EXPECT_EQ(router.history().size(), 2U);
    EXPECT_EQ(router.currentConfiguration().uri, std::optional(QUrl(QStringLiteral("update"))));
    // One change: the album's page is never uncovered on the way.
    EXPECT_EQ(changes.count(), 1);
    // Back from the update screen returns to the page under it.
    router.pop();
    EXPECT_EQ(routerTestKeys(router), (QStringList{"home"}));
}

TEST(BaseRouterDelegate, PushReplacementOnAnEmptyStackIsAPush) {
    auto router = routerTestDelegate();
    router.pushReplacement(QUrl(QStringLiteral("update")));
    EXPECT_EQ(routerTestKeys(router), (QStringList{"update"}));
}

TEST(BaseRouterDelegate, ReplaceStillLeavesOnePage) {
    auto router = routerTestDelegate();
    router.push(QUrl(QStringLiteral("home")));
    router.push(QUrl(QStringLiteral("album?id=1")));
    router.replace(QUrl(QStringLiteral("update")));
    EXPECT_EQ(routerTestKeys(router), (QStringList{"update"}));
}

} // namespace
} // namespace lirva::router
