#pragma once

#include "app/ui/ui_context.h"

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

class QVBoxLayout;

namespace lirva::app::components::onboarding {

// A card that holds a screen's content: a raised surface with a hairline
// rim and a soft shadow, or, tinted, a flat panel in an accent's tone (a
// notice or a recovery hint). Its children go into `body()`, a column with
// the card's padding.
class SurfaceCard final : public QWidget {
    Q_OBJECT
public:
    enum class Tone {
        raised,
        tinted,
    };

    SurfaceCard(ui::UiContext ui, Tone tone = Tone::raised, QColor accent = {},
                QWidget *parent = nullptr);

    [[nodiscard]] QVBoxLayout *body() const { return body_; }
    void setAccent(const QColor &accent);
    // Tighter corners and padding (narrow or short windows).
    void setCompact(bool compact);
    [[nodiscard]] bool isCompact() const { return compact_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyPadding();

    ui::UiContext ui_;
    Tone tone_;
    QColor accent_;
    bool compact_ = false;
    QVBoxLayout *body_ = nullptr;
};

} // namespace lirva::app::components::onboarding
