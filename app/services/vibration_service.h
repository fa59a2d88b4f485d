#pragma once

namespace lirva::app::services {

namespace settings {
class SettingsStore;
}

// Haptic feedback: this platform has none, so every call returns at once.
// The level is kept for a platform that can map it.
class VibrationService {
public:
    // The level the settings held at start-up ("vibration_level").
    explicit VibrationService(const settings::SettingsStore &settings);

    [[nodiscard]] int level() const { return level_; }
    void lightImpact() const {}
    void mediumImpact() const {}
    void heavyImpact() const {}
    void selectionClick() const {}

private:
    int level_;
};

// A web player placeholder for the developer screen: only `play` does
// something, and that is a line on the debug console.
class WebService {
public:
    void play() const;
    void pause() const {}
    void stop() const {}
};

} // namespace lirva::app::services
