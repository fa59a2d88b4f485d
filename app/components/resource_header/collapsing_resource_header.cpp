/*
 * Lays a header over a scroll area and collapses it as the list scrolls: its height falls to that
 * of the toolbar, the body slides up and a glass strip fades in between them. Changes of the
 * scroll offset, expanded height, body or viewport geometry all lead to place(), which sets
 * geometry and stacking from m_offset and m_expanded. It ends in applyProgress(), which hands one
 * progress value to the glass, the title, the buttons and the progressChanged signal.
 */
#include "app/components/resource_header/collapsing_resource_header.h"

#include "app/components/base_icon_button.h"
#include "app/components/resource_header/resource_header_rules.h"
#include "app/components/resource_header/resource_header_style.h"
#include "app/components/resource_header/resource_name.h"
#include "app/ui/layout_items.h"
#include "app/ui/theme/custom_theme.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollBar>

#include <algorithm>

namespace lirva::app::components::resource_header {
namespace {

// The frosted strip under the toolbar: the page's ground, denser and with
// a hairline as the header collapses; it lets every pointer through.
class ResourceHeaderGlass final : public QWidget {
public:
    ResourceHeaderGlass(ui::UiContext ui, QWidget *parent) : QWidget(parent), m_ui(ui) {
        setObjectName(QStringLiteral("resource_toolbar_glass"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void setProgress(double progress) {
        m_progress = progress;
        setVisible(progress > 0);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        if (m_progress <= 0) {
            return;
        }
        QPainter painter(this);
        const bool dark = m_ui.theme.theme().isDark();
        QColor ground = dark ? kResourceHeader.ground : QColor(Qt::white);
        // Ground and border alpha both grow linearly with the progress: at 0.5 each has half its
        // full value.
        ground.setAlphaF(float(kResourceHeader.glassAlpha * m_progress));
        painter.fillRect(rect(), ground);
        QColor border = m_ui.theme.colors().onSurface;
        border.setAlphaF(float(kResourceHeader.glassBorderAlpha * m_progress));
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(border, kResourceHeader.glassBorder));
        // Half the pen's width above the bottom edge, so the whole line falls inside the strip.
        const double y = height() - kResourceHeader.glassBorder / 2;
        painter.drawLine(QPointF(0, y), QPointF(width(), y));
    }

private:
    ui::UiContext m_ui;
    double m_progress = 0;
};

} // namespace

CollapsingResourceHeader::CollapsingResourceHeader(ui::UiContext ui, QWidget *parent)
    : QWidget(parent), m_ui(ui) {
    ui::installKitAccessibility();
    setObjectName(QStringLiteral("resource_header"));
    m_glass = new ResourceHeaderGlass(ui, this);
    m_glass->hide();
    m_toolbar = new QWidget(this);
    m_toolbar->setObjectName(QStringLiteral("resource_header_toolbar"));
    m_toolbarRow = ui::marginlessRow(m_toolbar, 8);
    m_leadingSlot = new QWidget(m_toolbar);
    // The leading slot is 60 wide and the actions are at least 60, which keeps the title's room
    // centred until the actions need more.
    m_leadingSlot->setFixedWidth(60);
    auto *leadingRow = new QHBoxLayout(m_leadingSlot);
    leadingRow->setContentsMargins(8, 0, 0, 0);
    m_toolbarRow->addWidget(m_leadingSlot);
    m_title = new ResourceName(ui, m_toolbar);
    m_toolbarRow->addWidget(m_title, 1);
    auto *actions = new QWidget(m_toolbar);
    actions->setMinimumWidth(60);
    m_actions = new QHBoxLayout(actions);
    m_actions->setContentsMargins(0, 0, 8, 0);
    m_actions->setSpacing(8);
    // The stretch comes first, so actions added later gather at the right edge in the order they
    // were added.
    m_actions->addStretch(1);
    m_toolbarRow->addWidget(actions);
    connect(&m_ui.theme, &ui::theme::CustomTheme::themeChanged, this, [this] {
        m_glass->update();
        m_title->update();
    });
}

CollapsingResourceHeader::~CollapsingResourceHeader() = default;

// The header owns its body: a replaced one is deleted, and null just removes it. Setting the same
// body again must return early, or it would be deleted while still in use.
void CollapsingResourceHeader::setBody(QWidget *body) {
    if (m_body == body) {
        return;
    }
    if (m_body) {
        m_body->deleteLater();
    }
    m_body = body;
    if (body) {
        body->setParent(this);
        body->lower();
        // Changing a widget's parent hides it in Qt, so it has to be shown again.
        body->show();
    }
    place();
}

void CollapsingResourceHeader::setLeading(QWidget *leading) {
    leading->setParent(m_leadingSlot);
    m_leadingSlot->layout()->addWidget(leading);
}

void CollapsingResourceHeader::addAction(QWidget *action) {
    action->setParent(m_actions->parentWidget());
    m_actions->addWidget(action);
}

// Gives 0 for the leading slot, 1 for the actions and 2 for the body. The title lies in none of
// these and gives -1, as does a widget outside the header.
int CollapsingResourceHeader::readingGroupOf(const QWidget *widget) const {
    if (m_leadingSlot->isAncestorOf(widget)) {
        return 0;
    }
    if (m_actions->parentWidget()->isAncestorOf(widget)) {
        return 1;
    }
    if (m_body && (m_body == widget || m_body->isAncestorOf(widget))) {
        return 2;
    }
    return -1;
}

// Needs no place(), since only the title's opacity depends on this flag.
void CollapsingResourceHeader::setTitleFadesIn(bool fades) {
    m_titleFades = fades;
    applyProgress();
}

void CollapsingResourceHeader::setExpandedHeight(int height) {
    if (height == m_expanded) {
        return;
    }
    m_expanded = height;
    place();
}

int CollapsingResourceHeader::minimumExtent() const {
    return kResourceHeader.toolbarHeight;
}

int CollapsingResourceHeader::currentExtent() const {
    // With an expanded height of 300 and a toolbar 56 high, offset 100 gives 200 and offset 280
    // gives 56. A negative offset counts as 0, so overscroll does not stretch the header.
    return std::max(minimumExtent(), m_expanded - std::max(0, m_offset));
}

double CollapsingResourceHeader::glassProgress() const {
    return resourceHeaderGlassProgress(currentExtent(), minimumExtent());
}

void CollapsingResourceHeader::follow(QAbstractScrollArea *area) {
    m_area = area;
    m_viewport = nullptr;
    if (!area) {
        return;
    }
    m_viewport = area->viewport();
    // The header is placed by the viewport's geometry but gets no event of its own when that
    // changes, so it listens in on the viewport's.
    m_viewport->installEventFilter(this);
    connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int value) { setScrollOffset(value); });
    raise();
    // valueChanged reports later changes only, so the present position is taken over here.
    setScrollOffset(area->verticalScrollBar()->value());
}

void CollapsingResourceHeader::setScrollOffset(int offset) {
    m_offset = offset;
    place();
}

bool CollapsingResourceHeader::eventFilter(QObject *watched, QEvent *event) {
    if ((event->type() == QEvent::Resize || event->type() == QEvent::Move) && m_viewport &&
        watched == m_viewport.data()) {
        place();
    }
    return QWidget::eventFilter(watched, event);
}

// Toolbar and glass follow the width alone; their height stays the same however far the header has
// collapsed.
void CollapsingResourceHeader::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    m_toolbar->setGeometry(0, 0, width(), kResourceHeader.toolbarHeight);
    m_glass->setGeometry(0, 0, width(), kResourceHeader.toolbarHeight);
}

