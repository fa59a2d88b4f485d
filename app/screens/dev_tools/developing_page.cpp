/*
 * Builds a page whose only content is one DevelopingScreen, laid out edge to edge. The page is the
 * Qt parent of both layout and screen, so they are destroyed with it.
 */
#include "app/screens/dev_tools/developing_page.h"

#include "app/ui/page_frame.h"

#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::dev_tools {

DevelopingPage::DevelopingPage(ui::UiContext ui, DevelopingScreenDeps deps, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("developingPage"));
    ui::PageFrame frame;
    frame.navigationRouteName = QStringLiteral("/developing");
    ui::PageFrame::attach(*this, std::move(frame));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_screen = new DevelopingScreen(ui, std::move(deps), this);
    column->addWidget(m_screen);
}

} // namespace lirva::app::screens::dev_tools
