/*
 * Aligns a QLabel by its layout direction, and an event filter repeats this when the direction
 * changes.
 */
#include "app/components/leading_edge.h"

#include <QtCore/QEvent>
#include <QtWidgets/QLabel>

namespace lirva::app::components {

Qt::Alignment leadingAlignment(Qt::LayoutDirection direction) {
    // AlignAbsolute stops Qt from swapping left and right itself; without it AlignRight would end
    // up on the left in a right-to-left layout.
    return Qt::AlignAbsolute | (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
}

namespace {

void leadingEdgeApply(QLabel *label) {
    const Qt::Alignment vertical = label->alignment() & Qt::AlignVertical_Mask;
    label->setAlignment(vertical | leadingAlignment(label->layoutDirection()));
}

// Applies the side again whenever the label's direction changes.
class LeadingEdgeFollower final : public QObject {
public:
    // The label is the parent, so the follower is deleted with it.
    explicit LeadingEdgeFollower(QLabel *label) : QObject(label), label_(label) {
        label->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == label_ && event->type() == QEvent::LayoutDirectionChange) {
            leadingEdgeApply(label_);
        }
        // False passes the event on, so the label still handles it.
        return false;
    }

private:
    QLabel *label_;
};

} // namespace

void keepAtLeadingEdge(QLabel *label) {
    if (label == nullptr) {
        return;
    }
    leadingEdgeApply(label);
    new LeadingEdgeFollower(label);
}

} // namespace lirva::app::components
