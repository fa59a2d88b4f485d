/*
 * Fills a page with the update screen, passing the message and the actions on to it; the screen is
 * the page's child and is destroyed with it.
 */
#include "app/screens/update/update_page.h"

#include "app/components/single_view_page.h"

namespace lirva::app::screens::update {

UpdatePage::UpdatePage(ui::UiContext ui, const std::optional<QString> &message,
                       UpdateScreen::Actions actions, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("updatePage"));
    m_screen = new UpdateScreen(ui, message, std::move(actions), this);
    components::fillSingleViewPage(*this, m_screen);
}

} // namespace lirva::app::screens::update
