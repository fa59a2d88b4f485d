/*
 * Loads a playlist owner's rating summary as JSON and turns the outcome into a row under the
 * owner's name: count chips, a note that the ratings are hidden, or a retry button. Construction,
 * showing again after a hide and a tap on retry all go through reload(), which numbers the
 * request. loadAsync() drops an answer whose number is no longer the latest, stores the result and
 * has render() rebuild the row before summaryChanged goes out. The owner's name is built once and
 * is not touched by a load.
 */
#include "app/screens/playlist/playlist_author_ratings.h"

#include "app/components/apple_interactive_surface.h"
#include "app/components/glyph.h"
#include "app/components/lirva_icon.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/playlist/playlist_start_label.h"
#include "app/screens/playlist/playlist_style.h"
#include "app/ui/layout_items.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"
#include "utils/spawn.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::playlist {

PlaylistAuthorRatings::PlaylistAuthorRatings(ui::UiContext ui, PlaylistAuthorSummaryLoad load,
                                             QString playlistId, QString storeFront,
                                             std::optional<QString> curatorName,
                                             std::function<void(bool)> open, QWidget *parent)
    : QWidget(parent)
    , m_ui(ui)
    , m_load(std::move(load))
    , m_playlistId(std::move(playlistId))
    , m_storeFront(std::move(storeFront))
    , m_open(std::move(open)) {
    setObjectName(QStringLiteral("playlist_author_summary"));
    const auto &theme = ui.theme.theme();
    auto *column = ui::marginlessColumn(this, 4);
    const l10n::CustomLocalization texts;
    // An empty name counts as missing, so the line is not left blank.
    const QString name =
        curatorName && !curatorName->isEmpty() ? *curatorName : texts.playlistAuthorTitle();
    auto *owner = new components::AppleInteractiveSurface(ui, this);
    owner->setObjectName(QStringLiteral("playlist_author_open"));
    owner->setCursor(Qt::PointingHandCursor);
    owner->setSemanticLabel(name);
    owner->setTooltipText(texts.openPlaylistAuthor());
    ui::theme::TextStyle style = theme.text.titleMedium;
    style.weight = QFont::DemiBold;
    QLabel *line = PlaylistStartLabel::styled(name, theme.font(style), theme.onArtwork, owner,
                                              QStringLiteral("playlist_expanded_curator"));
    owner->setChild(line);
    // The tab is picked at the tap, not here: the summary comes in later and can change what
    // opensLikes() answers.
    owner->setOnTap([this]() {
        if (m_open) {
            m_open(opensLikes());
        }
    });
    column->addWidget(owner, 0, Qt::AlignLeading);
    // render() empties and refills this row through its layout, so both must exist before the
    // reload() that ends the constructor.
    m_extra = new QWidget(this);
    new QHBoxLayout(m_extra);
    m_extra->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_extra, 0, Qt::AlignLeading);
    reload();
}

// Tests whether a count is there, not its size: 0 likes still opens the likes. With no summary, or
// with neither count, the answer is likes too; only a missing liked count beside a present
// disliked one gives false.
bool PlaylistAuthorRatings::opensLikes() const {
    if (!m_summary || m_summary->likedArtistCount) {
        return true;
    }
    return !m_summary->dislikedArtistCount.has_value();
}

// Raising the number makes any load still under way stale. If request 1 answers after request 2
// was started, 1 != 2 and its answer is dropped.
void PlaylistAuthorRatings::reload() {
    utils::spawn(loadAsync(++m_generation));
}

// The constructor has already started a load, so the first show does not start another; only a
// show that follows a hide does.
void PlaylistAuthorRatings::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (m_wasHidden) {
        m_wasHidden = false;
        reload();
    }
}

void PlaylistAuthorRatings::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    m_wasHidden = true;
}

