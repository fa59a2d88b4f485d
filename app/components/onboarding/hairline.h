#pragma once

#include "app/ui/ui_context.h"

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

namespace lirva::app::components::onboarding {

// A one-pixel divider across its width in the theme's divider colour.
class Hairline final : public QWidget {
    Q_OBJECT
public:
    explicit Hairline(ui::UiContext ui, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ui::UiContext ui_;
};

// A short rounded bar in an accent colour, the mark above a feature's
// title; its size comes from its layout.
class AccentBar final : public QWidget {
    Q_OBJECT
public:
    AccentBar(QColor color, QSize size, QWidget *parent = nullptr);
    void setColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor color_;
};

} // namespace lirva::app::components::onboarding
