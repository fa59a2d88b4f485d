#pragma once

#include "app/ui/kit_accessible.h"
#include "app/ui/x_theme.h"

#include <QtWidgets/QWidget>

#include <optional>

namespace lirva::app::apple {
struct Artwork;
}
namespace lirva::app::ui::theme {
class CustomTheme;
}

namespace lirva::app::components::cards {

// Wrapping text over artwork: the decorated style's font, colour and faint
// halo, at most `maxLines` lines (0 for no limit) with an ellipsis on the
// last, optionally on the soft standard shadow box (radius 12) that keeps it
// readable on any picture. Mirrors in right-to-left layouts.
class ShadowedText : public QWidget {
    Q_OBJECT

public:
    ShadowedText(const QString &text, ui::DecoratedTextStyle style, int maxLines, bool shadowBox,
                 QWidget *parent = nullptr);

    [[nodiscard]] const QString &text() const { return m_text; }
    [[nodiscard]] QColor color() const { return m_style.color; }
    [[nodiscard]] bool hasShadowBox() const { return m_shadowBox; }
    void setColor(const QColor &color);
    // Leading by default; mirrored in right-to-left layouts.
    void setTextAlignment(Qt::Alignment alignment);
    // Reserve this many lines however short the text (0: as many as used).
    void setReservedLines(int lines);
    // The lines the text takes at `width`, after the line limit.
    [[nodiscard]] int lineCount(int width) const;

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    [[nodiscard]] QFont textFont() const;
    void ensureShadowBox();
    [[nodiscard]] std::vector<QString> layoutLines(int width) const;

    QString m_text;
    ui::DecoratedTextStyle m_style;
    int m_maxLines;
    bool m_shadowBox;
    Qt::Alignment m_alignment = Qt::AlignLeading;
    int m_reservedLines = 0;
    // Paints the shadow box on the parent, around this view.
    QWidget *m_halo = nullptr;
};

// A curator's name over artwork: the curator style in white, wrapping, at
// most 2 lines, on the shadow box. `make` gives none for no name.
class CuratorName final {
public:
    [[nodiscard]] static ShadowedText *make(const ui::theme::CustomTheme &theme,
                                            const std::optional<QString> &name,
                                            const apple::Artwork *artwork,
                                            QWidget *parent = nullptr);
};

// A resource's description: the description style for the artwork (`colour`
// overrides it), wrapping; on the shadow box when drawn over the image.
class Description final {
public:
    [[nodiscard]] static ShadowedText *make(const ui::theme::CustomTheme &theme,
                                            const std::optional<QString> &text,
                                            const apple::Artwork *artwork,
                                            std::optional<QColor> colour, bool onImage,
                                            QWidget *parent = nullptr);
};

// The explicit-content mark: the explicit glyph at 24 in onSurface at 72 %,
// with the white glyph halo on dark themes and over images, else the dark
// one. Announced as an image "Explicit lyrics" with the same tooltip. Key
// "explicit_content_icon". `make` gives none when the flag is not set.
class ExplicitContent final
    : public QWidget
    , public ui::KitAccessible {
    Q_OBJECT

public:
    ExplicitContent(const ui::theme::CustomTheme &theme, bool onImage, QWidget *parent = nullptr);
    [[nodiscard]] static ExplicitContent *make(const ui::theme::CustomTheme &theme, bool isExplicit,
                                               bool onImage, QWidget *parent = nullptr);
    // The halo's colour argument: white for dark themes and images, else none.
    [[nodiscard]] static std::optional<QColor> haloBase(bool darkTheme, bool onImage);

    [[nodiscard]] QSize sizeHint() const override;
    QAccessible::Role accessibleRole() const override { return QAccessible::Graphic; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const ui::theme::CustomTheme &m_theme;
    bool m_onImage;
};

} // namespace lirva::app::components::cards
