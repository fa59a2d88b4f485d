#pragma once

#include "utils/scheduler.h"
#include "utils/shared_completion.h"

#include <QtCore/QSizeF>
#include <QtWidgets/QWidget>

namespace lirva::app::ui::theme {
class CustomTheme;
}

namespace lirva::app::screens::splash {

// The sizes of the splash's logo and its glow for a window width.
struct SplashGeometry {
    double logo = 0;
    QSizeF glow;

    [[nodiscard]] static SplashGeometry forWidth(double width);
};

// The first thing on screen while the application starts: the backdrop
// (view key "splash_backdrop") with two faint glows, and centred on it the
// logo stage ("splash_logo_transition"): a soft glow ("splash_logo_glow")
// behind the start-up logo animation.
class SplashPage : public QWidget {
    Q_OBJECT
public:
    // However fast start-up is, the splash stays at least this long.
    static constexpr qint64 kMinimumDurationMs = 1400;

    // Without a theme the splash uses the light one: it shows before the
    // stored theme is read.
    explicit SplashPage(QWidget *parent = nullptr);
    explicit SplashPage(const ui::theme::CustomTheme &theme, bool animate = true,
                        QWidget *parent = nullptr);

    // Starts the minimum splash time; `completed()` finishes when it passes.
    static void beginTransition(utils::Scheduler *scheduler = nullptr);
    // Already complete before the first transition begins.
    [[nodiscard]] static utils::SharedCompletion<bool> completed();

    // The logo's width now (0 before the first layout).
    [[nodiscard]] double logoSize() const { return m_logoSize; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeStage();

    const ui::theme::CustomTheme &m_theme;
    bool m_animate;
    QWidget *m_backdrop = nullptr;
    QWidget *m_stage = nullptr;
    QWidget *m_glow = nullptr;
    QWidget *m_logo = nullptr;
    double m_logoSize = 0;
};

} // namespace lirva::app::screens::splash
