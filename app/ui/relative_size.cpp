/*
 * Maps a width to one of three reference sizes and registers the class that does so in the service
 * container.
 */
#include "app/ui/relative_size.h"

#include "app/base/di/service_container.h"

namespace lirva::app::ui {

QSizeF RelativeSize::getSize(double width) {
    // Upper bounds are inclusive: 320 gives 320x568, 321 gives 430x932, 431 gives 768x1024; zero
    // and negative widths fall in the first.
    if (width <= 320) {
        return {320, 568};
    }
    if (width <= 430) {
        return {430, 932};
    }
    return {768, 1024};
}

void RelativeSizeDi::registerServiceBaseScope(base::di::ServiceContainer &container,
                                              base::di::Environment environment) {
    Q_UNUSED(environment);
    container.registerSingletonAsync<RelativeSize>(
        []() -> QCoro::Task<std::shared_ptr<RelativeSize>> {
            co_return std::make_shared<RelativeSize>();
        });
}

std::shared_ptr<RelativeSize> RelativeSizeDi::service(const base::di::ServiceContainer &container) {
    return container.get<RelativeSize>();
}

RelativeSize &RelativeSizeDi::service() {
    // Made on the first call and separate from the registered object; the class has no state, so
    // either gives the same sizes.
    static RelativeSize size;
    return size;
}

} // namespace lirva::app::ui
