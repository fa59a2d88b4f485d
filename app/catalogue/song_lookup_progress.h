#pragma once

#include <QtCore/QString>

#include <functional>
#include <optional>

namespace lirva::app::catalogue {

// Where a long song lookup reports how far it got: a text such as "♬: 10/25",
// or none when the lookup ended. A screen passes in a call that adds its
// progress bloc's update event, guarded so that it does nothing once the
// screen is gone (the lookup may outlive it); the lookup calls it at most
// once per ten keys.
using SongLookupProgress = std::function<void(std::optional<QString> text)>;

} // namespace lirva::app::catalogue
