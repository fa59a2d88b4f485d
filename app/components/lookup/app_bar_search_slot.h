#pragma once

#include <QtCore/QMargins>
#include <QtCore/QString>

#include <functional>
#include <vector>

class QWidget;

namespace lirva::app::components::lookup {

class LookupInput;

// Where a page's search stands among the app bar's actions.
struct AppBarSearchSlot {
    QString key;
    int width = 0;
    QMargins margins;
};

// The app bar actions of a page whose search moves into the bar in wide
// windows: none while `wanted` says no, else one box as `slot` describes
// holding the control `build` makes in it.
[[nodiscard]] std::function<std::vector<QWidget *>(QWidget *parent)>
appBarSearchActions(AppBarSearchSlot slot, std::function<bool()> wanted,
                    std::function<LookupInput *(QWidget *box)> build);

} // namespace lirva::app::components::lookup
