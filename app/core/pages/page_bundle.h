#pragma once

#include "app/base/di/service_container.h"

#include <functional>
#include <memory>
#include <utility>

namespace lirva::app::core::pages {

// What the pages of one feature share (their song rows' road to current
// play, tiles, card factories): registered once in the container and made by
// it on first use. The container owns the services, so a second container (a
// second app start in one process) makes its own instead of handing the
// first one's to its pages; a page that holds them keeps them alive past the
// container's tear-down.
template <typename Services>
class PageBundle {
public:
    using Make = std::function<std::shared_ptr<Services>(base::di::ServiceContainer &)>;

    // A feature whose routes register apart (artist and album) calls this from
    // each; the first registration wins.
    static void registerIn(base::di::ServiceContainer &container, Make make) {
        if (container.isRegistered<Services>()) {
            return;
        }
        base::di::ServiceContainer *c = &container;
        container.registerLazySingleton<Services>(
            [c, make = std::move(make)]() { return make(*c); });
    }

    [[nodiscard]] static std::shared_ptr<Services> of(const base::di::ServiceContainer &container) {
        return container.get<Services>();
    }
};

} // namespace lirva::app::core::pages
