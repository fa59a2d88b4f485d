/*
 * Provides a search button that widens into a search field. A box inside the widget holds both the
 * button and the field, and relayout sizes the box from an animated progress between 0 and 1 while
 * showing only one of the two. A tap, a starting text or an update from the owner sets the
 * expanded state, which then drives the size policy, the height and which child is visible.
 */
#include "app/components/expandable_search.h"

#include "app/components/apple_interactive_surface.h"
#include "app/components/lirva_icon.h"
#include "app/l10n/custom_localization.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"
#include "app/ui/theme/ui_kit_styles.h"

#include <QtCore/QTimer>
#include <QtWidgets/QLineEdit>

namespace lirva::app::components {

namespace kit = ui::theme::kit;
using ui::theme::faded;

ExpandableSearch::ExpandableSearch(ui::UiContext ui, ExpandableSearchOptions options,
                                   QWidget *parent)
    : QWidget(parent)
    , ui_(ui)
    , options_(std::move(options))
    , expanded_(options_.startExpanded || !options_.initialText.isEmpty())
    , width_(
          ui.scheduler, this, [this] { relayout(); }, 0) {
    box_ = new QWidget(this);
    box_->setObjectName(options_.motionKey);
    launch_ = new AppleInteractiveSurface(ui_, box_);
    launch_->setObjectName(options_.launchKey);
    const QString label = l10n::CustomLocalization().search();
    launch_->setSemanticLabel(label);
    launch_->setTooltipText(label);
    const auto &c = ui_.theme.colors();
    auto *glyph = new LirvaIcon(Glyph::search, kit::iconButton.glyph, c.onSurfaceVariant, launch_);
    launch_->setChild(glyph);
    launch_->setCornerRadius(options_.compact ? kit::search.compactRadius : kit::search.radius);
    if (!options_.compact) {
        launch_->setIdleFill(c.surfaceContainerHighest);
        launch_->setIdleBorder(faded(c.outlineVariant, kit::search.launchBorderOpacity));
    }
    launch_->setOnTap([this] { expandAndFocus(); });
    InputSearchOptions search;
    search.onChanged = options_.onChanged;
    search.onSubmitted = options_.onSubmitted;
    search.onCleared = [this] {
        if (options_.onCleared) {
            options_.onCleared();
        }
    };
    search.onEditing = options_.onEditing;
    search.initialText = options_.initialText;
    search.hint = options_.hint;
    search.showSearchGlyph = true;
    search.debounceMs = kit::search.debounceMs;
    search.fieldKey = options_.inputKey;
    input_ = new InputSearch(ui_, std::move(search), box_);
    // The progress is set only after the box, button and field exist, because relayout uses all
    // three. Jumping rather than animating makes a field that starts expanded appear at full
    // width.
    width_.jumpTo(expanded_ ? 1 : 0);
    if (expanded_ && options_.focusOnStart) {
        // Focus is requested from the event loop, after the constructor has returned and the owner
        // has had a chance to place the widget.
        QTimer::singleShot(0, this, [this] { input_->input()->field()->setFocus(); });
    }
    // Collapsed it takes only its button's room; expanded, what the slot gives.
    setSizePolicy(expanded_ ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The height fits the taller of the two states, so expanding does not move what lies above or
    // below.
    setFixedHeight(std::max(edge(), kit::search.height));
}

int ExpandableSearch::edge() const {
    return options_.compact ? kit::search.compactEdge : kit::search.edge;
}

int ExpandableSearch::expandedWidth() const {
    // A zero or unknown width is an unbounded slot.
    return width() > 0 && width() < QWIDGETSIZE_MAX ? width() : kit::search.unboundedWidth;
}

int ExpandableSearch::boxWidth() const {
    return box_->width();
}

QSize ExpandableSearch::sizeHint() const {
    return {expanded_ ? kit::search.unboundedWidth : edge(), std::max(edge(), kit::search.height)};
}

// The state flips at once while the width catches up through the animation. The new size policy is
// set before updateGeometry so that the parent layout can offer more room.
void ExpandableSearch::expand() {
    if (expanded_) {
        return;
    }
    expanded_ = true;
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    width_.animateTo(1, kit::search.expandMs, QEasingCurve::InOutCubic);
    updateGeometry();
}

void ExpandableSearch::expandAndFocus() {
    expand();
    const QPointer<ExpandableSearch> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) {
            self->input_->input()->field()->setFocus(Qt::OtherFocusReason);
        }
    });
}

// This can open the field but does not close it: false with an empty text leaves the current state
// alone.
void ExpandableSearch::ownerUpdate(bool startExpanded, const QString &initialText) {
    options_.startExpanded = startExpanded;
    input_->setInitialText(initialText);
    if (startExpanded || !initialText.isEmpty()) {
        expand();
    }
}

void ExpandableSearch::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    relayout();
}

void ExpandableSearch::relayout() {
    const qreal t = width_.value();
    const int full = expandedWidth();
    // Interpolates from the button's edge to the full slot. With an edge of 40, a slot of 300 and
    // a progress of 0.5 the box is 170 wide, and in a left-to-right layout it starts at x = 130,
    // so it grows away from the trailing end.
    const int w = qRound(edge() + (full - edge()) * t);
    const int h = expanded_ ? kit::search.height : edge();
    // The box sits at the end of its slot.
    const int x = layoutDirection() == Qt::RightToLeft ? 0 : width() - w;
    box_->setGeometry(x, (height() - h) / 2, w, h);
    launch_->setGeometry(0, 0, std::min(w, edge()), edge());
    input_->setGeometry(0, 0, w, h);
    launch_->setVisible(!expanded_);
    input_->setVisible(expanded_);
}

} // namespace lirva::app::components
