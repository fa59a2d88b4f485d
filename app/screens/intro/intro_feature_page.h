#pragma once

#include "app/components/onboarding/feature_artwork.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace lirva::app::components::branding {
class LirvaFullLogo;
}

namespace lirva::app::components::onboarding {
class AccentBar;
class ActionButton;
class SurfaceCard;
} // namespace lirva::app::components::onboarding

namespace lirva::app::screens::intro {

class IntroTitle;

// One page of the intro, as data.
struct IntroFeatureDef {
    // The page's key ("intro_love_page") and its artwork's (may be empty).
    QString key;
    QString artworkKey;
    QString title;
    QString text;
    QColor accent;
    std::vector<components::onboarding::FeatureArtwork::Tile> tiles;
    std::optional<components::Glyph> connector;
    std::optional<QString> tagline;
    // The connect page's hint for an account without a subscription.
    std::optional<QString> recoveryText;
    std::optional<QString> recoveryButton;
};

// One feature page: the logo, then a card with the artwork and the copy
// (an accent bar, the title, the text, a tagline and the recovery hint when
// the page has them). Wide pages put the artwork beside start-aligned copy,
// the others above centred copy; short ones use a smaller artwork.
class IntroFeaturePage final : public QWidget {
    Q_OBJECT
public:
    IntroFeaturePage(ui::UiContext ui, IntroFeatureDef def, std::function<void()> onTrial,
                     QWidget *parent = nullptr);

    [[nodiscard]] const IntroFeatureDef &def() const { return def_; }
    [[nodiscard]] components::onboarding::FeatureArtwork *artwork() const { return artwork_; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void setupCard(std::function<void()> onTrial);
    void setupCopy(std::function<void()> onTrial);
    void applyMetrics();
    void fitColumnToCard(int margin);
    void applyTheme();
    void setLogoHeight(int height);

    ui::UiContext ui_;
    IntroFeatureDef def_;
    bool wide_ = false;
    bool short_ = false;
    int logoHeight_ = 0;
    QVBoxLayout *column_ = nullptr;
    components::branding::LirvaFullLogo *logo_ = nullptr;
    components::onboarding::SurfaceCard *card_ = nullptr;
    QBoxLayout *cardRow_ = nullptr;
    components::onboarding::FeatureArtwork *artwork_ = nullptr;
    QWidget *copy_ = nullptr;
    QVBoxLayout *copyLayout_ = nullptr;
    components::onboarding::AccentBar *bar_ = nullptr;
    IntroTitle *title_ = nullptr;
    QLabel *text_ = nullptr;
    QWidget *tagline_ = nullptr;
    QLabel *taglineText_ = nullptr;
    QLabel *recoveryText_ = nullptr;
    components::onboarding::ActionButton *trial_ = nullptr;
};

} // namespace lirva::app::screens::intro
