#pragma once

#include "app/ui/ui_context.h"

#include <QtCore/QString>
#include <QtWidgets/QWidget>

namespace lirva::app::components {

// A thin position line with the elapsed time under its leading end and the
// time left under its trailing end: the quiet stand-in of a seek slider in
// a header. The owner says where playback is; the line only paints it. The
// horizontal contents margins inset the line and its clocks.
class HeaderProgress final : public QWidget {
    Q_OBJECT

public:
    explicit HeaderProgress(ui::UiContext ui, QWidget *parent = nullptr);

    // `share` of the line done (clamped to 0..1), and the two clock texts
    // as the owner writes them ("1:05", "-2:50").
    void setProgress(double share, QString elapsed, QString remaining);
    [[nodiscard]] double share() const { return share_; }
    [[nodiscard]] const QString &elapsedText() const { return elapsed_; }
    [[nodiscard]] const QString &remainingText() const { return remaining_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ui::UiContext ui_;
    double share_ = 0;
    QString elapsed_;
    QString remaining_;
};

} // namespace lirva::app::components
