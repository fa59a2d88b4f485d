#pragma once

#include "app/components/apple_interactive_surface.h"
#include "app/components/glyph.h"

class QLabel;

namespace lirva::app::components {
class LirvaIcon;
}

namespace lirva::app::screens::share_link {

// A text button of the shared-listening cards: a glyph and a label in the
// accent tone on no fill, fainter while it cannot be used. One accessible
// push button named by its label.
class ShareTextButton final : public components::AppleInteractiveSurface {
    Q_OBJECT

public:
    // The glyph and label at the given sizes: the cards' actions are
    // larger than a retry line's.
    struct Metrics {
        int glyph = 20;
        int gap = 8;
        int paddingX = 12;
        int minHeight = 40;
        double radius = 12;
        bool small = false;
    };

    ShareTextButton(ui::UiContext ui, components::Glyph glyph, Metrics metrics,
                    QWidget *parent = nullptr);

    void setLabel(const QString &label);
    void setGlyph(components::Glyph glyph);
    [[nodiscard]] QString label() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyTheme();

    Metrics metrics_;
    components::LirvaIcon *icon_ = nullptr;
    QLabel *label_ = nullptr;
};

} // namespace lirva::app::screens::share_link
