/*
 * Connects the app's painted widgets to Qt's accessibility. The installed factory picks a node by
 * the interface a widget inherits: a control's node forwards role, state, value and actions to the
 * control, a container's node reorders its children. Both nodes hold a reference into their
 * widget, keep no copy of its state and ask it afresh at each call.
 */
#include "app/ui/kit_accessible.h"

#include <QtWidgets/QAccessibleWidget>
#include <QtWidgets/QWidget>

namespace lirva::app::ui {

namespace {

class KitAccessibleNode final : public QAccessibleWidget {
public:
    KitAccessibleNode(QWidget *widget, KitAccessible &node)
        : QAccessibleWidget(widget, node.accessibleRole()), node_(node) {}

    // Asked at each call, so a role that changes is reported, not the one given to the base at
    // construction.
    QAccessible::Role role() const override { return node_.accessibleRole(); }

    QAccessible::State state() const override {
        // Qt's general flags come first, so the control can add to them or override them.
        QAccessible::State s = QAccessibleWidget::state();
        node_.accessibleState(s);
        // A control's own idea of its state never makes it usable while it
        // or a page around it is disabled (a modal sheet disables the page
        // behind it): assistive technology reads it as the mouse finds it.
        if (!widget()->isEnabled()) {
            s.disabled = true;
        }
        return s;
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) {
            return node_.accessibleValue();
        }
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override {
        QStringList names;
        if (node_.accessiblePressable()) {
            names << pressAction();
        }
        if (node_.accessibleAdjustable()) {
            names << increaseAction() << decreaseAction();
        }
        return names;
    }

    void doAction(const QString &name) override {
        if (!widget()->isEnabled()) {
            return;
        }
        // Checked again because the control may have changed since its actions were listed; an
        // action it does not offer now is dropped.
        if (name == pressAction() && node_.accessiblePressable()) {
            node_.accessiblePress();
        } else if (name == increaseAction() && node_.accessibleAdjustable()) {
            node_.accessibleIncrease();
        } else if (name == decreaseAction() && node_.accessibleAdjustable()) {
            node_.accessibleDecrease();
        }
    }

private:
    KitAccessible &node_;
};

class ChildOrderNode final : public QAccessibleWidget {
public:
    ChildOrderNode(QWidget *widget, const AccessibleChildOrder &order)
        : QAccessibleWidget(widget), order_(order) {}

    QAccessibleInterface *child(int index) const override {
        const QList<QAccessibleInterface *> children = ordered();
        return index >= 0 && index < children.size() ? children.at(index) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override {
        return static_cast<int>(ordered().indexOf(child));
    }

private:
    // The children as Qt lists them, the named ones moved to the front.
    QList<QAccessibleInterface *> ordered() const {
        QList<QAccessibleInterface *> rest;
        const int count = QAccessibleWidget::childCount();
        rest.reserve(count);
        for (int i = 0; i < count; ++i) {
            rest.push_back(QAccessibleWidget::child(i));
        }
        // With children A, B, C and readFirst() giving C, A, the result is C, A, B. Each match
        // leaves `rest`, so a widget named twice is placed once, and a name that is no child is
        // skipped; the total still equals the base's childCount().
        QList<QAccessibleInterface *> first;
        for (const QObject *wanted : order_.readFirst()) {
            for (auto it = rest.begin(); it != rest.end(); ++it) {
                if (*it != nullptr && (*it)->object() == wanted) {
                    first.push_back(*it);
                    rest.erase(it);
                    // erase() made `it` invalid, so the loop must end here.
                    break;
                }
            }
        }
        return first + rest;
    }

    const AccessibleChildOrder &order_;
};

QAccessibleInterface *kitAccessibleFactory(const QString &, QObject *object) {
    auto *widget = qobject_cast<QWidget *>(object);
    if (widget == nullptr) {
        return nullptr;
    }
    if (auto *node = dynamic_cast<KitAccessible *>(widget)) {
        return new KitAccessibleNode(widget, *node);
    }
    // A widget with both interfaces is served as a control and its reading order goes unused.
    if (auto *order = dynamic_cast<AccessibleChildOrder *>(widget)) {
        return new ChildOrderNode(widget, *order);
    }
    // Null leaves the object to Qt's other factories.
    return nullptr;
}

} // namespace

void installKitAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(kitAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace lirva::app::ui
