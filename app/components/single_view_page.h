#pragma once

class QWidget;

namespace lirva::app::components {

// Lays out a routed page that is one view and nothing else (the error and
// update routes): `view` fills `page`, and the frame around the page shows
// neither the mini player nor the inset beside the side bar, since such a
// page stands for the whole window's state rather than for a destination.
void fillSingleViewPage(QWidget &page, QWidget *view);

} // namespace lirva::app::components
