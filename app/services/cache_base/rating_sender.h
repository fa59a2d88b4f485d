#pragma once

#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

namespace lirva::app::services::cache_base {

// Sends one rating value for a group of songs to the product backend (the
// song provider implements it).
class RatingSender {
public:
    virtual ~RatingSender() = default;

    // True only when the backend accepted the ratings. A throw counts as not
    // accepted; the queue keeps the ratings and tries again later.
    [[nodiscard]] virtual QCoro::Task<bool> sendRatingForLirva(QStringList isrcs, int value) = 0;
};

} // namespace lirva::app::services::cache_base
