#pragma once

#include "app/ui/ui_context.h"

#include <QtCore/QMetaObject>
#include <QtWidgets/QWidget>

#include <memory>

namespace lirva::app::ui {
class AnimationClock;
}

namespace lirva::app::components::onboarding {

// Starts (`on`) or stops the turn of a busy mark on the kit's one animation
// clock, in step with every other loader: each frame sets `spin` in degrees
// and repaints `owner`; `frames` keeps the frame connection.
void setBusySpin(QWidget &owner, ui::AnimationClock &clock, QMetaObject::Connection &frames,
                 int &spin, bool on);

// A small turning arc in the brand colour: something is on its way. It
// turns while visible, on the kit's one animation clock; its accessible
// name says what it waits for.
class BusyIndicator final : public QWidget {
    Q_OBJECT
public:
    explicit BusyIndicator(ui::UiContext ui, QWidget *parent = nullptr);
    ~BusyIndicator() override;

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void setTurning(bool turning);

    ui::UiContext ui_;
    std::shared_ptr<ui::AnimationClock> clock_;
    QMetaObject::Connection frames_;
    bool turning_ = false;
    int spin_ = 0;
};

} // namespace lirva::app::components::onboarding
