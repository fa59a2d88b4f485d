/*
 * Loads the listening history of one shared invitation and shows it in a bottom sheet, where
 * tapping a track starts it in the user's own player. A refresh starts an asynchronous load, and
 * its result selects one page of a stacked layout: loading, failed, or a data page that also
 * covers the empty history. The data page is never patched in place: a new view, a theme or
 * direction change, or a track starting or ceasing to start builds it again from the stored view.
 * A tap runs a second asynchronous path that looks songs up by ISRC, hands them to the player and
 * closes the sheet. Both paths may outlive the sheet, so they copy what they need before
 * suspending and check a guarded pointer afterwards.
 */
#include "app/screens/share_link/share_playback_history_sheet.h"

#include "app/components/apple_interactive_surface.h"
#include "app/components/base_icon_button.h"
#include "app/components/custom_snack_bar.h"
#include "app/components/images/music_image.h"
#include "app/components/kit_button.h"
#include "app/components/lirva_icon.h"
#include "app/components/onboarding/busy_indicator.h"
#include "app/components/sheet/bottom_sheet.h"
#include "app/components/state_panels.h"
#include "app/l10n/custom_localization.h"
#include "app/playback/current_play_model.h"
#include "app/playback/song_play_port.h"
#include "app/screens/share_link/share_inline_text.h"
#include "app/screens/share_link/share_playback_history_style.h"
#include "app/screens/share_link/share_view_text.h"
#include "app/ui/plain_scroll_area.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"
#include "utils/logger.h"
#include "utils/logger_di.h"
#include "utils/spawn.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace lirva::app::screens::share_link {

namespace {

using app::shared_playback::PublicShareHistoryItem;
using app::shared_playback::PublicShareView;
using components::AppleInteractiveSurface;
using components::Glyph;
using components::LirvaIcon;
using components::sheet::BottomSheet;

const auto &historyStyle = kSharePlaybackHistory;
const QString kHistoryLogTag = QStringLiteral("SharePlaybackHistory");

// A thin line across the sheet, starting `indent` past the leading edge.
class HistoryDivider final : public QWidget {
public:
    HistoryDivider(ui::UiContext ui, int indent, QWidget *parent)
        : QWidget(parent), ui_(ui), indent_(indent) {
        // Only the height is fixed; the width comes from the column, so the indent has to be
        // applied while painting.
        setFixedHeight(historyStyle.hairline);
        connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        QRect line = rect();
        // Only the leading edge moves, so the line still reaches the trailing edge. With a width
        // of 300 and an indent of 60, left to right covers x 60 to 299 and right to left covers 0
        // to 239, which is 240 pixels either way.
        if (layoutDirection() == Qt::RightToLeft) {
            line.setRight(line.right() - indent_);
        } else {
            line.setLeft(line.left() + indent_);
        }
        p.fillRect(line, ui_.theme.theme().colors.outlineVariant);
    }

private:
    ui::UiContext ui_;
    int indent_;
};

// The artwork of a track, or a music note where there is none or it failed.
class HistoryArtwork final : public QWidget {
public:
    HistoryArtwork(ui::UiContext ui, const std::optional<QString> &url, QWidget *parent)
        : QWidget(parent), ui_(ui) {
        setFixedSize(historyStyle.artwork, historyStyle.artwork);
        note_ = new LirvaIcon(Glyph::musicNote, historyStyle.artworkGlyph, {}, this);
        // Centres the glyph by hand, as the artwork has a fixed size and no layout.
        note_->setGeometry((historyStyle.artwork - historyStyle.artworkGlyph) / 2,
                           (historyStyle.artwork - historyStyle.artworkGlyph) / 2,
                           historyStyle.artworkGlyph, historyStyle.artworkGlyph);
        // A URL of blanks counts as none: no image is created, image_ stays null and the note is
        // what shows.
        if (url && !url->trimmed().isEmpty()) {
            image_ = new components::images::MusicImage(ui_.theme, this);
            image_->setObjectName(QStringLiteral("share_playback_history_artwork"));
            image_->setGeometry(rect());
            image_->setImageWidth(historyStyle.artwork);
            image_->setCornerRadius(historyStyle.artworkRadius);
            image_->setUrlTemplate(*url);
            // The note gives way as soon as there is a URL, not when the picture arrives, so while
            // the image loads neither the note nor its background is drawn.
            note_->hide();
            // Exactly one of image and note is visible after each phase change. Every phase other
            // than failed brings the image back, so a failure is not final if the image later
            // enters another phase.
            connect(image_, &components::images::MusicImage::phaseChanged, this,
                    [this](components::images::MusicImage::Phase phase) {
                        const bool failed = phase == components::images::MusicImage::Phase::failed;
                        image_->setVisible(!failed);
                        note_->setVisible(failed);
                    });
        }
        connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { applyTheme(); });
        applyTheme();
    }

