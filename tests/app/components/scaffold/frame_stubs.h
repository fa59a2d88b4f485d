#pragma once

#include <QtWidgets/QWidget>

namespace lirva::app::ui::theme {
class CustomTheme;
}

namespace lirva::app::components::scaffold::test {

// A page as the frame will hold one: a shelf of artwork tiles and a list of
// song rows, painted from the theme (no screen is built yet).
class FrameStubPage final : public QWidget {
public:
    FrameStubPage(const ui::theme::CustomTheme &theme, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const ui::theme::CustomTheme &theme_;
};

// The mini player bar as the frame will show it under the content: artwork,
// song and artist, and the transport glyphs.
class FrameStubPlayControl final : public QWidget {
public:
    FrameStubPlayControl(const ui::theme::CustomTheme &theme, QWidget *parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override { return {400, 64}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const ui::theme::CustomTheme &theme_;
};

} // namespace lirva::app::components::scaffold::test