QCoro::Task<void> PlaylistAuthorRatings::loadAsync(quint64 generation) {
    // The widget can be destroyed while the load is suspended, so this guard is taken before the
    // first co_await.
    QPointer<PlaylistAuthorRatings> self(this);
    std::optional<utils::Json> answer;
    bool failed = false;
    try {
        if (m_load) {
            answer = co_await m_load(m_storeFront, m_playlistId);
        }
        // No load function, an empty answer and a thrown std::exception all end up as the same
        // failure.
        if (!answer) {
            failed = true;
        }
    } catch (const std::exception &) {
        failed = true;
    }
    // The guard is tested first because m_generation is itself a member and can't be read once the
    // widget is gone.
    if (!self || generation != m_generation) {
        co_return;
    }
    m_failed = failed;
    // A failure leaves the earlier summary in place, so opensLikes() still goes by the last counts
    // while the row shows the retry.
    if (!failed) {
        m_summary = PlaylistAuthorSummary::fromJson(*answer);
    }
    render();
    emit summaryChanged();
}

void PlaylistAuthorRatings::render() {
    QLayout *row = m_extra->layout();
    ui::deleteLayoutItems(*row);
    const auto &theme = m_ui.theme.theme();
    const l10n::CustomLocalization texts;
    const QColor soft = ui::theme::faded(theme.onArtwork, kPlaylist.chipAlpha);
    const QFont font = theme.font(theme.text.bodyMedium);
    // Failure is checked before the summary, since an older summary may still be held. m_failed
    // changes only when an answer is accepted, so the retry stays visible while the new load runs.
    if (m_failed) {
        auto *retry = new components::AppleInteractiveSurface(m_ui, m_extra);
        retry->setObjectName(QStringLiteral("playlist_author_retry"));
        retry->setCursor(Qt::PointingHandCursor);
        auto *box = new QWidget(retry);
        auto *line = new QHBoxLayout(box);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(new components::LirvaIcon(components::Glyph::rotate,
                                                  QFontInfo(font).pixelSize() + 2, soft, box));
        line->addWidget(PlaylistStartLabel::styled(
            texts.errorHttp() + QLatin1Char(' ') + texts.liveActivityRetry(), font, soft, box, {}));
        retry->setChild(box);
        retry->setOnTap([this]() { reload(); });
        row->addWidget(retry);
        return;
    }
    if (!m_summary) {
        return;
    }
    // The lambda uses the colour and font of this render() by reference, so it must not outlive
    // the call.
    const auto chip = [&](const QString &label, int count, components::Glyph glyph, bool likes,
                          const QString &key) {
        auto *surface = new components::AppleInteractiveSurface(m_ui, m_extra);
        surface->setObjectName(key);
        surface->setCursor(Qt::PointingHandCursor);
        const QString tip = label + QStringLiteral(": ") + QString::number(count);
        surface->setSemanticLabel(tip);
        surface->setTooltipText(tip);
        surface->setMinimumExtent(QSize(kPlaylist.chipMinWidth, kPlaylist.chipMinHeight));
        auto *box = new QWidget(surface);
        auto *line = ui::marginlessRow(box, 6);
        line->addWidget(
            new components::LirvaIcon(glyph, QFontInfo(font).pixelSize() + 2, soft, box));
        line->addWidget(PlaylistStartLabel::styled(QString::number(count), font, soft, box, {}));
        surface->setChild(box);
        // The tap handler runs long after render() has returned, so it takes its tab by value.
        surface->setOnTap([this, likes]() {
            if (m_open) {
                m_open(likes);
            }
        });
        row->addWidget(surface);
    };
    // A count of 0 still gets its chip; only a count the summary lacks is left out.
    if (m_summary->likedArtistCount) {
        chip(texts.authorLikesTab(), *m_summary->likedArtistCount, components::Glyph::thumbUp, true,
             QStringLiteral("playlist_author_likes"));
    }
    if (m_summary->dislikedArtistCount) {
        chip(texts.authorDislikesTab(), *m_summary->dislikedArtistCount,
             components::Glyph::thumbDown, false, QStringLiteral("playlist_author_dislikes"));
    }
    if (!m_summary->likedArtistCount && !m_summary->dislikedArtistCount) {
        auto *hidden = PlaylistStartLabel::styled(texts.authorRatingsHidden(), font, soft, m_extra,
                                                  QStringLiteral("playlist_author_hidden"));
        hidden->setWordWrap(true);
        row->addWidget(hidden);
    }
}

} // namespace lirva::app::screens::playlist
