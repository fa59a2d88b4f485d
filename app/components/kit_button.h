#pragma once

#include "app/components/apple_interactive_surface.h"

class QLabel;

namespace lirva::app::components {

// A text button of the kit: a pill at least 44 high with its label in the
// label-large style, bold. Filled: the brand fill with ink text, for the one
// action a view asks for. Outlined: a border that stands out from the page
// (3:1) with the label in the brand's text tone, for the way out.
class KitButton final : public AppleInteractiveSurface {
    Q_OBJECT

public:
    enum class Kind {
        filled,
        outlined
    };

    KitButton(ui::UiContext ui, const QString &label, Kind kind, Handler onTap,
              QWidget *parent = nullptr);

    [[nodiscard]] QString label() const;
    [[nodiscard]] Kind kind() const { return kind_; }

private:
    void applyTheme();

    Kind kind_;
    QLabel *label_ = nullptr;
};

} // namespace lirva::app::components
