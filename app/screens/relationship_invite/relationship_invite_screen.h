#pragma once

#include "app/share_link/relationships/relationship_invite_calls.h"
#include "app/share_link/views/relationship_views.h"
#include "app/ui/ui_context.h"

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace lirva::app::components {
class InputBase;
class LinkActionButton;
class LirvaIcon;
class ModernStatePanel;
} // namespace lirva::app::components

namespace lirva::app::screens::relationship_invite {

// The preview and acceptance calls, over the backend in the app.
using app::share_link::relationships::RelationshipInviteCalls;

struct RelationshipInviteScreenDeps {
    ui::UiContext ui;
    // The token the route handed over (may be empty).
    QString initialInput;
    // The close button's action: the page passes the router's pop, which
    // never removes the last page.
    std::function<void()> close;
    // Without them (no backend client) the check button stays disabled.
    std::optional<RelationshipInviteCalls> calls;
    // The product's web host, for the example link in the field's hint.
    QString webHost;
};

// Accepts a family or friend invitation someone else created: the person
// pastes the one-time link or its code, the screen shows who invites to
// what (and whether it can still be accepted) and accepts it on request.
// An invitation link that opened the app arrives with its token filled in,
// and its preview loads at once. Only the newest preview request's answer is
// shown; answers that arrive after the screen is gone are dropped.
class RelationshipInviteScreen final : public QWidget {
    Q_OBJECT

public:
    // What the screen shows, as its fields say.
    struct State {
        QString token;
        std::optional<app::share_link::RelationshipInvitePreviewView> preview;
        int loadGeneration = 0;
        bool loading = false;
        bool accepting = false;
        bool accepted = false;
        std::optional<QString> error;
    };

    explicit RelationshipInviteScreen(RelationshipInviteScreenDeps deps, QWidget *parent = nullptr);
    ~RelationshipInviteScreen() override;

    [[nodiscard]] const State &state() const { return state_; }
    [[nodiscard]] components::InputBase *input() const { return input_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void setupView();
    void setupInput();
    void applyTexts();
    void render();
    void renderPanel();
    void renderStatus();
    void addPreview(QVBoxLayout *column);
    void addError(QVBoxLayout *column);

    void previewInput();
    void load(QString token);
    void accept();
    void close();
    [[nodiscard]] QCoro::Task<void> loadAsync(QString token, int generation);
    [[nodiscard]] QCoro::Task<void> acceptAsync(QString token);

    [[nodiscard]] bool russian() const;
    [[nodiscard]] QString text(const char *english, const char *russian) const;
    [[nodiscard]] QString languageCode() const;

    ui::UiContext ui_;
    std::function<void()> close_;
    std::optional<RelationshipInviteCalls> calls_;
    QString webHost_;
    State state_;

    QWidget *host_ = nullptr;
    QGridLayout *hostGrid_ = nullptr;
    components::ModernStatePanel *panel_ = nullptr;
    QString panelSignature_;
    QWidget *extra_ = nullptr;
    QWidget *inputSection_ = nullptr;
    QLabel *inputLabel_ = nullptr;
    components::LirvaIcon *linkIcon_ = nullptr;
    components::InputBase *input_ = nullptr;
    components::LinkActionButton *check_ = nullptr;
    QHBoxLayout *checkRow_ = nullptr;
    QWidget *status_ = nullptr;
    QWidget *closeButton_ = nullptr;
};

} // namespace lirva::app::screens::relationship_invite