    [[nodiscard]] bool showsNote() const { return note_->isVisibleTo(this); }

protected:
    void paintEvent(QPaintEvent *) override {
        // The rounded background belongs to the note alone. isVisibleTo asks whether the note
        // would show if this widget did, so the answer does not depend on whether the sheet itself
        // is on screen yet.
        if (!note_->isVisibleTo(this)) {
            return;
        }
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ui_.theme.theme().colors.surfaceContainer);
        p.drawRoundedRect(QRectF(rect()), historyStyle.artworkRadius, historyStyle.artworkRadius);
    }

private:
    void applyTheme() {
        note_->setColor(ui_.theme.theme().colors.onSurfaceVariant);
        update();
    }

    ui::UiContext ui_;
    LirvaIcon *note_ = nullptr;
    components::images::MusicImage *image_ = nullptr;
};

// One played track: artwork, title, artist, what it is now, and at the
// trailing edge the author's rating and the play mark (or the busy mark
// while it starts).
class HistoryTile final : public AppleInteractiveSurface {
public:
    // Builds the whole row once for a fixed state; a change of the current or starting track needs
    // a new tile. An empty onTap means the track cannot be played, which removes the play mark and
    // may add a status line. tappable_ is taken from onTap before the handler is moved away
    // further down.
    HistoryTile(ui::UiContext ui, const PublicShareHistoryItem &item, bool playing,
                const SharePlaybackHistorySheet::Texts &texts, Handler onTap, QWidget *parent)
        : AppleInteractiveSurface(ui, parent), current_(item.isCurrent), tappable_(bool(onTap)) {
        setObjectName(QStringLiteral("share_playback_history_tile_") + item.id);
        auto *row = new QWidget(this);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(historyStyle.tileGap);
        line->addWidget(new HistoryArtwork(ui, item.artworkUrl, row));
        auto *lines = new QVBoxLayout;
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(historyStyle.lineGap);
        const QString name = item.name.value_or(QString());
        title_ = new QLabel(row);
        title_->setObjectName(QStringLiteral("share_playback_history_title"));
        // A missing or blank name falls back to the catalogue id, so the row and its accessible
        // label still identify the track.
        fullTitle_ = name.trimmed().isEmpty() ? item.catalogId : name;
        title_->setText(fullTitle_);
        title_->setMinimumWidth(0);
        artistText_ = item.artistName.value_or(QString());
        artist_ = new QLabel(artistText_, row);
        artist_->setObjectName(QStringLiteral("share_playback_history_artist"));
        lines->addWidget(title_);
        lines->addWidget(artist_);
        // Being current outranks lacking an ISRC: a current track without one reads as now playing
        // and simply has no play mark. A playable track that is not current gets no status line,
        // and status_ stays null.
        if (item.isCurrent) {
            status_ = new QLabel(texts.nowPlaying, row);
        } else if (!tappable_) {
            status_ = new QLabel(texts.noIsrc, row);
        }
        if (status_ != nullptr) {
            status_->setObjectName(QStringLiteral("share_playback_history_status"));
            lines->addWidget(status_);
        }
        line->addLayout(lines, 1);
        // While the track starts, the spinner takes the place of both the rating and the play
        // mark, so liked_, disliked_ and play_ all stay null in that form of the tile.
        if (playing) {
            auto *spinner = new components::onboarding::BusyIndicator(ui, row);
            spinner->setObjectName(QStringLiteral("share_playback_history_starting"));
            spinner->setFixedSize(historyStyle.spinner, historyStyle.spinner);
            line->addWidget(spinner);
        } else {
            auto *marks = new QHBoxLayout;
            marks->setContentsMargins(0, 0, 0, 0);
            marks->setSpacing(historyStyle.markGap);
            // Only 1 and -1 draw a mark. A missing rating becomes 0 and, like any other number,
            // shows nothing.
            const qint64 rating = item.authorRating.value_or(0);
            if (rating == 1) {
                liked_ = new LirvaIcon(Glyph::favorite, historyStyle.mark, {}, row);
                liked_->setObjectName(QStringLiteral("share_playback_history_liked"));
                marks->addWidget(liked_);
            } else if (rating == -1) {
                disliked_ = new LirvaIcon(Glyph::thumbDown, historyStyle.mark, {}, row);
                disliked_->setObjectName(QStringLiteral("share_playback_history_disliked"));
                marks->addWidget(disliked_);
            }
            if (tappable_) {
                play_ = new LirvaIcon(Glyph::play, historyStyle.mark, {}, row);
                play_->setObjectName(QStringLiteral("share_playback_history_play"));
                marks->addWidget(play_);
            }
            line->addLayout(marks);
        }
        layout()->addWidget(row);
        setInset(QMargins(historyStyle.tilePaddingX, historyStyle.tilePaddingY,
                          historyStyle.tilePaddingX, historyStyle.tilePaddingY));
        setSemanticLabel(fullTitle_);
        // The artist label still holds its full text here, because the first cut happens in
        // applyTheme below. Reading it after that call could give assistive technology a shortened
        // name.
        setAccessibleDescription(artist_->text());
        if (onTap) {
            setOnTap(std::move(onTap));
        }
        connect(&ui.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { applyTheme(); });
        applyTheme();
    }

protected:
    void changeEvent(QEvent *event) override {
        AppleInteractiveSurface::changeEvent(event);
        // The labels' alignment depends on the layout direction and is set in applyTheme, so a
        // switch between left to right and right to left runs it again.
        if (event->type() == QEvent::LayoutDirectionChange) {
            applyTheme();
        }
    }
    void resizeEvent(QResizeEvent *event) override {
        AppleInteractiveSurface::resizeEvent(event);
        elide();
    }

private:
    // One line, cut with an ellipsis at the trailing end.
    void elide() {
        // Each cut starts from the stored full text, not from what the label shows. Otherwise a
        // title shortened in a narrow sheet could not grow back when the sheet widens.
        const int width = std::max(0, title_->width());
        title_->setText(title_->fontMetrics().elidedText(fullTitle_, Qt::ElideRight, width));
        artist_->setText(artist_->fontMetrics().elidedText(artistText_, Qt::ElideRight,
                                                           std::max(0, artist_->width())));
    }

