#pragma once

#include <QtCore/QString>

namespace lirva::utils {

// The rating of a song or an artist.
enum class RatingType {
    like,
    dislike,
    unrated,
    loadingState
};

class RatingTypes {
public:
    // Stored and sent as 1, -1, 0 and 100 (a rating being loaded).
    [[nodiscard]] static int toNumber(RatingType rating);
    // 1 is like, -1 dislike, anything else unrated.
    [[nodiscard]] static RatingType fromNumber(qint64 number);
    [[nodiscard]] static QString toString(RatingType rating);
};

// The kinds of application folder.
enum class FolderType {
    library
};

[[nodiscard]] QString toString(FolderType type);

} // namespace lirva::utils
