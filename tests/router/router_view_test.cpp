#include "router/base_router_delegate.h"
#include "router/router_view.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

namespace lirva::router {
namespace {

// A route whose path's first segment is `word`; its page holds two buttons
// named `word` + "_first" and `word` + "_second".
RouteConfig routerViewTestRoute(const QString &word) {
    RouteConfig route;
    route.stateBuilder = [word](const std::optional<QUrl> &uri) {
        return RouteState{uri.value_or(QUrl(word)), nullptr, {}};
    };
    route.matcher = [word](const RouteState &state) {
        return state.uri && RouteState::segmentsOf(*state.uri).value(0) == word;
    };
    route.settings = [](const RouteState &) { return std::optional<QUrlQuery>(); };
    route.pageBuilder = [word](const RouteState &state) {
        return RoutePage{word, word, false, state, [word]() {
                             auto page = std::make_unique<QWidget>();
                             auto *column = new QVBoxLayout(page.get());
                             for (const char *which : {"_first", "_second"}) {
                                 auto *button = new QPushButton(word + QLatin1String(which));
                                 button->setObjectName(word + QLatin1String(which));
                                 column->addWidget(button);
                             }
                             return page;
                         }};
    };
    return route;
}

class RouterViewTest : public ::testing::Test {
protected:
    RouterViewTest()
        : router({routerViewTestRoute(QStringLiteral("home")),
                  routerViewTestRoute(QStringLiteral("album"))},
                 routerViewTestRoute(QStringLiteral("home")),
                 routerViewTestRoute(QStringLiteral("unknown"))) {
        router.push(QUrl(QStringLiteral("home")));
        view = new RouterView(router, &window);
        window.resize(400, 300);
        view->resize(400, 300);
        window.show();
        QApplication::setActiveWindow(&window);
    }

    QPushButton *button(const QString &name) const { return window.findChild<QPushButton *>(name); }

    BaseRouterDelegate router;
    QWidget window;
    RouterView *view = nullptr;
};

// A keyboard user who goes back lands on the control they left the page
// from, not nowhere: the page that had the keyboard went first, and the one
// under it was shown without it.
TEST_F(RouterViewTest, GoingBackGivesTheKeyboardBackToTheControlThePageWasLeftFrom) {
    button(QStringLiteral("home_second"))->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(button(QStringLiteral("home_second"))->hasFocus());
    router.push(QUrl(QStringLiteral("album?id=1")));
    ASSERT_EQ(view->pageKeys(), (QStringList{"home", "album"}));
    // The opened page has the keyboard.
    QWidget *focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_TRUE(view->topPage()->isAncestorOf(focused));
    button(QStringLiteral("album_second"))->setFocus(Qt::TabFocusReason);

    router.pop();
    ASSERT_EQ(view->pageKeys(), QStringList{"home"});
    EXPECT_EQ(QApplication::focusWidget(), button(QStringLiteral("home_second")));
}

// What a page had under the keyboard is its own: a page that never had it
// gives it to nothing it does not hold.
TEST_F(RouterViewTest, GoingBackToAPageTheKeyboardNeverVisitedKeepsItOnThatPage) {
    router.push(QUrl(QStringLiteral("album?id=1")));
    button(QStringLiteral("album_first"))->setFocus(Qt::TabFocusReason);
    router.pop();
    QWidget *focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_TRUE(view->topPage()->isAncestorOf(focused)) << focused->objectName().toStdString();
}

} // namespace
} // namespace lirva::router