    void applyTheme() {
        const auto &t = ui().theme.theme();
        setIdleFill(QColor(Qt::transparent));
        title_->setFont(t.font(t.text.titleSmall));
        setTextColor(title_, t.colors.onSurface);
        artist_->setFont(t.font(t.text.bodySmall));
        setTextColor(artist_, t.colors.onSurfaceVariant);
        // status_ is null for a playable track that is not current, hence the check; title_ and
        // artist_ are always set by the time this runs.
        for (QLabel *label : {title_, artist_, status_}) {
            if (label != nullptr) {
                alignToLeadingEdge(label, layoutDirection());
            }
        }
        const QColor primary =
            ui::theme::AppTheme::accentOn(t.colors.primary, t.colors.surface, true);
        if (status_ != nullptr) {
            ui::theme::TextStyle style = t.text.labelSmall;
            style.weight = current_ ? QFont::Bold : QFont::Normal;
            status_->setFont(t.font(style));
            setTextColor(status_, current_ ? primary : t.colors.onSurfaceVariant);
        }
        if (liked_ != nullptr) {
            liked_->setColor(primary);
        }
        if (disliked_ != nullptr) {
            disliked_->setColor(t.colors.error);
        }
        if (play_ != nullptr) {
            play_->setColor(t.colors.onSurfaceVariant);
        }
        // Has to follow the font changes above: the cut is measured with the labels' font metrics,
        // and a new font can change how much text fits.
        elide();
    }

    bool current_;
    bool tappable_;
    // The uncut texts, kept apart from the labels because elide overwrites what those hold.
    QString fullTitle_;
    QString artistText_;
    QLabel *title_ = nullptr;
    QLabel *artist_ = nullptr;
    QLabel *status_ = nullptr;
    LirvaIcon *liked_ = nullptr;
    LirvaIcon *disliked_ = nullptr;
    LirvaIcon *play_ = nullptr;
};

