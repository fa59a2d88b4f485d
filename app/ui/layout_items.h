#pragma once

class QLayout;

namespace lirva::app::ui {

// Empties `layout` for a rebuild: its items and the widgets they hold go.
void deleteLayoutItems(QLayout &layout);

} // namespace lirva::app::ui
