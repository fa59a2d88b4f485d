#pragma once

#include <QtGui/QAccessible>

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

// Installs the factory for kit widgets once per process; every kit widget
// calls it when it is made.
void installKitAccessibility();

} // namespace lirva::app::ui