// A track plays when it has an ISRC to find it by in the user's storefront;
// an ISRC of blanks finds nothing, so such a track offers no play either.
QString playableIsrc(const PublicShareHistoryItem &item) {
    // An empty result means the track cannot be played. A missing ISRC and one of three blanks
    // both give an empty string, while " ABC " gives "ABC". The list and play both use this
    // function, so a row offers a tap under the same test that play applies, and the look-up gets
    // the trimmed form.
    return item.isrc.value_or(QString()).trimmed();
}

} // namespace

SharePlaybackHistorySheet::Texts SharePlaybackHistorySheet::texts(const QLocale &locale) {
    // Each text is given in both languages and shareInlineText picks one for the locale. The sheet
    // calls this once in its constructor and keeps the result, so the wording stays that of the
    // locale it was opened with.
    const auto text = [&locale](const char16_t *english, const char16_t *russian) {
        return shareInlineText(locale, QString::fromUtf16(english), QString::fromUtf16(russian));
    };
    Texts result;
    result.loadFailed = text(u"Could not load playback history.", u"Не удалось загрузить историю.");
    result.retry = text(u"Retry", u"Повторить");
    result.subtitle = text(u"Author's listening history", u"История прослушивания автора");
    result.refresh = text(u"Refresh", u"Обновить");
    result.empty = text(u"Played tracks will appear here.", u"Здесь появятся прослушанные треки.");
    result.nowPlaying = text(u"Now playing", u"Сейчас играет");
    result.noIsrc = text(u"No ISRC", u"Нет ISRC");
    result.notInRegion = text(u"This track is not available in your region.",
                              u"Трек пока недоступен в вашем регионе.");
    return result;
}

SharePlaybackHistorySheet::SharePlaybackHistorySheet(ui::UiContext ui,
                                                     SharePlaybackHistoryDeps deps, QString shortId,
                                                     const QLocale &locale,
                                                     std::function<void()> close, QWidget *parent)
    : QWidget(parent)
    , ui_(ui)
    , deps_(std::move(deps))
    , shortId_(std::move(shortId))
    , texts_(texts(locale))
    , close_(std::move(close)) {
    setObjectName(QStringLiteral("share_playback_history_sheet"));
    // The pages must exist before refresh, which at once switches to the loading page. texts_ must
    // be filled before this call too, since the retry button and the error panel take their
    // wording from it.
    setupStates();
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { applyTheme(); });
    // There is no view yet, so this call builds nothing; the data page takes its colours when
    // showView creates it.
    applyTheme();
    refresh();
}

SharePlaybackHistorySheet::~SharePlaybackHistorySheet() = default;

utils::Logger &SharePlaybackHistorySheet::logger() const {
    // A logger passed in deps_ wins over the shared one for this tag. Both coroutines keep the
    // returned reference while suspended, so a logger passed in must outlive any load or look-up
    // still running.
    return deps_.logger != nullptr ? *deps_.logger : utils::LoggerDi::logger(kHistoryLogTag);
}

void SharePlaybackHistorySheet::setupStates() {
    // Only the loading and error pages are made here and kept for the life of the sheet. The data
    // page is added by showView, so until a first load succeeds the stack has no such page to
    // switch to.
    pages_ = new QStackedLayout(this);
    loadingPage_ = new QWidget(this);
    loadingPage_->setObjectName(QStringLiteral("share_playback_history_loading"));
    auto *loadingColumn = new QVBoxLayout(loadingPage_);
    auto *spinner = new components::onboarding::BusyIndicator(ui_, loadingPage_);
    spinner->setFixedSize(historyStyle.spinnerLarge, historyStyle.spinnerLarge);
    loadingColumn->addWidget(spinner, 0, Qt::AlignCenter);
    pages_->addWidget(loadingPage_);

    errorPage_ = new QWidget(this);
    errorPage_->setObjectName(QStringLiteral("share_playback_history_error"));
    auto *retry = new components::KitButton(
        ui_, texts_.retry, components::KitButton::Kind::outlined, [this] { refresh(); },
        errorPage_);
    retry->setObjectName(QStringLiteral("share_playback_history_retry"));
    auto *failed = new components::ModernStatePanel(ui_, Glyph::error, texts_.loadFailed, {},
                                                    nullptr, {retry}, false, errorPage_);
    auto *errorColumn = new QVBoxLayout(errorPage_);
    errorColumn->setContentsMargins(historyStyle.statePadding, historyStyle.statePadding,
                                    historyStyle.statePadding, historyStyle.statePadding);
    errorColumn->addWidget(failed, 0, Qt::AlignCenter);
    pages_->addWidget(errorPage_);
}

