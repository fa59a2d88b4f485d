#pragma once

#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace lirva::app::components {
class BaseIconButton;
class LirvaIcon;
namespace onboarding {
class BusyIndicator;
}
} // namespace lirva::app::components

namespace lirva::app::components::song_slider {

// What the volume row shows of the current output.
struct OutputVolumeValues {
    QString outputId{};
    QString outputName{};
    std::optional<double> volume{};
    bool muted = false;
    bool canSetVolume = false;
    bool canMute = false;
    // The volume asked for and not yet confirmed.
    std::optional<double> desiredVolume{};
    bool canControl = false;
    bool syncing = false;
    bool hasError = false;
};

// The output volume row: the label and the output's name (a name ending in
// " · Pexa" links the companion app), a spinner while a change is on its
// way and an error glyph after a failed one; the mute button, the slider
// and the percentage; and, for an output whose volume cannot be set, why,
// with the companion app's install link and a re-check for the one model
// it drives. The drag value lives here; everything else comes in.
class OutputVolumeControl final : public QWidget {
    Q_OBJECT
public:
    static constexpr auto kCompanionMark = " · Pexa";
    static constexpr auto kCompanionSite = "https://pexa.app";

    struct Actions {
        std::function<void(double volume)> volumeChanged{};
        std::function<void(bool muted)> mutedChanged{};
        std::function<void()> refresh{};
        std::function<void(const QString &url)> openUrl{};
    };

    OutputVolumeControl(ui::UiContext ui, Actions actions, QWidget *parent = nullptr);

    void setValues(const OutputVolumeValues &values);
    // The volume drawn: the drag value, else the desired, else the output's.
    [[nodiscard]] double displayedVolume() const;
    [[nodiscard]] QString percentText() const;
    [[nodiscard]] bool sliderEnabled() const;
    [[nodiscard]] bool muteEnabled() const;
    [[nodiscard]] bool showsCompanionLink() const;
    [[nodiscard]] bool showsUnsupported() const;
    [[nodiscard]] bool showsInstallLink() const;
    [[nodiscard]] QString shownName() const;
    [[nodiscard]] QString muteTooltip() const;
    [[nodiscard]] bool muteShowsOff() const;
    [[nodiscard]] std::optional<double> dragValue() const { return drag_; }

    // A drag of the slider, as the user makes it (0 to 1).
    void dragTo(double volume);
    void endDrag();

private:
    void render();
    void setupRows();

    ui::UiContext ui_;
    Actions actions_;
    OutputVolumeValues values_;
    std::optional<double> drag_;
    QLabel *label_ = nullptr;
    QLabel *name_ = nullptr;
    QLabel *companion_ = nullptr;
    onboarding::BusyIndicator *spinner_ = nullptr;
    LirvaIcon *error_ = nullptr;
    BaseIconButton *mute_ = nullptr;
    BaseIconButton *unmute_ = nullptr;
    class SongSliderTrack *slider_ = nullptr;
    QLabel *percent_ = nullptr;
    QWidget *unsupportedRow_ = nullptr;
    QLabel *unsupported_ = nullptr;
    QLabel *install_ = nullptr;
    BaseIconButton *recheck_ = nullptr;
};

} // namespace lirva::app::components::song_slider
