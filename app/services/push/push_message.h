#pragma once

#include "toolkit/value.h"

#include <QtCore/QString>

#include <optional>

namespace lirva::app::services::push {

// One push message as the transport delivers it: the data map (texts by
// convention, but whatever the sender put there) and the visible part.
struct PushMessage {
    toolkit::Value data = toolkit::Value::object();
    std::optional<QString> title;
    std::optional<QString> body;
    std::optional<QString> imageUrl;
};

} // namespace lirva::app::services::push