void SharePlaybackHistorySheet::refresh() {
    // Gives each load its own number, which makes older ones stale. If load 4 is still waiting
    // when the user refreshes, the counter becomes 5, and whatever load 4 brings back is dropped
    // even if it arrives last.
    const quint64 generation = ++generation_;
    // Forgetting the view also keeps theme and direction changes from rebuilding the data page:
    // with a view in place they would call showView and replace the loading page with old data.
    view_.reset();
    showPhase(Phase::loading);
    utils::spawn(load(generation));
}

QCoro::Task<void> SharePlaybackHistorySheet::load(quint64 generation) {
    QPointer<SharePlaybackHistorySheet> self(this);
    // The function, the id and the logger are taken before the first suspension, because the sheet
    // can be destroyed while the request runs and its members must not be read through this
    // afterwards.
    const auto fetch = deps_.publicShare;
    const QString shortId = shortId_;
    utils::Logger &log = logger();
    std::optional<PublicShareView> view;
    try {
        // Without a fetch function nothing is awaited, view stays empty and the load ends on the
        // failed page, just as it does when the request throws a standard exception or returns no
        // view.
        if (fetch) {
            view = co_await fetch(shortId);
        }
    } catch (const std::exception &error) {
        // The sheet says it could not load and offers a retry; the cause is
        // for the log.
        log.w(QStringLiteral("Public share load failed, shortId=") + shortId +
                  QStringLiteral(", error=") + QString::fromUtf8(error.what()),
              kHistoryLogTag);
    }
    // Checks for a destroyed sheet first, then for a newer refresh. It comes after the error
    // handling, so a stale load that failed is still logged but cannot put the error page over
    // newer content.
    if (!self || self->generation_ != generation) {
        co_return;
    }
    if (!view) {
        self->showPhase(Phase::failed);
        co_return;
    }
    self->view_ = std::move(view);
    // Passes the stored copy, since the local one has just been moved from. The view has to be
    // stored before this, as later rebuilds for a theme, a direction or a starting track read it
    // from view_.
    self->showView(*self->view_);
}

// Records the phase and brings its page to the front. For empty and data, dataPage_ must already
// be in the stack, so showView adds the page first and calls this last.
void SharePlaybackHistorySheet::showPhase(Phase phase) {
    phase_ = phase;
    switch (phase) {
    case Phase::loading:
        pages_->setCurrentWidget(loadingPage_);
        break;
    case Phase::failed:
        pages_->setCurrentWidget(errorPage_);
        break;
    case Phase::empty:
    case Phase::data:
        pages_->setCurrentWidget(dataPage_);
        break;
    }
}

