#pragma once

#include "app/components/apple_interactive_surface.h"
#include "app/components/glyph.h"

#include <optional>

class QLabel;

namespace lirva::app::components {

class LirvaIcon;

// The kit's labelled button, for the one thing a panel or page offers to do
// ("Home", "Try again"): a pill 44 pixels high in the primary container
// colour, an optional leading glyph and the label in its on-colour.
// The glyph leads on the right in right-to-left layouts. One accessible push
// button named by its label.
class ModernActionButton final : public AppleInteractiveSurface {
    Q_OBJECT

public:
    ModernActionButton(ui::UiContext ui, const QString &label, std::optional<Glyph> glyph,
                       Handler action, const QString &key = {}, QWidget *parent = nullptr);

    [[nodiscard]] QString label() const;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyTheme();

    QLabel *label_ = nullptr;
    LirvaIcon *glyph_ = nullptr;
};

} // namespace lirva::app::components