void CollapsingResourceHeader::wheelEvent(QWheelEvent *event) {
    // The header lies over the list beside it, not inside it: the wheel over
    // the header scrolls the list as it would anywhere else on the page.
    if (m_area) {
        QCoreApplication::sendEvent(m_area->viewport(), event);
        return;
    }
    QWidget::wheelEvent(event);
}

void CollapsingResourceHeader::place() {
    const int extent = currentExtent();
    if (m_area) {
        const QWidget *viewport = m_area->viewport();
        // The viewport's corner is expressed in the coordinates of the header's parent, which
        // mapTo() requires to be an ancestor of the viewport. If the parent is the viewport
        // itself, or there is none, the origin is simply 0, 0.
        const QPoint origin = parentWidget() != nullptr && parentWidget() != viewport
                                  ? viewport->mapTo(parentWidget(), QPoint(0, 0))
                                  : QPoint(0, 0);
        setGeometry(origin.x(), origin.y(), viewport->width(), extent);
    } else {
        // Without a scroll area the header sets only its height and leaves position and width as
        // they are.
        resize(width(), extent);
    }
    if (m_body) {
        // The body keeps its expanded size and slides up with the content:
        // a move, never a new layout. It goes on sliding once the bar has
        // its least height, so none of it stays behind the bar's glass.
        const QRect target(0, -std::max(0, m_offset), width(), m_expanded);
        // With an expanded height of 300 and an offset of 320 the body spans -320 to -20, wholly
        // above the header. An unchanged rectangle is not set again.
        if (m_body->geometry() != target) {
            m_body->setGeometry(target);
        }
    }
    // The order matters: the glass goes above the body, then the toolbar above the glass, or the
    // strip would tint the title and buttons.
    m_glass->raise();
    m_toolbar->raise();
    applyProgress();
}

void CollapsingResourceHeader::applyProgress() {
    const double progress = glassProgress();
    static_cast<ResourceHeaderGlass *>(m_glass)->setProgress(progress);
    m_title->setProgress(progress);
    m_title->setFadeOpacity(
        m_titleFades ? collapsedResourceTitleOpacity(currentExtent(), minimumExtent(), m_expanded)
                     : 1.0);
    // The toolbar's buttons stand on the artwork until the glass is mostly
    // there, then on the glass: light glyphs first, the theme's after.
    for (BaseIconButton *button : m_toolbar->findChildren<BaseIconButton *>()) {
        // The buttons are searched for on each call, so one added later gets its tone at the next
        // update. Without a body there is no artwork beneath them, and the light glyphs stay off.
        if (button->options().onDark) {
            button->setOverDarkPicture(m_body != nullptr && progress < 0.5);
        }
    }
    // qFuzzyCompare is relative and does not work against 0, a usual value here; adding 1 to both
    // sides avoids that. The new value is stored before the signal, so a slot that leads back here
    // with the same progress does not emit again.
    if (!qFuzzyCompare(progress + 1, m_lastProgress + 1)) {
        m_lastProgress = progress;
        emit progressChanged(progress);
    }
}

} // namespace lirva::app::components::resource_header
