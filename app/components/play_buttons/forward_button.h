#pragma once

#include "app/components/base_icon_button.h"

#include <QtCore/QLocale>
#include <QtWidgets/QWidget>

#include <optional>

namespace lirva::app::components::play_buttons {

// The next-song button beside the play button. Its glyph points the way the
// app's language reads, and it keeps 8 pixels free on its trailing side:
// right, or left in Arabic and Hebrew. The caller decides what a press does.
class ForwardButton final : public QWidget {
    Q_OBJECT

public:
    ForwardButton(ui::UiContext ui, std::function<void()> onPressed,
                  std::optional<QLocale> locale = std::nullopt, int iconSize = 36,
                  std::optional<QString> tooltip = std::nullopt, QWidget *parent = nullptr);

    [[nodiscard]] BaseIconButton *button() const { return button_; }
    [[nodiscard]] bool readsRightToLeft() const { return rightToLeft_; }
    [[nodiscard]] static bool isRightToLeftLanguage(const std::optional<QLocale> &locale);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    BaseIconButton *button_;
    bool rightToLeft_;
};

} // namespace lirva::app::components::play_buttons
