#pragma once

#include "app/share_link/share_link_state.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <functional>

namespace lirva::app::components {
class InputBase;
class LirvaIcon;
} // namespace lirva::app::components

namespace lirva::app::screens::share_link {

class ShareActionButton;
class ShareSheetSection;

// The share sheet's "Join session" card: a field for a pasted share link or
// code and two buttons, "Listen" (play here) and "Remote" (remote control
// only). It does not read the text: its owner gets the text as typed and
// the chosen mode. While the field has the focus it keeps itself in view
// above the keyboard (scrolled to a third of its scroll area).
class JoinByLinkCard final : public QWidget {
    Q_OBJECT

public:
    using Submit = std::function<void(const QString &text, app::share_link::ShareJoinMode mode)>;

    // `webHost` is the host of share links, shown in the placeholder.
    JoinByLinkCard(ui::UiContext ui, const QString &webHost, Submit onSubmit,
                   QWidget *parent = nullptr);

    // The bloc is busy: the field and both buttons are disabled, the
    // buttons show a busy mark.
    void setLoading(bool loading);
    [[nodiscard]] bool isLoading() const { return loading_; }
    [[nodiscard]] QString text() const;
    [[nodiscard]] bool canSubmit() const;

    // "Remote" / "Пульт".
    [[nodiscard]] static QString remoteControlLabel(const QLocale &locale);

protected:
    void changeEvent(QEvent *event) override;

private:
    void setupField(const QString &webHost);
    void setupButtons();
    void refresh();
    void submit(app::share_link::ShareJoinMode mode);

    ui::UiContext ui_;
    Submit onSubmit_;
    bool loading_ = false;
    ShareSheetSection *section_ = nullptr;
    components::LirvaIcon *linkIcon_ = nullptr;
    components::InputBase *input_ = nullptr;
    ShareActionButton *listen_ = nullptr;
    ShareActionButton *remote_ = nullptr;
};

} // namespace lirva::app::screens::share_link
