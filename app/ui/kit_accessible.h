#pragma once

#include <QtCore/QList>
#include <QtGui/QAccessible>

class QObject;

namespace lirva::app::ui {

// What a painted kit control tells assistive technology. A widget that
// inherits this gets an accessible node with this role and state, and the
// press action while `accessiblePressable()` holds.
class KitAccessible {
public:
    virtual ~KitAccessible() = default;
    [[nodiscard]] virtual QAccessible::Role accessibleRole() const = 0;
    virtual void accessibleState(QAccessible::State &state) const { Q_UNUSED(state); }
    [[nodiscard]] virtual bool accessiblePressable() const { return false; }
    virtual void accessiblePress() {}
    [[nodiscard]] virtual QString accessibleValue() const { return {}; }
    // Adjustable controls (a resize handle) offer the increase and decrease
    // actions of assistive technology.
    [[nodiscard]] virtual bool accessibleAdjustable() const { return false; }
    virtual void accessibleIncrease() {}
    virtual void accessibleDecrease() {}
};

// A container whose children are read in another order than they are
// stacked. Qt reads a widget's children in the order they are painted, so a
// header raised over the content it scrolls (the album's title, Back) was
// read after every song. The widgets named here are read first, in this
// order; the other children follow as they stand.
class AccessibleChildOrder {
public:
    virtual ~AccessibleChildOrder() = default;
    [[nodiscard]] virtual QList<const QObject *> readFirst() const = 0;
};

// Installs the factory for kit widgets once per process; every kit widget
// calls it when it is made.
void installKitAccessibility();

} // namespace lirva::app::ui
