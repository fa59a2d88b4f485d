#pragma once

#include "app/components/apple_interactive_surface.h"
#include "app/components/glyph.h"

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtWidgets/QLabel>

#include <initializer_list>

class QVBoxLayout;

namespace lirva::app::components {
class LirvaIcon;
}
namespace lirva::app::components::onboarding {
class BusyIndicator;
}

namespace lirva::app::screens::share_link {

// A titled group of the share sheet: the title in small upper-case letters
// above a rounded surface that holds the children in a column.
class ShareSheetSection final : public QWidget {
public:
    ShareSheetSection(ui::UiContext ui, const QString &title, QWidget *parent = nullptr);

    void addChild(QWidget *child);
    [[nodiscard]] QString title() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyTheme();

    ui::UiContext ui_;
    QLabel *title_ = nullptr;
    components::AppleInteractiveSurface *group_ = nullptr;
    QVBoxLayout *column_ = nullptr;
};

// One button of the sheet's cards: a glyph and a one-line label, or a busy
// mark in their place. Filled with the accent, tinted with it, outlined, or
// plain (a text button). Disabled, it is greyed out and ignores presses.
class ShareActionButton final : public components::AppleInteractiveSurface {
public:
    enum class Kind {
        filled,
        tinted,
        outlined,
        plain
    };

    ShareActionButton(ui::UiContext ui, std::optional<components::Glyph> glyph,
                      const QString &label, Kind kind, int minHeight, QWidget *parent = nullptr);

    // A missing handler disables the button.
    void setAction(Handler action);
    void setBusy(bool busy);
    void setLabel(const QString &label);
    void setBold(bool bold);

    [[nodiscard]] QString label() const;
    [[nodiscard]] bool isBusy() const { return busy_; }
    [[nodiscard]] bool isActionEnabled() const { return static_cast<bool>(action_); }

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyTheme();

    Kind kind_;
    Handler action_;
    bool busy_ = false;
    bool bold_ = true;
    components::LirvaIcon *glyph_ = nullptr;
    QLabel *label_ = nullptr;
    components::onboarding::BusyIndicator *spinner_ = nullptr;
};

// A rounded square tinted with the accent, holding a mode's glyph.
class ShareIconTile final : public components::AppleInteractiveSurface {
public:
    ShareIconTile(ui::UiContext ui, components::Glyph glyph, QWidget *parent = nullptr);

    void setGlyph(components::Glyph glyph);
    void setMuted(bool muted);
    [[nodiscard]] components::Glyph glyph() const;

private:
    void applyTheme();

    components::LirvaIcon *icon_ = nullptr;
    bool muted_ = false;
};

// A one-line label that ends in an ellipsis where it is too narrow; its
// text stays whole for reading and for assistive technology.
class ShareElidedLabel final : public QLabel {
public:
    explicit ShareElidedLabel(QWidget *parent = nullptr);

    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// Text colours of the sheet, from the theme.
void paintShareLabel(QLabel *label, const QColor &color);

// The leading edge of a text in the widget's direction: a Russian or
// English text starts at the right in a right-to-left layout.
[[nodiscard]] Qt::Alignment shareLeadingAlignment(const QWidget *widget);

// Paints a bordered card of the session section and its texts: `title`
// bold in the on-surface colour, the `lines` under it small in `lineColor`,
// all on the leading edge of `view`.
void paintShareCardTexts(ui::UiContext ui, components::AppleInteractiveSurface *card,
                         const QWidget *view, QLabel *title, std::initializer_list<QLabel *> lines,
                         const QColor &lineColor);

} // namespace lirva::app::screens::share_link
