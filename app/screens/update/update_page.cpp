#include "app/screens/update/update_page.h"

#include "app/ui/page_frame.h"

#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::update {

UpdatePage::UpdatePage(ui::UiContext ui, const std::optional<QString> &message,
                       UpdateScreen::Actions actions, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("updatePage"));
    ui::PageFrame frame;
    frame.showPlayControl = false;
    frame.insetExpandedContent = false;
    ui::PageFrame::attach(*this, std::move(frame));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_screen = new UpdateScreen(ui, message, std::move(actions), this);
    column->addWidget(m_screen);
}

} // namespace lirva::app::screens::update
