#pragma once

#include "app/catalogue/music_link.h"
#include "app/ui/ui_context.h"
#include "utils/scheduler.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace lirva::app::catalogue {
class AppleMusicLinkProvider;
}
namespace lirva::app::components {
class LinkActionField;
class LinearProgress;
} // namespace lirva::app::components

namespace lirva::app::screens::link_opener {

// What the opener's actions do, given by its page.
struct LinkOpenerActions {
    std::function<void(const apple::SongPtr &song)> playSong;
    std::function<void(const apple::Album &album, const catalogue::AppleMusicLinkTarget &target)>
        openAlbum;
    std::function<void(const apple::Playlist &playlist,
                       const catalogue::AppleMusicLinkTarget &target)>
        openPlaylist;
    std::function<void(const catalogue::AppleMusicLinkTarget &target)> playStation;
    // A link of another kind this app opens itself (its own share links, the
    // second streaming service's): true when it was opened.
    std::function<bool(const QString &link)> openOther;
};

// The music-link opener: the intro, the link field with its action, the
// state of the last submit (progress, error, preview of what the link
// names), the history storage error and the history of opened links.
// Everything shown comes from the provider, which outlives the screen.
class LinkOpenerScreen final : public QWidget {
    Q_OBJECT

public:
    LinkOpenerScreen(ui::UiContext ui, catalogue::AppleMusicLinkProvider &provider,
                     LinkOpenerActions actions, std::optional<QString> initialLink,
                     QWidget *parent = nullptr);
    ~LinkOpenerScreen() override;

    // Takes the focus off the field and submits the link.
    void load(const QString &link);
    [[nodiscard]] components::LinkActionField *field() const { return m_field; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void setupIntro();
    void setupField();
    void render();
    void renderPreview(const catalogue::AppleMusicLinkResult &result);
    void renderHistory();
    void loadInitialLink();
    [[nodiscard]] QString errorText() const;
    [[nodiscard]] QWidget *errorCard(const QString &text, const QString &key);

    ui::UiContext m_ui;
    catalogue::AppleMusicLinkProvider &m_provider;
    LinkOpenerActions m_actions;
    std::optional<QString> m_initialLink;
    QWidget *m_columnBox = nullptr;
    QVBoxLayout *m_column = nullptr;
    components::LinkActionField *m_field = nullptr;
    components::LinearProgress *m_progress = nullptr;
    utils::Timer m_progressTimer;
    QWidget *m_state = nullptr;
    QVBoxLayout *m_stateColumn = nullptr;
};

} // namespace lirva::app::screens::link_opener
