#pragma once

#include <QtWidgets/QWidget>

#include <functional>

namespace lirva::app::base::navigation {

// Builds the mini player for the navigation frame's play-bar slot. It
// answers null while the signed-in scope it shows is not there yet; the
// frame asks again when the next page comes in.
struct PlayControlFactory {
    std::function<QWidget *()> make;
};

} // namespace lirva::app::base::navigation
