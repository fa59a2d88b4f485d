// The "Listen together" page at the composition root: its route has a page,
// a container without the signed-in user's bloc gets the not-found page,
// and an invitation's playback history, through the page source the
// backend adapters register, fails a look-up without the catalogue (so that
// the sheet shows its general error, never "not in your region").
#include "app/base/di/service_container.h"
#include "app/base/navigation/navigation_di.h"
#include "app/base/navigation/page_registry.h"
#include "app/core/backend_adapters/backend_adapters_di.h"
#include "app/core/share_link/share_links_page.h"
#include "app/screens/share_link/share_playback_history_sheet.h"
#include "tests/support/run_task.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

namespace lirva::app::core::share_link {
namespace {

using base::di::ServiceContainer;
using base::navigation::NavigationDi;
using base::navigation::RouteId;

TEST(ShareLinksPageTest, TheRouteHasItsPageAndSignedOutItIsTheNotFoundPage) {
    ServiceContainer container;
    NavigationDi().registerScreenBaseScope(container);
    EXPECT_FALSE(NavigationDi::pages(container)->has(RouteId::shareLinks));
    registerShareLinksPage(container);
    ASSERT_TRUE(NavigationDi::pages(container)->has(RouteId::shareLinks));
    NavigationDi::pages(container)->setFallback([](const router::RouteState &) {
        auto page = std::make_unique<QLabel>(QStringLiteral("not found"));
        page->setObjectName(QStringLiteral("not_found"));
        return page;
    });
    const std::unique_ptr<QWidget> page =
        NavigationDi::pages(container)->builderFor(RouteId::shareLinks)(router::RouteState{});
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->objectName(), QStringLiteral("not_found"));
}

TEST(ShareLinksPageTest, APlaybackHistoryLookupWithoutTheCatalogueFails) {
    ServiceContainer container;
    backend_adapters::BackendAdaptersDi().registerServiceBaseScope(container,
                                                                   base::di::Environment::test);
    const screens::share_link::SharePlaybackHistoryDeps deps = sharePlaybackHistoryDeps(container);
    ASSERT_TRUE(deps.songsByIsrc);
    ASSERT_TRUE(deps.publicShare);
    EXPECT_EQ(deps.play, nullptr);
    EXPECT_THROW(test::runTask(deps.songsByIsrc(QStringList{QStringLiteral("QZFKE2400001")})),
                 std::runtime_error);
    // Without the shared playback engine there is no public share to read.
    EXPECT_THROW(test::runTask(deps.publicShare(QStringLiteral("abc123"))), std::runtime_error);
}

} // namespace
} // namespace lirva::app::core::share_link
