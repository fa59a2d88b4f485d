#pragma once

#include "app/components/apple_interactive_surface.h"
#include "app/components/glyph.h"
#include "app/share_link/views/share_link_views.h"
#include "app/ui/ui_context.h"

#include <QtCore/QLocale>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace lirva::app::components {
class InputBase;
class LirvaIcon;
} // namespace lirva::app::components
namespace lirva::app::components::sheet {
class BottomSheet;
}

namespace lirva::app::screens::share_link {

// What the create sheet hands on: the name (never blank) and the access mode.
using CreateLinkAction =
    std::function<void(const QString &name, app::share_link::ShareLinkMode mode)>;
// What the rename sheet hands on: the new name, trimmed.
using RenameLinkAction = std::function<void(const QString &name)>;

// The selectable tile of an access mode: icon, title and subtitle stacked;
// the selected one on the primary container with a primary border.
class ShareModeOption final : public components::AppleInteractiveSurface {
    Q_OBJECT

public:
    ShareModeOption(ui::UiContext ui, components::Glyph glyph, const QString &title,
                    const QString &subtitle, Handler onTap, QWidget *parent = nullptr);

    void setSelected(bool selected);
    [[nodiscard]] bool isSelected() const { return selected_; }

private:
    void applyTheme();

    bool selected_ = false;
    components::LirvaIcon *icon_ = nullptr;
    QLabel *title_ = nullptr;
    QLabel *subtitle_ = nullptr;
};

// The content both sheets share: the title, the name field with its error
// line and, for creation, the access mode; Cancel and the sheet's action at
// the bottom. `close` closes the sheet it sits in.
class ShareLinkNameSheet final : public QWidget {
    Q_OBJECT

public:
    // Creation: an empty name, "Control" selected; a blank name is no error.
    static ShareLinkNameSheet *forCreate(ui::UiContext ui, const QLocale &locale,
                                         CreateLinkAction onCreate, std::function<void()> close,
                                         QWidget *parent = nullptr);
    // Renaming: the link's current name; a blank name is refused.
    static ShareLinkNameSheet *forRename(ui::UiContext ui, const QLocale &locale,
                                         const QString &initialName, RenameLinkAction onSave,
                                         std::function<void()> close, QWidget *parent = nullptr);

    // Validates, then hands the name on and closes, or shows why not.
    void submit();

    [[nodiscard]] const std::optional<QString> &errorText() const { return error_; }
    [[nodiscard]] app::share_link::ShareLinkMode mode() const { return mode_; }
    void selectMode(app::share_link::ShareLinkMode mode);
    [[nodiscard]] QLineEdit *nameField() const;
    // How often the error line was redrawn: typing that keeps the result of
    // the check leaves it alone.
    [[nodiscard]] int errorRedraws() const { return errorRedraws_; }

protected:
    void changeEvent(QEvent *event) override;

private:
    enum class Kind {
        create,
        rename
    };
    ShareLinkNameSheet(ui::UiContext ui, const QLocale &locale, Kind kind,
                       const QString &initialName, std::function<void()> close, QWidget *parent);
    void setupTitle();
    void setupField(const QString &initialName);
    void setupModes();
    void setupButtons();
    void onTextChanged(const QString &text);
    void setError(std::optional<QString> error);
    void applyTheme();

    ui::UiContext ui_;
    // The language of the texts and messages: the opener's.
    QLocale locale_;
    Kind kind_;
    std::function<void()> close_;
    CreateLinkAction onCreate_;
    RenameLinkAction onSave_;
    app::share_link::ShareLinkMode mode_ = app::share_link::ShareLinkMode::control;
    std::optional<QString> error_;
    int errorRedraws_ = 0;
    QLabel *title_ = nullptr;
    QLabel *fieldLabel_ = nullptr;
    components::InputBase *field_ = nullptr;
    QLabel *errorLabel_ = nullptr;
    QLabel *modeCaption_ = nullptr;
    ShareModeOption *control_ = nullptr;
    ShareModeOption *listen_ = nullptr;
};

// Opens the create sheet over `context`'s window; `onCreate` gets the name
// and mode when the user creates. The sheet closes itself.
components::sheet::BottomSheet *showCreateLinkSheet(QWidget *context, ui::UiContext ui,
                                                    CreateLinkAction onCreate);
// Opens the rename sheet for a link named `currentName` (empty for none).
components::sheet::BottomSheet *showRenameLinkSheet(QWidget *context, ui::UiContext ui,
                                                    const QString &currentName,
                                                    RenameLinkAction onSave);

} // namespace lirva::app::screens::share_link
