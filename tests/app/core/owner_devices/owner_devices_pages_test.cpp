// The owner devices page at the composition root: the route "devices" gets
// its page, which stays an empty page until the signed-in user's share-link
// bloc exists.
#include "app/base/di/service_container.h"
#include "app/base/navigation/navigation_di.h"
#include "app/base/navigation/page_registry.h"
#include "app/core/owner_devices/owner_devices_pages.h"
#include "app/screens/owner_devices/owner_devices_screen.h"

#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

namespace lirva::app::core::owner_devices {
namespace {

TEST(OwnerDevicesPagesTest, TheDevicesRouteGetsItsPage) {
    base::di::ServiceContainer container;
    base::navigation::NavigationDi().registerScreenBaseScope(container);
    int asked = 0;
    registerOwnerDevicesPage(container, [&asked]() {
        ++asked;
        return std::shared_ptr<app::share_link::ShareLinkBloc>();
    });
    const auto pages = base::navigation::NavigationDi::pages(container);
    ASSERT_TRUE(pages->has(base::navigation::RouteId::ownerDevices));
    // The bloc is asked for when the page is built, not before.
    EXPECT_EQ(asked, 0);
    const std::unique_ptr<QWidget> page =
        pages->builderFor(base::navigation::RouteId::ownerDevices)(router::RouteState{});
    EXPECT_EQ(asked, 1);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(qobject_cast<screens::owner_devices::OwnerDevicesScreen *>(page.get()), nullptr);
}

TEST(OwnerDevicesPagesTest, NoNavigationNoPage) {
    base::di::ServiceContainer container;
    registerOwnerDevicesPage(container, {});
    EXPECT_FALSE(container.isRegistered<base::navigation::PageRegistry>());
}

} // namespace
} // namespace lirva::app::core::owner_devices
