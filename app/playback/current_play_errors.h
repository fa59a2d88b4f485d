#pragma once

#include "utils/base_exception.h"

#include <QtCore/QString>

namespace lirva::app::playback {

// A playback start that cannot go on, with the text the error state shows.
class CurrentPlayStateError : public utils::BaseException {
public:
    explicit CurrentPlayStateError(const QString &text)
        : utils::BaseException(utils::L10NMessage::defaultOnly(text)) {}
};

} // namespace lirva::app::playback
