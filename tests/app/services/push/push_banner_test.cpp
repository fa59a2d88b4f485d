/*
 * Shows push banners over a plain window and checks what they display, how long they stay and what
 * removes them: the time limit, a click, the close button or a route change. A virtual scheduler
 * holds the time limits, so sixty seconds pass in one call. A closed banner leaves
 * overlay.banners() at once, but its widget is deleted later through Qt's event queue, which
 * settle() works off.
 */
#include "app/l10n/custom_localization.h"
#include "app/services/push/push_banner_overlay.h"
#include "app/services/push/push_notification.h"
#include "utils/virtual_scheduler.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

namespace lirva::app::services::push {
namespace {

struct BannerFixture {
    BannerFixture()
        : catalogue(l10n::MessageCatalogue::TableSource{})
        , texts(catalogue)
        , overlay(window, scheduler, texts) {
        window.resize(375, 812);
        window.show();
    }
    PushModel model(QString title) {
        PushModel m;
        m.title = std::move(title);
        m.body = QStringLiteral("Body text");
        m.onTap = [this]() { ++taps; };
        return m;
    }
    // deleteLater only posts an event, and no event loop runs in these tests, so the pending
    // deletions are carried out here.
    void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // The order matters: texts needs catalogue, and overlay needs window, scheduler and texts.
    // Members are built from top to bottom and destroyed in reverse, so overlay goes before what
    // it refers to.
    l10n::MessageCatalogue catalogue;
    l10n::CustomLocalization texts;
    utils::VirtualScheduler scheduler;
    QWidget window;
    PushBannerOverlay overlay;
    int taps = 0;
};

TEST(PushBannerTest, ShowsTitleAndBodyAcrossTheWindowForSixtySeconds) {
    BannerFixture f;
    f.overlay.showBanner(f.model(QStringLiteral("New release")), 60'000);
    ASSERT_EQ(f.overlay.banners().size(), 1U);
    PushNotification *banner = f.overlay.banners()[0];
    EXPECT_EQ(banner->titleText(), QStringLiteral("New release"));
    EXPECT_EQ(banner->bodyText(), QStringLiteral("Body text"));
    // The banner spans the window less 16 pixels: 359 of 375.
    EXPECT_EQ(banner->width(), 375 - 16);
    EXPECT_FALSE(banner->hasImage());
    EXPECT_EQ(banner->closeButton()->toolTip(), f.texts.cancel());

    f.scheduler.advance(59'999);
    EXPECT_EQ(f.overlay.banners().size(), 1U);
    f.scheduler.advance(1);
    EXPECT_TRUE(f.overlay.banners().empty());
    f.settle();
}

TEST(PushBannerTest, ClickRunsTheTapThenCloses) {
    BannerFixture f;
    f.overlay.showBanner(f.model(QStringLiteral("A")), 60'000);
    // A QPointer turns null when its widget is deleted, so the last check proves that the banner
    // was destroyed and not merely hidden.
    QPointer<PushNotification> banner = f.overlay.banners()[0];
    QTest::mouseClick(banner, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(f.taps, 1);
    EXPECT_TRUE(f.overlay.banners().empty());
    f.settle();
    EXPECT_TRUE(banner.isNull());
}

TEST(PushBannerTest, CloseButtonClosesWithoutTapping) {
    BannerFixture f;
    f.overlay.showBanner(f.model(QStringLiteral("A")), 60'000);
    f.overlay.banners()[0]->closeButton()->click();
    EXPECT_EQ(f.taps, 0);
    EXPECT_TRUE(f.overlay.banners().empty());
    f.settle();
}

TEST(PushBannerTest, ARouteChangeRemovesEveryBanner) {
    BannerFixture f;
    f.overlay.showBanner(f.model(QStringLiteral("A")), 60'000);
    f.overlay.showBanner(f.model(QStringLiteral("B")), 60'000);
    ASSERT_EQ(f.overlay.banners().size(), 2U);
    EXPECT_GT(f.overlay.banners()[1]->y(), f.overlay.banners()[0]->y())
        << "stacked, not overlapping";
    f.overlay.routeChanged();
    EXPECT_TRUE(f.overlay.banners().empty());
    // Lets the time limits of both removed banners run out, to show that nothing still acts on
    // them.
    f.scheduler.advance(60'000);
    f.settle();
}

TEST(PushBannerTest, FallbackImageShownWhenGiven) {
    l10n::MessageCatalogue catalogue(l10n::MessageCatalogue::TableSource{});
    l10n::CustomLocalization texts(catalogue);
    utils::VirtualScheduler scheduler;
    QWidget window;
    QPixmap icon(84, 84);
    icon.fill(Qt::gray);
    // Built without the fixture, which passes no icon. The model sets no image either, so the one
    // found below can only be this icon.
    PushBannerOverlay overlay(window, scheduler, texts, icon);
    PushModel model;
    overlay.showBanner(model, 1000);
    ASSERT_EQ(overlay.banners().size(), 1U);
    EXPECT_TRUE(overlay.banners()[0]->hasImage());
}

} // namespace
} // namespace lirva::app::services::push
