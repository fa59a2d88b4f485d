#pragma once

#include "app/base/di/di_delegate.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

namespace lirva::app::ui {

// The root view above the theme page. Whenever the window's size changes it
// hands the new screen facts to the context hooks (the configurator runs
// them only when the facts differ), and on its first build and each change
// of orientation it asks the theme bloc to load the theme again.
class RelativeScreen final : public QWidget {
    Q_OBJECT

public:
    // The size the layouts were drawn for.
    static constexpr int kDesignWidth = 375;
    static constexpr int kDesignHeight = 812;
    [[nodiscard]] static QSize designSize() { return {kDesignWidth, kDesignHeight}; }

    using BuildContextDependencies = std::function<void(const base::di::ScreenInfo &)>;
    using LoadTheme = std::function<void()>;

    RelativeScreen(QWidget *themePage, BuildContextDependencies buildContextDependencies,
                   LoadTheme loadTheme, QWidget *parent = nullptr);

    [[nodiscard]] base::di::ScreenInfo screenInfo() const;
    [[nodiscard]] bool isLandscape() const { return width() > height(); }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();

    BuildContextDependencies m_buildContextDependencies;
    LoadTheme m_loadTheme;
    std::optional<bool> m_builtLandscape;
};

} // namespace lirva::app::ui
