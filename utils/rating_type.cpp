/*
 * Converts ratings to and from their stored numbers, and ratings and folder types to text.
 */
#include "utils/rating_type.h"

namespace lirva::utils {

int RatingTypes::toNumber(RatingType rating) {
    switch (rating) {
    case RatingType::like:
        return 1;
    case RatingType::dislike:
        return -1;
    case RatingType::unrated:
        return 0;
    case RatingType::loadingState:
        // One-way: fromNumber(100) gives unrated, so a loading state does not survive a round
        // trip.
        return 100;
    }
    // Reached only by a value outside the enumerators, which then counts as unrated.
    return 0;
}

RatingType RatingTypes::fromNumber(qint64 number) {
    if (number == 1) {
        return RatingType::like;
    }
    if (number == -1) {
        return RatingType::dislike;
    }
    // Unknown numbers are accepted, not reported: 2 and -7 both end here.
    return RatingType::unrated;
}

QString RatingTypes::toString(RatingType rating) {
    switch (rating) {
    case RatingType::like:
        return QStringLiteral("RatingType.like");
    case RatingType::dislike:
        return QStringLiteral("RatingType.dislike");
    case RatingType::unrated:
        return QStringLiteral("RatingType.unrated");
    case RatingType::loadingState:
        return QStringLiteral("RatingType.loadingState");
    }
    return {};
}

QString toString(FolderType type) {
    switch (type) {
    case FolderType::library:
        return QStringLiteral("FolderType.library");
    }
    return {};
}

} // namespace lirva::utils
