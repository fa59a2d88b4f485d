#pragma once

#include <QtGui/QColor>

namespace lirva::app::services {

// The look of the rating hint toast.
struct RatingHintStyle {
    QColor likeAccent = QColor(255, 77, 141); // the product's pink
    int bottomInset = 24;
    int padding = 12;
    int spacing = 6;
};

inline const RatingHintStyle &defaultRatingHintStyle() {
    static const RatingHintStyle kStyle;
    return kStyle;
}

} // namespace lirva::app::services
