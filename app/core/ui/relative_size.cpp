/*
 * Maps a width to one of three reference sizes with inclusive bounds: 430 gives 430 by 932, 431
 * gives 768 by 1024.
 */
#include "app/core/ui/relative_size.h"

namespace lirva::app::core::ui {

QSizeF RelativeSize::getSize(double width) {
    if (width <= 320) {
        return {320, 568};
    }
    if (width <= 430) {
        return {430, 932};
    }
    return {768, 1024};
}

RelativeSize &RelativeSizeDi::service() {
    static RelativeSize size;
    return size;
}

} // namespace lirva::app::core::ui
