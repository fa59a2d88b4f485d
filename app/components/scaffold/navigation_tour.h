#pragma once

#include "app/ui/kit_accessible.h"
#include "app/ui/ui_context.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

namespace lirva::app::components::scaffold {

// The one-step tour of the first run: the window dims except around the
// page pill, and a blue bubble under it says "Navigation" / "Tap to change
// page". Any click or key ends it, once.
class NavigationTour final
    : public QWidget
    , public ui::KitAccessible {
    Q_OBJECT

public:
    NavigationTour(ui::UiContext ui, QWidget *target, QWidget *host, std::function<void()> onDone);

    [[nodiscard]] QRect holeRect() const;
    [[nodiscard]] QRect bubbleRect() const;
    void finish();

    // A screen reader meets the tour as a dialog it dismisses with its press
    // action, as a sighted user dismisses it with any click.
    QAccessible::Role accessibleRole() const override { return QAccessible::Dialog; }
    bool accessiblePressable() const override { return true; }
    void accessiblePress() override { finish(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ui::UiContext ui_;
    QPointer<QWidget> target_;
    std::function<void()> onDone_;
    QString title_;
    QString description_;
};

} // namespace lirva::app::components::scaffold