void SharePlaybackHistorySheet::showView(const PublicShareView &view) {
    // The list is built anew for each load and each start of a track: it is
    // the author's recent tracks, a short list.
    if (dataPage_ != nullptr) {
        // Takes the old page out of the stack at once, so the stack never holds two data pages
        // while the old one waits for its deferred deletion.
        pages_->removeWidget(dataPage_);
        // Its tile may be the one whose tap got here: it goes once that is
        // over.
        dataPage_->hide();
        dataPage_->deleteLater();
    }
    dataPage_ = new QWidget(this);
    dataPage_->setObjectName(QStringLiteral("share_playback_history_data"));
    auto *column = new QVBoxLayout(dataPage_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QWidget(dataPage_);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(historyStyle.headerSide, historyStyle.headerTop,
                                  historyStyle.headerSide / 2, historyStyle.headerBottom);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(historyStyle.headerGap);
    auto *title = new QLabel(view.name, header);
    title->setObjectName(QStringLiteral("share_playback_history_name"));
    auto *subtitle = new QLabel(texts_.subtitle, header);
    subtitle->setObjectName(QStringLiteral("share_playback_history_subtitle"));
    titles->addWidget(title);
    titles->addWidget(subtitle);
    headerRow->addLayout(titles, 1);
    components::IconButtonOptions refreshOptions;
    refreshOptions.action = [this] { refresh(); };
    refreshOptions.key = QStringLiteral("share_playback_history_refresh");
    auto *refreshButton =
        new components::BaseIconButton(ui_, Glyph::refresh, texts_.refresh, refreshOptions, header);
    refreshButton->setTooltipText(texts_.refresh);
    headerRow->addWidget(refreshButton, 0, Qt::AlignVCenter);
    column->addWidget(header);
    column->addWidget(new HistoryDivider(ui_, 0, dataPage_));

    // The header's colours, fonts and alignment are set once and follow no signal of their own; a
    // later theme or direction change reaches them because it builds the page again.
    const auto &t = ui_.theme.theme();
    ui::theme::TextStyle titleStyle = t.text.titleMedium;
    titleStyle.weight = QFont::Bold;
    title->setFont(t.font(titleStyle));
    setTextColor(title, t.colors.onSurface);
    subtitle->setFont(t.font(t.text.bodySmall));
    setTextColor(subtitle, t.colors.onSurfaceVariant);
    alignToLeadingEdge(title, layoutDirection());
    alignToLeadingEdge(subtitle, layoutDirection());

    if (view.history.empty()) {
        // The empty history still names the invitation and can be
        // refreshed: it sits under the same header as the list.
        emptyPage_ = new QWidget(dataPage_);
        emptyPage_->setObjectName(QStringLiteral("share_playback_history_empty"));
        auto *emptyColumn = new QVBoxLayout(emptyPage_);
        emptyColumn->setContentsMargins(historyStyle.statePadding, historyStyle.statePadding,
                                        historyStyle.statePadding, historyStyle.statePadding);
        emptyColumn->addWidget(new components::ModernStatePanel(ui_, Glyph::history, texts_.empty,
                                                                {}, nullptr, {}, false, emptyPage_),
                               0, Qt::AlignCenter);
        column->addWidget(emptyPage_, 1);
        pages_->addWidget(dataPage_);
        showPhase(Phase::empty);
        return;
    }
    auto *scroll = ui::plainScrollArea(dataPage_);
    scroll->setObjectName(QStringLiteral("share_playback_history_list"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *list = new QWidget(scroll);
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // Puts dividers between rows only: three tracks get two. The line above the first track is the
    // full-width one under the header.
    bool first = true;
    for (const PublicShareHistoryItem &item : view.history) {
        if (!first) {
            rows->addWidget(new HistoryDivider(ui_, historyStyle.dividerIndent, list));
        }
        first = false;
        // Matches by id, so the busy mark survives a rebuild and even a refresh made during the
        // start. If two entries share an id, both show it.
        const bool playing = startingId_.has_value() && *startingId_ == item.id;
        AppleInteractiveSurface::Handler onTap;
        if (!playableIsrc(item).isEmpty()) {
            // The handler owns copies of the view and the item. Capturing references would leave
            // them dangling, since a refresh clears view_ while old tiles may still exist. For a
            // track without a usable ISRC the handler stays empty, which the tile reads as not
            // playable.
            onTap = [this, view, item] { utils::spawn(play(view, item)); };
        }
        rows->addWidget(new HistoryTile(ui_, item, playing, texts_, std::move(onTap), list));
    }
    // The list is stretched to at least the height of the scroll area; this takes up the spare
    // space so that a few rows stay together at the top.
    rows->addStretch(1);
    // Must come before the background is switched off below, because setWidget itself turns the
    // filling on and would undo an earlier setting.
    scroll->setWidget(list);
    // The list lies on the sheet's own surface (the scroll area fills its
    // widget by default).
    list->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
    pages_->addWidget(dataPage_);
    showPhase(Phase::data);
}

void SharePlaybackHistorySheet::setStarting(std::optional<QString> itemId) {
    // An unchanged id returns early, which spares a rebuild of the whole list.
    if (startingId_ == itemId) {
        return;
    }
    startingId_ = std::move(itemId);
    // During a refresh there is no view, so only the id is kept and the next showView picks it up.
    // Otherwise the list is rebuilt at once, possibly from within the tap of one of its own tiles.
    if (view_) {
        showView(*view_);
    }
}

QCoro::Task<void> SharePlaybackHistorySheet::play(PublicShareView view,
                                                  PublicShareHistoryItem item) {
    // The view and the item come in by value and so live in the coroutine. That matters because
    // setStarting below schedules the tapped tile, along with the handler that holds the
    // originals, for deletion.
    QPointer<SharePlaybackHistorySheet> self(this);
    const QString isrc = playableIsrc(item);
    // One track at a time: taps on others wait until this one has started.
    if (isrc.isEmpty() || startingId_.has_value()) {
        co_return;
    }
    setStarting(item.id);
    // Copies for use after the look-up, when the sheet may be gone. A user who closes the sheet
    // while waiting still gets the track if songs are found, because the port is held here and not
    // read through this.
    const auto lookup = deps_.songsByIsrc;
    const std::shared_ptr<playback::SongPlayPort> port = deps_.play;
    const std::function<void()> close = close_;
    const QString notInRegion = texts_.notInRegion;
    utils::Logger &log = logger();
    std::vector<apple::SongPtr> songs;
    // A missing look-up function counts as a failure, not as an empty result, so the user reads
    // the general error and not the sentence about the region.
    bool failed = !lookup;
    if (lookup) {
        try {
            QStringList isrcs;
            isrcs << isrc;
            songs = co_await lookup(std::move(isrcs));
        } catch (...) {
            // A failed look-up, whatever it threw, must not escape a tap: it
            // is logged and the user reads the general sentence for a failure.
            failed = true;
            log.e(QStringLiteral("Playback history track lookup failed, isrc=") + isrc,
                  utils::LogError(std::current_exception()), kHistoryLogTag);
        }
    }
    if (failed) {
        // The message appears only while the sheet exists: once the user has closed it, a failed
        // start ends silently.
        if (self) {
            self->setStarting(std::nullopt);
            components::CustomSnackBar::showMessage(l10n::CustomLocalization().unknown_error());
        }
        co_return;
    }
    // One ISRC can yield several songs. All of them go into the play model, titled with the
    // invitation's name, and the first is passed as the song to play: for three matches the model
    // holds three and playback is asked for the first.
    if (!songs.empty()) {
        playback::CurrentPlayModel::Args args;
        args.songs = songs;
        const playback::CurrentPlayModel model(view.name, std::move(args));
        if (port) {
            playback::SongPlayOptions options;
            // The now-playing view opens on the next turn, after the sheet
            // has begun to close.
            options.openNowPlaying = true;
            port->playSongs(model, songs.front(), options);
        }
        // The sheet closes even when there is no port to play through. Closing may destroy this
        // sheet, so self is tested again afterwards, and the callback is a local copy so that it
        // does not vanish while running.
        if (close) {
            close();
        }
        if (self) {
            self->setStarting(std::nullopt);
        }
        co_return;
    }
    // Reached only when the look-up succeeded but found no song. The sheet stays open and the row
    // becomes tappable again.
    if (self) {
        components::CustomSnackBar::showMessage(notInRegion);
        self->setStarting(std::nullopt);
    }
}

void SharePlaybackHistorySheet::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // Alignment in the header is fixed when the page is built, so a new direction needs a rebuild.
    // While loading or after a failure there is no view and nothing to rebuild.
    if (event->type() == QEvent::LayoutDirectionChange && view_) {
        showView(*view_);
    }
}

void SharePlaybackHistorySheet::applyTheme() {
    if (view_) {
        showView(*view_);
    }
}

BottomSheet *showPlaybackHistory(QWidget *context, ui::UiContext ui, SharePlaybackHistoryDeps deps,
                                 const QString &shortId) {
    // A blank id opens nothing, so callers must be ready for a null result.
    if (shortId.trimmed().isEmpty()) {
        return nullptr;
    }
    components::sheet::BottomSheetOptions options;
    options.heightFraction = historyStyle.heightFraction;
    const QLocale locale = context->locale();
    options.accessibleName = shareInlineText(locale, QStringLiteral("Playback history"),
                                             QStringLiteral("История прослушивания"));
    // The builder borrows deps, shortId and locale by reference and moves deps out, so it may run
    // only once and only before this function returns.
    return new BottomSheet(
        context, ui, options, [ui, &deps, &shortId, &locale](BottomSheet &sheet) -> QWidget * {
            // The close callback can be called long after this point, as play keeps a copy during
            // its look-up. The guarded pointer turns a late call into no action once the bottom
            // sheet is gone.
            QPointer<BottomSheet> owner(&sheet);
            return new SharePlaybackHistorySheet(ui, std::move(deps), shortId, locale, [owner] {
                if (owner) {
                    owner->dismiss();
                }
            });
        });
}

} // namespace lirva::app::screens::share_link
