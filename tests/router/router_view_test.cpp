#include "router/base_router_delegate.h"
#include "router/router_view.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

namespace lirva::router {
namespace {

// A page that makes its buttons anew each time it is shown, as a grid makes
// the tiles of the rows in view.
class RemakingPage final : public QWidget {
public:
    explicit RemakingPage(const QString &word) : word_(word) {
        new QVBoxLayout(this);
        remake();
    }

protected:
    void showEvent(QShowEvent *event) override {
        QWidget::showEvent(event);
        remake();
    }

private:
    void remake() {
        for (QPushButton *old : findChildren<QPushButton *>()) {
            delete old;
        }
        for (const char *which : {"_first", "_second"}) {
            // As the tiles: no view name, only the name a screen reader says.
            auto *button = new QPushButton(word_ + QLatin1String(which), this);
            button->setAccessibleName(word_ + QLatin1String(which));
            layout()->addWidget(button);
            button->show();
        }
    }

    QString word_;
};

// A route whose path's first segment is `word`; its page holds two buttons
// named `word` + "_first" and `word` + "_second" (made anew at every show
// for the word "grid").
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
        return RoutePage{word, word, false, state, [word]() -> std::unique_ptr<QWidget> {
                             if (word == QStringLiteral("grid")) {
                                 return std::make_unique<RemakingPage>(word);
                             }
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
                  routerViewTestRoute(QStringLiteral("album")),
                  routerViewTestRoute(QStringLiteral("grid"))},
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

    // The shown button a screen reader calls `name`.
    QPushButton *spoken(const QString &name) const {
        for (QPushButton *candidate : window.findChildren<QPushButton *>()) {
            if (candidate->accessibleName() == name && candidate->isVisible()) {
                return candidate;
            }
        }
        return nullptr;
    }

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

// The search page's album tiles are made anew when it shows again: the
// keyboard goes to the new tile of the same name, not nowhere.
TEST_F(RouterViewTest, GoingBackFindsTheControlAgainWhereThePageMadeItAnew) {
    router.push(QUrl(QStringLiteral("grid")));
    QPushButton *tile = spoken(QStringLiteral("grid_second"));
    ASSERT_NE(tile, nullptr);
    tile->setFocus(Qt::TabFocusReason);
    router.push(QUrl(QStringLiteral("album?id=1")));
    button(QStringLiteral("album_first"))->setFocus(Qt::TabFocusReason);
    router.pop();
    ASSERT_EQ(view->pageKeys(), (QStringList{"home", "grid"}));
    QWidget *focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused, spoken(QStringLiteral("grid_second")));
    EXPECT_TRUE(focused->isVisible());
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

// A page opened from beside the pages (the side bar's entry) gives the
// keyboard back to that entry, not to a control of the page under it that
// has the same name (home's own shortcut to the page).
TEST_F(RouterViewTest, GoingBackToAPageOpenedFromBesideThePagesReturnsToTheEntry) {
    auto *entry = new QPushButton(QStringLiteral("home_second"), &window);
    entry->setObjectName(QStringLiteral("home_second"));
    entry->setAccessibleName(QStringLiteral("home_second"));
    entry->move(0, 280);
    entry->show();
    // Home's own control of that name had the keyboard once before.
    view->topPage()
        ->findChild<QPushButton *>(QStringLiteral("home_second"))
        ->setFocus(Qt::TabFocusReason);
    router.push(QUrl(QStringLiteral("album?id=1")));
    router.pop();
    entry->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), entry);

    router.push(QUrl(QStringLiteral("album?id=2")));
    // The opened page takes the keyboard, as pages that open on a field do.
    view->topPage()
        ->findChild<QPushButton *>(QStringLiteral("album_first"))
        ->setFocus(Qt::TabFocusReason);
    router.pop();
    ASSERT_EQ(view->pageKeys(), QStringList{"home"});
    EXPECT_EQ(QApplication::focusWidget(), entry);
}

// A page opened from beside the pages by a control that then hides (the
// mini player's Up next, gone under now playing) takes the keyboard on its
// first control, where Qt handed it on to the next control of the window
// (the side bar's logo), and a keyboard user had to Tab past the whole side
// bar to reach the page.
TEST_F(RouterViewTest, APageOpenedByAControlThatThenHidesTakesTheKeyboard) {
    auto *opener = new QPushButton(QStringLiteral("up_next"), &window);
    opener->move(0, 280);
    opener->show();
    auto *after = new QPushButton(QStringLiteral("logo"), &window);
    after->move(120, 280);
    after->show();
    opener->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), opener);
    router.push(QUrl(QStringLiteral("album?id=1")));
    ASSERT_EQ(QApplication::focusWidget(), opener);
    opener->hide();
    EXPECT_EQ(QApplication::focusWidget(), button(QStringLiteral("album_first")));

    // An opener that stays shown keeps the keyboard.
    router.pop();
    opener->show();
    opener->setFocus(Qt::TabFocusReason);
    router.push(QUrl(QStringLiteral("album?id=2")));
    EXPECT_EQ(QApplication::focusWidget(), opener);
}

} // namespace
} // namespace lirva::router
