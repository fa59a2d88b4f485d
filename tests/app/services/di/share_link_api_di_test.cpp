#include "api/rest/share_link_api.h"
#include "app/base/config/app_config.h"
#include "app/base/di/service_container.h"
#include "app/services/di/share_link_api_di.h"

#include <gtest/gtest.h>

namespace lirva::app::services::di {
namespace {

// The REST client is built once, at first use, for the configured product
// API; every API class shares it.
TEST(ShareLinkApiDiTest, OneClientForTheConfiguredProductApi) {
    base::di::ServiceContainer container;
    registerShareLinkApi(container);
    const auto first = shareLinkApi(container);
    const auto second = shareLinkApi(container);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->apiClient()->basePath(), base::config::AppConfig::empty().lirvaApi.baseUrl());
    EXPECT_TRUE(first->apiClient()->authentication().has_value());
    EXPECT_TRUE(first->apiClient()->defaultHeaders().empty());
}

} // namespace
} // namespace lirva::app::services::di
