#pragma once

#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

namespace lirva::app::components {

struct LinearProgressStyle {
    int height = 8;
    // The track's tint of the outline colour.
    double trackOpacity = 0.45;
};
inline constexpr LinearProgressStyle kLinearProgress{};

// A determinate progress bar: a rounded track filled from the leading edge
// with the brand gradient. Reads as a progress bar to assistive tools.
class LinearProgress final : public QWidget {
    Q_OBJECT
public:
    explicit LinearProgress(ui::UiContext ui, const LinearProgressStyle &st = kLinearProgress,
                            QWidget *parent = nullptr);

    // 0 to 1; outside values are clamped.
    void setValue(double fraction);
    [[nodiscard]] double value() const { return value_; }

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ui::UiContext ui_;
    LinearProgressStyle st_;
    double value_ = 0;
};

} // namespace lirva::app::components
