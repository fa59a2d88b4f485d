#include "app/apple/rating/rating_song.h"
#include "app/base/di/service_container.h"
#include "app/catalogue/artist_rating_sync.h"
#include "app/components/share_resource_link.h"
#include "app/core/backend_adapters/backend_adapters_di.h"

#include <gtest/gtest.h>

namespace lirva::app::core::backend_adapters {
namespace {

// The three roads are registered without touching the facade: it is only
// asked for once a rating or a share is actually sent.
TEST(BackendAdaptersDiTest, RegistersTheRoadsWithoutNeedingTheFacadeYet) {
    base::di::ServiceContainer container;
    BackendAdaptersDi delegate;
    delegate.registerServiceBaseScope(container, base::di::Environment::test);
    EXPECT_NE(container.get<apple::SongRatingBackend>(), nullptr);
    EXPECT_NE(container.get<catalogue::ArtistRatingBackend>(), nullptr);
    EXPECT_NE(container.get<components::ShareLinkSource>(), nullptr);
}

} // namespace
} // namespace lirva::app::core::backend_adapters
