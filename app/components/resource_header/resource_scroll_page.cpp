#include "app/components/resource_header/resource_scroll_page.h"

#include "app/components/resource_header/collapsing_resource_header.h"
#include "app/components/resource_header/resource_header_rules.h"
#include "app/core/theme/custom_theme.h"
#include "app/core/ui/overlay_scroll_bar.h"

#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::components::resource_header {

ResourceScrollPage::ResourceScrollPage(core::ui::UiContext ui, const QString &scrollKey,
                                       FallbackHeight fallbackHeight, QWidget *parent)
    : QWidget(parent), m_ui(ui), m_fallback(fallbackHeight) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_area = new QScrollArea(this);
    m_area->setObjectName(scrollKey);
    m_area->setFrameShape(QFrame::NoFrame);
    m_area->setWidgetResizable(true);
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_area->viewport()->setAutoFillBackground(false);
    core::ui::OverlayScrollBar::install(ui.theme, m_area);
    column->addWidget(m_area);
    m_contentWidget = new QWidget();
    m_contentWidget->setObjectName(scrollKey + QStringLiteral("_content"));
    m_contentWidget->setAutoFillBackground(false);
    m_content = new QVBoxLayout(m_contentWidget);
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(0);
    m_spacer = new QWidget(m_contentWidget);
    m_spacer->setObjectName(QStringLiteral("resource_header_room"));
    m_content->addWidget(m_spacer);
    m_area->setWidget(m_contentWidget);
    // Over the scroll area as its sibling, not its child: a scroll area shows
    // assistive technology only its viewport and scroll bars, so a header
    // inside it would hide its title and buttons from screen readers.
    m_header = new CollapsingResourceHeader(ui, this);
    m_header->follow(m_area);
    applyTheme();
    connect(&m_ui.theme, &core::theme::CustomTheme::themeChanged, this, [this] { applyTheme(); });
}

void ResourceScrollPage::applyTheme() {
    // The page's ground, under the sections and around the list.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, m_ui.theme.theme().scaffoldBackground);
    setPalette(palette);
    setAutoFillBackground(true);
}

int ResourceScrollPage::expandedHeight() const {
    return m_expanded;
}

QSize ResourceScrollPage::windowSize() const {
    return window()->size();
}

void ResourceScrollPage::setHeaderShown(bool shown) {
    m_header->setVisible(shown);
    m_spacer->setVisible(shown);
}

void ResourceScrollPage::relayout() {
    const QSize window = windowSize();
    const bool wide = useWideResourceHeader(window.width());
    const int expanded = resourceHeaderHeight(window.width(), window.height(), m_fallback(window));
    if (wide == m_wide && expanded == m_expanded) {
        return;
    }
    m_wide = wide;
    m_expanded = expanded;
    m_spacer->setFixedHeight(expanded);
    m_header->setExpandedHeight(expanded);
    emit layoutChanged(wide, expanded);
}

void ResourceScrollPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    relayout();
}

void ResourceScrollPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    relayout();
}

} // namespace lirva::app::components::resource_header
