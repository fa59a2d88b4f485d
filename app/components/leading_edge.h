#pragma once

#include <QtCore/Qt>

class QLabel;

namespace lirva::app::components {

// The layout's reading edge for `direction`, whichever way the text itself
// runs: copy in a right-to-left layout starts at the right.
[[nodiscard]] Qt::Alignment leadingAlignment(Qt::LayoutDirection direction);

// QLabel places plain text by the text's own direction, so a Latin title in
// a right-to-left page would stand at the far edge, away from its icon.
// Keeps `label`'s text at the layout's leading edge in any language (its
// vertical alignment kept), also when the window's direction changes later.
void keepAtLeadingEdge(QLabel *label);

} // namespace lirva::app::components
