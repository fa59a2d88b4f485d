#pragma once

#include "app/components/apple_interactive_surface.h"
#include "app/components/glyph.h"

#include <QtCore/QString>

#include <functional>

class QDialog;
class QLabel;
class QVBoxLayout;

namespace lirva::app::components {
class LirvaIcon;
}

namespace lirva::app::screens::share_link {

class ShareElidedLabel;

// The placeholder of an empty or unavailable section of the share-links
// overview: a muted glyph, a bold title and a muted subtitle in a bordered
// rounded box.
class ShareTabEmptyState final : public components::AppleInteractiveSurface {
    Q_OBJECT

public:
    ShareTabEmptyState(ui::UiContext ui, components::Glyph glyph, const QString &title,
                       const QString &subtitle, QWidget *parent = nullptr);

    [[nodiscard]] QString title() const;
    [[nodiscard]] QString subtitle() const;

private:
    void applyTheme();

    components::LirvaIcon *icon_ = nullptr;
    QLabel *title_ = nullptr;
    QLabel *subtitle_ = nullptr;
};

// A button of the tabs: a glyph and a one-line label, centred, on the base
// colour (filled) or on a light tint of it. The base is the accent, or the
// error colour for a destructive action. Without an action it is disabled:
// faint content on a faint ground.
class ShareSoftButton final : public components::AppleInteractiveSurface {
    Q_OBJECT

public:
    struct Look {
        bool filled = false;
        bool destructive = false;
        // Opacity of the on-surface colour for a disabled button's content.
        double disabledContent = 0.30;
    };

    ShareSoftButton(ui::UiContext ui, components::Glyph glyph, const QString &label, Look look,
                    QWidget *parent = nullptr);

    // A missing action disables the button.
    void setAction(Handler action);
    void setLabel(const QString &label);
    // A small busy mark in place of the glyph.
    void setBusy(bool busy);
    [[nodiscard]] QString label() const;
    [[nodiscard]] bool hasAction() const { return static_cast<bool>(action_); }
    [[nodiscard]] bool isBusy() const { return busy_; }
    [[nodiscard]] const Look &look() const { return look_; }

private:
    void applyTheme();

    Look look_;
    Handler action_;
    bool busy_ = false;
    components::LirvaIcon *icon_ = nullptr;
    QWidget *spinner_ = nullptr;
    QLabel *label_ = nullptr;
};

// A compact icon-only action (18-pixel glyph in at least 32 by 32) with its
// tooltip; disabled without an action.
class ShareIconAction final : public components::AppleInteractiveSurface {
    Q_OBJECT

public:
    ShareIconAction(ui::UiContext ui, components::Glyph glyph, const QString &tooltip,
                    Handler action, bool destructive = false, QWidget *parent = nullptr);

    [[nodiscard]] bool hasAction() const { return static_cast<bool>(action_); }
    [[nodiscard]] QString tooltip() const { return tooltip_; }
    [[nodiscard]] components::Glyph glyph() const { return glyph_; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyTheme();

    components::Glyph glyph_;
    QString tooltip_;
    Handler action_;
    bool destructive_;
    components::LirvaIcon *icon_ = nullptr;
};

// A plain text button of a card: a glyph and a label in the accent tone (or
// the error tone), without a fill; disabled without an action.
class ShareCardTextButton final : public components::AppleInteractiveSurface {
    Q_OBJECT

public:
    ShareCardTextButton(ui::UiContext ui, components::Glyph glyph, const QString &label,
                        Handler action, bool destructive = false, QWidget *parent = nullptr);

    [[nodiscard]] QString label() const;
    [[nodiscard]] bool hasAction() const { return static_cast<bool>(action_); }

private:
    void applyTheme();

    Handler action_;
    bool destructive_;
    components::LirvaIcon *icon_ = nullptr;
    QLabel *label_ = nullptr;
};

// A thin bar of unknown progress, 2 high, for a list that is loading.
[[nodiscard]] QWidget *shareTabLoadingBar(ui::UiContext ui, const QString &key, QWidget *parent);

// Makes `dialog` a modal card `width` wide over its parent window, in that
// window's language and reading direction, and returns its padded column.
[[nodiscard]] QVBoxLayout *shareDialogColumn(QDialog &dialog, int width);

// Paints such a dialog in `ui`'s theme: the surface behind it, its bold
// title and its message in the on-surface colour.
void paintShareDialog(ui::UiContext ui, QDialog &dialog, QLabel *title, QLabel *message);

} // namespace lirva::app::screens::share_link
