/*
 * Keeps a heart button in step with the backend's favourite list. Construction draws it disabled
 * and starts one load; when that ends the button is enabled, and each later press runs one save or
 * remove through toggleAsync(). Both coroutines share m_favorite and m_busy and finish by clearing
 * m_busy and calling render(), which turns those two fields into label, colour and enabled state.
 * The busy flag keeps the load and the changes from overlapping.
 */
#include "app/screens/playlist/favorite_playlist_button.h"

#include "app/components/custom_snack_bar.h"
#include "app/components/glyph.h"
#include "app/l10n/custom_localization.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"
#include "app/ui/theme/ui_kit_styles.h"
#include "utils/spawn.h"

#include <QtCore/QPointer>

namespace lirva::app::screens::playlist {
namespace {

components::IconButtonOptions favoriteButtonOptions() {
    components::IconButtonOptions options;
    options.key = QStringLiteral("favorite_playlist_button");
    options.onDark = true;
    return options;
}

} // namespace

bool isFavoritePlaylistRow(const utils::Json &row, const QString &id, const QString &storeFront) {
    if (!row.is_object()) {
        return false;
    }
    // A field that is missing or not a string reads as a null QString, so a malformed row is
    // compared like any other instead of failing at get().
    const auto text = [&row](const char *key) {
        const auto found = row.find(key);
        return found != row.end() && found->is_string()
                   ? QString::fromStdString(found->get<std::string>())
                   : QString();
    };
    return text("playlistId") == id && text("storeFront") == storeFront;
}

FavoritePlaylistButton::FavoritePlaylistButton(ui::UiContext ui, FavoritePlaylistBackend backend,
                                               QString id, QString storeFront,
                                               std::optional<QString> name,
                                               std::optional<QString> imageUrl, QWidget *parent)
    : BaseIconButton(ui, components::Glyph::favorite, l10n::CustomLocalization().favoritePlaylist(),
                     favoriteButtonOptions(), parent)
    , m_ui(ui)
    , m_backend(std::move(backend))
    , m_id(std::move(id))
    , m_storeFront(std::move(storeFront))
    , m_name(std::move(name))
    , m_imageUrl(std::move(imageUrl)) {
    setExtraTapAction([this]() { toggle(); });
    connect(&m_ui.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { render(); });
    render();
    // Started last, because the load may run at once and end in render(), which needs the members
    // and the tap action in place.
    utils::spawn(loadAsync());
}

void FavoritePlaylistButton::render() {
    const l10n::CustomLocalization texts;
    const QString label = m_favorite ? texts.removeFavoritePlaylist() : texts.favoritePlaylist();
    setSemanticLabel(label);
    setTooltipText(label);
    // The set has one heart: a favourite is the accent, the rest the kit's
    // plain glyph colour, like the buttons beside it (light while the
    // artwork is under the toolbar).
    if (m_favorite) {
        setGlyphColor(m_ui.theme.colors().primary);
    } else {
        clearGlyphColor();
    }
    setEnabled(!m_busy);
    // A theme change also comes through here, so this signal can fire with neither the favourite
    // nor the busy state changed.
    emit stateChanged();
}

void FavoritePlaylistButton::toggle() {
    // Covers calls made from code too, since a disabled button stops only the user's presses.
    if (m_busy) {
        return;
    }
    utils::spawn(toggleAsync());
}

QCoro::Task<void> FavoritePlaylistButton::loadAsync() {
    // The button may be destroyed while the call is awaited, so no member is touched after the
    // await until this pointer has been checked.
    QPointer<FavoritePlaylistButton> self(this);
    std::vector<utils::Json> rows;
    bool loaded = false;
    try {
        if (m_backend.list) {
            rows = co_await m_backend.list();
            loaded = true;
        }
    } catch (const std::exception &) {
        // The button becomes usable and keeps its state.
    }
    if (!self) {
        co_return;
    }
    if (loaded) {
        m_favorite = std::any_of(rows.begin(), rows.end(), [this](const utils::Json &row) {
            return isFavoritePlaylistRow(row, m_id, m_storeFront);
        });
    }
    m_busy = false;
    render();
}

QCoro::Task<void> FavoritePlaylistButton::toggleAsync() {
    QPointer<FavoritePlaylistButton> self(this);
    // Set before the first await, so a second toggle() returns early while this change is running.
    m_busy = true;
    render();
    bool accepted = false;
    try {
        if (m_favorite && m_backend.remove) {
            accepted = co_await m_backend.remove(m_id, m_storeFront);
        } else if (!m_favorite && m_backend.save) {
            accepted = co_await m_backend.save(m_imageUrl, m_name, m_id, m_storeFront);
        }
    } catch (const std::exception &) {
        accepted = false;
    }
    if (!self) {
        co_return;
    }
    // A refusal, an exception and a missing backend function all arrive here as false: the heart
    // keeps its state and the message is shown.
    if (accepted) {
        m_favorite = !m_favorite;
    } else {
        components::CustomSnackBar::showMessage(
            l10n::CustomLocalization().favoritePlaylistFailed());
    }
    m_busy = false;
    render();
}

} // namespace lirva::app::screens::playlist
