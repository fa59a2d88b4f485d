#pragma once

class QLabel;

namespace lirva::app::components {

// QLabel places plain text by the text's own direction, so a Latin title in
// a right-to-left page would stand at the far edge, away from its icon.
// Keeps `label`'s text at the layout's leading edge in any language (its
// vertical alignment kept), also when the window's direction changes later.
void keepAtLeadingEdge(QLabel *label);

} // namespace lirva::app::components
