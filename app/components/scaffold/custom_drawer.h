#pragma once

#include <QtCore/QString>

#include <optional>

namespace lirva::app::services::settings {
class SettingsStore;
}

namespace lirva::app::components::scaffold {

// How the navigation shows at a width: a drawer behind the page pill, the
// 80-pixel rail of icons, or the resizable side bar.
enum class AdaptiveNavigationMode {
    drawer,
    compact,
    expanded
};

[[nodiscard]] QString toString(AdaptiveNavigationMode mode);

// The rules of the frame that do not need a view.
class CustomDrawer {
public:
    // Below 600 the drawer, below 1024 the rail, else (also for a width that
    // is not a number) the side bar.
    [[nodiscard]] static AdaptiveNavigationMode modeFor(double width);
    // The side bar's width kept within 208..360.
    [[nodiscard]] static double clampExpandedNavigationWidth(double width);
    // The side bar's width for a stored value (240 when none is stored).
    [[nodiscard]] static double initialExpandedWidth(std::optional<double> stored);
    // The app bar is the tall one from this window width on.
    [[nodiscard]] static bool isWideWindow(double windowWidth);
};

// The two settings the frame keeps: the side bar's width and whether the
// first-run navigation tour has been shown.
class NavigationPreferences {
public:
    virtual ~NavigationPreferences() = default;
    [[nodiscard]] virtual std::optional<double> navigationWidth() const = 0;
    // Started, not awaited.
    virtual void setNavigationWidth(double width) = 0;
    [[nodiscard]] virtual std::optional<bool> homeSc() const = 0;
    virtual void setHomeSc(bool value) = 0;
};

// The app's settings ("navigationWidth", "homeSc").
class SettingsNavigationPreferences final : public NavigationPreferences {
public:
    explicit SettingsNavigationPreferences(services::settings::SettingsStore &store)
        : store_(store) {}
    [[nodiscard]] std::optional<double> navigationWidth() const override;
    void setNavigationWidth(double width) override;
    [[nodiscard]] std::optional<bool> homeSc() const override;
    void setHomeSc(bool value) override;

private:
    services::settings::SettingsStore &store_;
};

// Kept in memory only: the gallery and previews.
class MemoryNavigationPreferences final : public NavigationPreferences {
public:
    [[nodiscard]] std::optional<double> navigationWidth() const override { return width_; }
    void setNavigationWidth(double width) override {
        width_ = width;
        ++writes_;
    }
    [[nodiscard]] std::optional<bool> homeSc() const override { return homeSc_; }
    void setHomeSc(bool value) override { homeSc_ = value; }
    // As on a first run: the tour has not been shown.
    void clearHomeSc() { homeSc_.reset(); }
    [[nodiscard]] int writes() const { return writes_; }

private:
    std::optional<double> width_;
    std::optional<bool> homeSc_ = true;
    int writes_ = 0;
};

} // namespace lirva::app::components::scaffold
