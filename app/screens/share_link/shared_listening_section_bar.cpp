#include "app/screens/share_link/shared_listening_section_bar.h"

#include "app/components/segmented_control.h"
#include "app/screens/share_link/shared_listening_style.h"
#include "app/ui/plain_scroll_area.h"
#include "app/ui/theme/navigation_accents.h"
#include "app/ui/theme/ui_kit_styles.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>

#include <cmath>

namespace lirva::app::screens::share_link {

namespace {

namespace kit = ui::theme::kit;

const QString kBarKey = QStringLiteral("shared_listening_section_tabs");

std::vector<components::LirvaSegment> sectionBarSegments(const QLocale &locale, bool compact) {
    std::vector<components::LirvaSegment> segments;
    for (const SharedListeningSection section : kSharedListeningSections) {
        components::LirvaSegment segment;
        segment.value = static_cast<int>(section);
        segment.label = sectionLabel(locale, section);
        segment.icon = sectionGlyph(section);
        segment.key = QStringLiteral("shared_listening_section_tab_") + sectionName(section);
        segment.enabled = true;
        segment.showLabel = !compact;
        segments.push_back(std::move(segment));
    }
    return segments;
}

} // namespace

SharedListeningSectionBar::SharedListeningSectionBar(ui::UiContext ui,
                                                     SharedListeningSection selected,
                                                     Select onSelect, QWidget *parent)
    : QWidget(parent), ui_(ui), selected_(selected), onSelect_(std::move(onSelect)) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kit::segmented.height);
    measure();
    rebuild(false);
}

bool SharedListeningSectionBar::compactFor(double width) {
    return !std::isnan(width) && width < kSharedListening.compactBarBelow;
}

QSize SharedListeningSectionBar::sizeHint() const {
    // As wide as the labelled segments side by side: where there is room,
    // the bar asks for it.
    return {naturalWidth_, kit::segmented.height};
}

QSize SharedListeningSectionBar::minimumSizeHint() const {
    return {minimumWidth_, kit::segmented.height};
}

void SharedListeningSectionBar::measure() {
    const QVariant selected(static_cast<int>(selected_));
    const components::LirvaSegmentedControl labelled(ui_, sectionBarSegments(locale(), false),
                                                     selected, {});
    const components::LirvaSegmentedControl iconsOnly(ui_, sectionBarSegments(locale(), true),
                                                      selected, {}, {}, true);
    naturalWidth_ = labelled.sizeHint().width();
    minimumWidth_ = iconsOnly.minimumSizeHint().width();
}

void SharedListeningSectionBar::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const bool compact = compactFor(width());
    if (compact != compact_) {
        rebuild(compact);
    }
}

void SharedListeningSectionBar::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) {
        measure();
        rebuild(compact_);
        updateGeometry();
    }
}

void SharedListeningSectionBar::rebuild(bool compact) {
    compact_ = compact;
    delete content_;
    content_ = nullptr;
    auto onChanged = [this](const QVariant &value) {
        if (onSelect_) {
            onSelect_(static_cast<SharedListeningSection>(value.toInt()));
        }
    };
    control_ = new components::LirvaSegmentedControl(
        ui_, sectionBarSegments(locale(), compact), QVariant(static_cast<int>(selected_)),
        std::move(onChanged), QColor(kit::navigationAccents.shareLinks), compact);
    // Each section is a page of its own: a screen reader reads page tabs.
    control_->setAccessibleTabs(true);
    if (compact) {
        control_->setObjectName(kBarKey);
        content_ = control_;
    } else {
        auto *scroll = ui::plainScrollArea();
        scroll->setObjectName(kBarKey);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidgetResizable(false);
        scroll->setAutoFillBackground(false);
        scroll->viewport()->setAutoFillBackground(false);
        scroll->setFixedHeight(kit::segmented.height);
        scroll->setWidget(control_);
        content_ = scroll;
    }
    content_->setParent(this);
    layout()->addWidget(content_);
    content_->show();
}

} // namespace lirva::app::screens::share_link
