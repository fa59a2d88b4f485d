#pragma once

#include "app/spotify_import/spotify_bloc.h"
#include "app/ui/ui_context.h"
#include "utils/scheduler.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace lirva::app::components {
class LinkActionField;
} // namespace lirva::app::components

namespace lirva::app::ui {
class CustomRefresher;
}

namespace lirva::app::screens::spotify {

struct SpotifyPageDeps {
    ui::UiContext ui;
    std::shared_ptr<spotify_import::SpotifyBloc> bloc;
    // The service's public web host (the field takes links on it only).
    QString webHost;
    // The featured playlists' links.
    QStringList featured;
    // Opens an imported playlist ("sp.p-" + id) or album in their pages.
    std::function<void(const QString &id, const spotify_import::PlaylistSpotify &playlist)>
        openPlaylist;
    std::function<void(const spotify_import::AlbumSpotify &album)> openAlbum;
    // The user's own account of the service: whether it is connected, and
    // the start of its connection in the browser (false when the page could
    // not open). Without them the page has no account row.
    std::function<bool()> accountConnected{};
    std::function<QCoro::Task<bool>()> connectAccount{};
    // Calls `changed` (while `context` lives) when the account got connected.
    std::function<void(QObject *context, std::function<void()> changed)> watchAccount{};
};

// The page of the route "spotify": the import card with the link field, the
// result of the last link (or the waiting progress with its elapsed time,
// or the not-found notice) above the results of the links imported before
// it, and the featured playlists with their own loading, errors and retry.
class SpotifyPage final : public QWidget {
    Q_OBJECT

public:
    SpotifyPage(SpotifyPageDeps deps, std::optional<QString> routeId, QWidget *parent = nullptr);
    ~SpotifyPage() override;

    // Sends the field's text when it is a public playlist or album link of
    // the service; else shows the link message.
    void submit(const std::optional<QString> &value = std::nullopt);
    void load(const std::optional<QString> &id = std::nullopt);
    // The refresh key or pulling past the top: every featured playlist's
    // details again (forced) and the current link again.
    void refresh();
    [[nodiscard]] ui::CustomRefresher *refresher() const { return m_refresher; }
    [[nodiscard]] QString linkText() const { return m_linkText; }
    [[nodiscard]] QString linkMessage() const { return m_linkMessage; }
    [[nodiscard]] components::LinkActionField *field() const { return m_field; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void setupImportCard(QVBoxLayout *column);
    void setupAccount(QVBoxLayout *column);
    void render(const spotify_import::SpotifyState &state);
    void renderResult(const spotify_import::SpotifyState &state);
    void renderFeatured(const std::optional<spotify_import::SpotifyViewModel> &model);
    void tickElapsed();
    void confirmImport(const spotify_import::SpotifyState &state);
    [[nodiscard]] QWidget *featuredRow(const spotify_import::SpotifyHardcodedPlaylistItem &row,
                                       QWidget *parent);
    // The result rows of `import`: its playlist, its album, or both.
    void addImportRows(const spotify_import::SpotifyViewModel &import, bool newest,
                       std::vector<QWidget *> &rows);
    void keepImport(const spotify_import::SpotifyViewModel &model);

    SpotifyPageDeps m_deps;
    QString m_linkText;
    QString m_linkMessage;
    components::LinkActionField *m_field = nullptr;
    ui::CustomRefresher *m_refresher = nullptr;
    QWidget *m_result = nullptr;
    QWidget *m_featured = nullptr;
    QLabel *m_elapsed = nullptr;
    utils::Timer m_ticker;
    QString m_featuredSignature;
    // While the page waits for an import: since when.
    std::optional<qint64> m_waitingSinceMs;
    // Every link this page imported, newest first: a second import adds its
    // row above the first one's instead of taking its place.
    std::vector<spotify_import::SpotifyViewModel> m_imports;
};

} // namespace lirva::app::screens::spotify
