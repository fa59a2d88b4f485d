#pragma once

#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <memory>

namespace lirva::app::ui {
class AnimationClock;
class AnimationTicket;
} // namespace lirva::app::ui

namespace lirva::app::components {

struct LinearProgressStyle {
    int height = 8;
    // The track's tint of the outline colour.
    double trackOpacity = 0.45;
    // Work of unknown length: a segment of this share of the track runs to
    // the far end and back once per sweep.
    double sweepShare = 0.3;
    int sweepMs = 1400;
    // With less motion asked for, the whole track at this opacity instead.
    double stillOpacity = 0.45;
};
inline constexpr LinearProgressStyle kLinearProgress{};

// A progress bar: a rounded track filled from the leading edge with the
// brand gradient. Work of unknown length runs a segment across the track
// (indeterminate), so that a wait never looks like an empty bar. Reads as a
// progress bar to assistive tools.
class LinearProgress final : public QWidget {
    Q_OBJECT
public:
    explicit LinearProgress(ui::UiContext ui, const LinearProgressStyle &st = kLinearProgress,
                            QWidget *parent = nullptr);
    ~LinearProgress() override;

    // 0 to 1; outside values are clamped. A value ends the indeterminate run.
    void setValue(double fraction);
    [[nodiscard]] double value() const { return value_; }
    void setIndeterminate(bool indeterminate);
    [[nodiscard]] bool isIndeterminate() const { return indeterminate_; }
    // The run segment's span on the track (0 to 1 from the leading edge), at
    // the clock's present time; empty when determinate.
    [[nodiscard]] std::pair<double, double> sweepSpan() const;

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void updateTicket();

    ui::UiContext ui_;
    LinearProgressStyle st_;
    double value_ = 0;
    bool indeterminate_ = false;
    std::shared_ptr<ui::AnimationClock> clock_;
    ui::AnimationTicket *ticket_ = nullptr;
};

} // namespace lirva::app::components
