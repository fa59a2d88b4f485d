/*
 * Hosts the now-playing screen under a toolbar and over a blurred picture of the artwork. bind()
 * attaches the page to the active bloc: it wraps that bloc in a set of callbacks, builds the
 * screen from them and listens, so that states reach onState(), which passes them on to the title,
 * menu, backdrop and screen. buildToolbar() runs apart from binding and replays the current state
 * into its new widgets. Since onState() writes to toolbar widgets, the toolbar must exist before
 * the first bind. Work that outlasts a wait checks a liveness token, a guarded pointer or a
 * generation number before touching anything.
 */
#include "app/screens/now_playing/current_play_page.h"

#include "app/apple/song/song_attributes.h"
#include "app/catalogue/song_access.h"
#include "app/components/base_icon_button.h"
#include "app/components/glyph.h"
#include "app/components/icon_buttons.h"
#include "app/components/images/image_loader.h"
#include "app/components/lirva_icon.h"
#include "app/components/play_buttons/play_button_source.h"
#include "app/components/share_resource_link.h"
#include "app/components/song/card/song_card_host.h"
#include "app/l10n/custom_localization.h"
#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_continuity.h"
#include "app/playback/current_play_device_registry.h"
#include "app/playback/current_play_playback_deps.h"
#include "app/playback/current_play_session_view.h"
#include "app/playback/song_play_port.h"
#include "app/screens/now_playing/current_play_share_menu.h"
#include "app/screens/now_playing/current_screen.h"
#include "app/screens/now_playing/now_playing_style.h"
#include "app/screens/now_playing/share_playback_button.h"
#include "app/services/common/shared_playback_engine.h"
#include "app/ui/box_shadow.h"
#include "app/ui/layout_items.h"
#include "app/ui/page_frame.h"
#include "app/ui/theme/contrast.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/widget_palette.h"
#include "utils/scheduler.h"
#include "utils/spawn.h"

#include <QtCore/QPointer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <vector>

namespace lirva::app::screens::now_playing {

namespace {

using Style = NowPlayingStyle;
using components::Glyph;
using playback::CurrentPlayBloc;

// The darkest and the lightest pixel of a picture, by relative luminance:
// what a text over the whole picture must read against.
std::vector<QColor> currentPlayPageExtremeTones(const QImage &image) {
    // With an empty list, veilOpacity() falls back on the background colour alone.
    if (image.isNull()) {
        return {};
    }
    // In this format a scan line is an array of QRgb values, which is what makes the cast below
    // valid.
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    QColor darkest;
    QColor lightest;
    // Both starting values lie outside the 0 to 1 range of relative luminance, so the first pixel
    // sets the darkest and the lightest colour. A picture of a single colour returns that colour
    // twice.
    double low = 2;
    double high = -1;
    for (int y = 0; y < pixels.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            const QColor pixel = QColor::fromRgb(line[x]);
            const double luminance = ui::theme::relativeLuminance(pixel);
            if (luminance < low) {
                low = luminance;
                darkest = pixel;
            }
            if (luminance > high) {
                high = luminance;
                lightest = pixel;
            }
        }
    }
    return {darkest, lightest};
}

// A title that opens the queue's source when tapped.
class NowPlayingTitle final : public QLabel {
public:
    NowPlayingTitle(std::function<void()> onTap, QWidget *parent)
        : QLabel(parent), onTap_(std::move(onTap)) {
        setObjectName(QStringLiteral("current_play_playlist_title"));
        setCursor(Qt::PointingHandCursor);
        setTextFormat(Qt::PlainText);
        // Ignored makes the layout disregard the text's width. A long title is then shortened to
        // fit instead of forcing the toolbar wider, and changing the text in elide() does not ask
        // for a new width.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setMinimumHeight(Style::kTitleMinHeight);
    }
    // The whole title is kept for the tooltip, for screen readers and for later resizes, because
    // the visible text may be cut short.
    void setFullText(const QString &text) {
        full_ = text;
        setToolTip(text);
        setAccessibleName(text);
        elide();
    }

protected:
    void resizeEvent(QResizeEvent *event) override {
        QLabel::resizeEvent(event);
        elide();
    }
    void mouseReleaseEvent(QMouseEvent *event) override {
        if (event->button() == Qt::LeftButton && onTap_) {
            onTap_();
        }
    }

private:
    // Starts from the full title, not from the text on show, so letters come back when the label
    // grows.
    void elide() { setText(fontMetrics().elidedText(full_, Qt::ElideRight, std::max(0, width()))); }
    std::function<void()> onTap_;
    QString full_;
};

} // namespace

CurrentPlayPage::CurrentPlayPage(ui::UiContext ui, CurrentPlayPageDeps deps, QWidget *parent)
    : QWidget(parent), ui_(ui), deps_(std::move(deps)) {
    setObjectName(QStringLiteral("current_play_page"));
    // The page is the player itself: no mini player under it, and its own
    // toolbars reach the side bar.
    ui::PageFrame frame;
    frame.showPlayControl = false;
    frame.insetExpandedContent = false;
    frame.navigationRouteName = QStringLiteral("/current");
    ui::PageFrame::attach(*this, std::move(frame));
    column_ = ui::marginlessColumn(this);
    if (deps_.registry) {
        // The registry may report changes that leave the active bloc as it is; bind() recognises
        // those and returns early.
        connect(deps_.registry.get(), &playback::CurrentPlayDeviceRegistry::changed, this,
                [this]() { bind(); });
    }
    if (deps_.coordinator != nullptr) {
        connect(deps_.coordinator, &services::common::SharedPlaybackCoordinator::viewStateChanged,
                this, [this]() {
                    // The signal can arrive before a bloc has been bound, when there is no screen
                    // yet. Session changes refresh just the session part and do not replay the
                    // whole state.
                    if (screen_ != nullptr) {
                        screen_->refreshSession();
                    }
                });
    }
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this]() {
        update();
        // After the views' own theme hooks: the toolbar and the header take
        // their text colours when they are built, so they are built again.
        (void)ui_.scheduler.schedule(0, this, [this]() {
            // Without this reset buildToolbar() would find the same arrangement as before and
            // return, leaving the old colours in place.
            toolbarBuilt_ = false;
            buildToolbar();
        });
    });
    // Toolbar first: bind() ends in onState(), which writes to the title, the share menu and the
    // library button.
    buildToolbar();
    bind();
}

CurrentPlayPage::~CurrentPlayPage() {
    // The views that read the host go before it.
    delete screen_;
    screen_ = nullptr;
}

// The registry's active bloc takes precedence, and the one given at construction is the fallback.
// The result may be null, which bind() handles.
std::shared_ptr<CurrentPlayBloc> CurrentPlayPage::activeBloc() const {
    if (deps_.registry) {
        if (auto active = deps_.registry->activeBloc()) {
            return active;
        }
    }
    return deps_.bloc;
}

bool CurrentPlayPage::remoteControl() const {
    return bloc_ && playback::currentPlaySessionView(bloc_->deps().manager).remoteControl;
}

void CurrentPlayPage::bind() {
    auto bloc = activeBloc();
    // Without any active bloc the page keeps its current binding, and the same bloc again does not
    // rebuild the screen.
    if (!bloc || bloc == bloc_) {
        return;
    }
    // Noted before bloc_ is replaced, because afterwards a first binding could not be told from a
    // later one.
    const bool rebinding = bloc_ != nullptr;
    // The screen goes first, since it holds plain pointers to the host and the play source reset
    // below.
    delete screen_;
    screen_ = nullptr;
    // Replacing the context object destroys the one that was given to the previous bloc's listen()
    // call, while that bloc is still held.
    blocContext_ = std::make_unique<QObject>();
    host_.reset();
    playSource_.reset();
    bloc_ = std::move(bloc);
    // The callbacks below capture this plain pointer. It stays valid because bloc_ keeps the bloc
    // alive until the next bind(), which deletes the screen before letting go of it.
    CurrentPlayBloc *raw = bloc_.get();

    if (deps_.makeSongCardHost) {
        // The factory is optional; without one the screen receives a null host. The play source
        // below follows the same pattern.
        host_ = deps_.makeSongCardHost(*raw);
    }
    if (deps_.makePlaySource) {
        playSource_ = deps_.makePlaySource(*raw);
    }

    CurrentScreenDeps screen;
    screen.songs = deps_.songs;
    screen.songStore = deps_.songStore;
    screen.host = host_.get();
    screen.playSource = playSource_.get();
    screen.imageLoader = deps_.imageLoader;
    HeaderActions &actions = screen.actions;
    actions.makeSlider = deps_.makeSlider;
    actions.makeVolume = deps_.makeVolume;
    // Looks the song up at the moment of the call, so an action applies to whatever is playing
    // when it is pressed, not to the song at binding time. Missing data or a missing play model
    // gives null.
    const auto current = [raw]() -> apple::SongPtr {
        const auto &data = raw->state().data();
        return data && data->currentPlayModel ? data->currentPlayModel->currentSong() : nullptr;
    };
    actions.bloc = raw;
    actions.songs = deps_.songs;
    actions.feedback = deps_.ratingFeedback;
    // Ratings change optimistically: the bloc first, then the provider; a
    // saved like counts toward the review prompt.
    actions.like = [raw, current, songs = deps_.songs, review = deps_.ratingFeedback.review]() {
        const auto song = current();
        // A like needs both the id and the key, as both are passed on to the save.
        if (!song || !song->id || !song->isrcKey()) {
            return;
        }
        raw->add(std::make_shared<playback::SetCurrentSongRatingCurrentPlayEvent>(
            utils::RatingType::like));
        // The lambda captures nothing and takes its values as parameters, because a coroutine
        // keeps its parameters in its own frame while captures would vanish with this local
        // lambda.
        auto save = [](catalogue::SongAccess *songs, std::shared_ptr<const bool> alive,
                       std::function<void(bool)> review, QString id,
                       std::optional<QString> isrcKey) -> QCoro::Task<void> {
            if (songs != nullptr) {
                co_await songs->setLikeAsync(std::move(id), std::move(isrcKey));
            }
            // The bloc may have gone during the save, in which case the review callback is
            // skipped. A save that throws also leaves before this point, so just a completed one
            // counts. Without a song store there is no wait and the callback runs directly.
            if (*alive && review) {
                review(true);
            }
        };
        utils::spawn(save(songs, raw->aliveToken(), review, *song->id, song->isrcKey()));
    };
    actions.dislike = [raw, current, review = deps_.ratingFeedback.review]() {
        const auto song = current();
        if (!song || !song->id || !song->isrcKey()) {
            return;
        }
        // A dislike goes to the bloc alone, with no save to wait for here, so the review callback
        // can follow immediately.
        raw->add(std::make_shared<playback::DislikeSongCurrentPlayEvent>(song));
        if (review) {
            review(false);
        }
    };
    actions.artistRating = [current, artists = deps_.artists]() {
        const auto song = current();
        // With no song or no ratings source the answer is 0.
        return song && artists != nullptr ? artists->artistRating(song) : 0;
    };
    actions.rateArtist = [raw, current, artists = deps_.artists](int rating) {
        const auto song = current();
        if (!song || artists == nullptr) {
            return;
        }
        const std::optional<QString> artistId = song->artistId();
        // Free of captures for the same reason as the save of a like: the coroutine outlives this
        // lambda.
        auto rate = [](playback::CurrentPlayArtistRatings *ratings, CurrentPlayBloc *bloc,
                       std::shared_ptr<const bool> alive, apple::SongPtr song, int rating,
                       std::optional<QString> artistId) -> QCoro::Task<void> {
            try {
                co_await ratings->setArtistRating(song, rating);
            } catch (...) {
                // The provider reports its own failures.
            }
            // The refresh is sent after a failed rating as well as after a successful one,
            // provided the bloc still exists.
            if (*alive) {
                bloc->add(std::make_shared<playback::RefreshArtistCurrentPlayEvent>(artistId));
            }
        };
        auto task = rate(artists, raw, raw->aliveToken(), song, rating, artistId);
        Q_UNUSED(task);
    };
    actions.openAlbum = [current, open = deps_.openAlbumOf]() {
        const auto song = current();
        // A song without a key does not open its album, and the artist action below applies the
        // same test.
        if (song && song->isrcKey() && open) {
            open(song);
        }
    };
    actions.openArtist = [current, open = deps_.openArtistOf]() {
        const auto song = current();
        if (song && song->isrcKey() && open) {
            open(song);
        }
    };
    actions.previous = [raw]() {
        raw->add(std::make_shared<playback::PreviousCurrentPlayEvent>());
    };
    actions.next = [raw]() { raw->add(std::make_shared<playback::ForwardCurrentPlayEvent>()); };
    actions.shuffle = [raw]() { raw->add(std::make_shared<playback::ShuffleCurrentPlayEvent>()); };
    actions.repeat = [raw]() { raw->add(std::make_shared<playback::RepeatCurrentPlayEvent>()); };
    actions.toggleInfinite = [raw]() {
        raw->add(std::make_shared<playback::ToggleInfinitePlaybackCurrentPlayEvent>());
    };
    actions.stationSearchPress = [raw](bool play) {
        // The request is started and its completion is not awaited; the outcome reaches the page
        // through the bloc's states.
        auto completion = raw->requestPlayback(play ? services::common::PlayerStateType::play
                                                    : services::common::PlayerStateType::pause);
        Q_UNUSED(completion);
    };
    screen.playFromQueue = [raw, port = deps_.play](const apple::SongPtr &song) {
        const auto &data = raw->state().data();
        if (!data || !song || port == nullptr) {
            return;
        }
        // Whether playback is remote is read at the tap, since a session can begin or end while
        // the screen stays open. It is part of choosing the model to play.
        const bool remote = playback::currentPlaySessionView(raw->deps().manager).remoteControl;
        port->playSongs(currentPlaySelectionModel(*data, song, remote), song,
                        {.fromCurrentQueue = true});
    };
    screen.diagnose = [account = deps_.accountStorefront](const std::exception_ptr &error) {
        // The account's storefront is asked for with each diagnosis and not remembered, so a later
        // answer is taken into account. Without the callback the diagnosis works from the error
        // alone.
        return playback::AppleMusicStorefrontRecovery::fromError(error, account ? account()
                                                                                : std::nullopt);
    };
    screen.canRetryNativePlayback = [raw]() {
        const auto &data = raw->state().data();
        const bool remote = playback::currentPlaySessionView(raw->deps().manager).remoteControl;
        // A native retry needs a current song and local playback; under remote control the answer
        // is false even if a song is loaded.
        return data && data->currentPlayModel && data->currentPlayModel->currentSong() && !remote;
    };
    screen.retryNativePlayback = [raw]() {
        raw->add(std::make_shared<playback::RetryNativePlaybackCurrentPlayEvent>());
    };
    screen.refreshNative = [raw]() {
        raw->add(std::make_shared<playback::RefreshNativeCurrentPlayEvent>());
    };
    screen.openUrl = deps_.openUrl;
    screen.isRotated = deps_.isRotated;
    screen.queueContext = [raw]() {
        QueueContext context;
        const auto *manager = raw->deps().manager;
        const playback::CurrentPlaySessionView shared = playback::currentPlaySessionView(manager);
        context.remoteControl = shared.remoteControl;
        // With no restriction the context's text stays unset. Otherwise remote control has its own
        // wording, and any other restriction is described as belonging to the shared session.
        const auto restriction =
            playback::CurrentPlayStationPolicy(manager).stationPlaybackRestriction();
        if (restriction) {
            const l10n::CustomLocalization texts;
            context.stationRestriction =
                *restriction == playback::StationPlaybackRestriction::remoteControl
                    ? texts.stationPlaybackRequiresLocalDevice()
                    : texts.stationPlaybackUnavailableInSharedSession();
        }
        context.canPauseSearch = shared.steers();
        return context;
    };
    screen.session = [raw, coordinator = deps_.coordinator, sessionBloc = deps_.sessionBloc]() {
        HeaderSession session;
        const auto *manager = raw->deps().manager;
        // Without a manager there is no session to describe, so the default values are returned.
        if (manager == nullptr) {
            return session;
        }
        const playback::CurrentPlaySessionView shared = playback::currentPlaySessionView(manager);
        session.publicLink = shared.withOthers;
        session.family = false;
        session.role = shared.seat;
        session.connection = shared.connection;
        session.connectionError = shared.connectionError;
        if (coordinator != nullptr) {
            session.sync = coordinator->uiStatus();
            const auto context = coordinator->sessionContext();
            // Without a callback the session is taken to drive this page; with one, it must name
            // the very bloc bound here.
            const bool drivesThis = !sessionBloc || sessionBloc().get() == raw;
            // Four conditions must hold: a command is waiting, the session drives this bloc, a
            // session context exists, and this side is not the host. A host with a waiting command
            // therefore shows nothing pending.
            session.pendingCommand = coordinator->hasPendingCommand() && drivesThis && context &&
                                     !context->capabilities.isHost;
        }
        return session;
    };

    screen_ = new CurrentScreen(ui_, std::move(screen), this);
    column_->addWidget(screen_, 1);
    raw->listen(blocContext_.get(),
                [this](const playback::CurrentPlayState &state) { onState(state); });
    // A first binding skips this; the call matters when an existing page moves to another bloc.
    if (rebinding && deps_.followSlider) {
        deps_.followSlider(*raw);
    }
    // Shows the state the bloc already has, without waiting for its next change.
    onState(raw->state());
    // The page always shows a fresh item of the system player.
    raw->add(std::make_shared<playback::RefreshNativeCurrentPlayEvent>());
}

void CurrentPlayPage::buildToolbar() {
    const bool wide = width() >= Style::kWideToolbarFrom;
    // The rotate button: a phone-sized window turned sideways.
    const QWidget *frame = window() != nullptr ? window() : this;
    // Three conditions make the window count as a phone held sideways: too narrow for the wide
    // toolbar, wider than it is high, and below the mobile limit. The size is taken from the whole
    // window because the page may fill just a part of it.
    const bool rotate =
        !wide && frame->width() > frame->height() && frame->width() < Style::kMobileBelow;
    // Runs on each resize, so the toolbar is replaced only if the arrangement differs from the one
    // on show.
    if (toolbarBuilt_ && wide == wideToolbar_ && rotate == rotateShown_) {
        return;
    }
    toolbarBuilt_ = true;
    wideToolbar_ = wide;
    rotateShown_ = rotate;
    // Takes the title, the indicator, the library button and the share menu with it, so those
    // pointers are all assigned again below. The spacer exists in the compact form alone and is
    // therefore cleared by hand.
    delete toolbar_;
    sharedSpacer_ = nullptr;
    const l10n::CustomLocalization texts;
    const auto &theme = ui_.theme.theme();
    toolbar_ = new QWidget(this);
    toolbar_->setObjectName(wide ? QStringLiteral("current_play_wide_toolbar")
                                 : QStringLiteral("current_play_compact_toolbar"));
    // Both toolbars: the plain form, whose dot pulses while the connection
    // is busy.
    auto *sharePlayback = placeSharePlaybackButton(
        ui_, deps_.makeSharePlayback,
        {.pulseWhileBusy = true, .key = QStringLiteral("share_playback_button")}, toolbar_);
    QWidget *airPlay = nullptr;
    // In the test environment an ordinary button that runs closeRoute stands in the AirPlay
    // button's place.
    if (deps_.testEnvironment) {
        components::IconButtonOptions options;
        options.key = QStringLiteral("air_play");
        options.showShadow = false;
        options.action = deps_.closeRoute;
        airPlay = new components::BaseIconButton(ui_, Glyph::cellTower, texts.shareActiveSession(),
                                                 options, toolbar_);
    } else {
        airPlay = new components::AirplayIconButton(toolbar_);
    }
    librarySong_ = new LibrarySong(ui_, deps_.library, toolbar_);
    title_ = new NowPlayingTitle([this]() { openSource(); }, toolbar_);
    // Listening together: an antenna after the title.
    sharedIndicator_ = new components::LirvaIcon(Glyph::cellTower, Style::kStatusGlyph + 4,
                                                 theme.colors.primary, toolbar_);
    sharedIndicator_->setObjectName(QStringLiteral("current_play_shared_indicator"));
    sharedIndicator_->setToolTip(texts.shareActiveSession());
    // Stays hidden until onState() finds that the session is shared with others.
    sharedIndicator_->hide();
    title_->setFont(Style::titleFont(theme));
    ui::setTextColor(*title_, theme.colors.onSurface);
    shareMenu_ = new CurrentPlayShareMenu(
        ui_,
        {.shareSong =
             [this](const apple::SongPtr &song, QWidget *anchor) {
                 // The account is looked up when the user shares. Without one the song's link uses
                 // the "us" storefront.
                 const auto account =
                     deps_.accountStorefront ? deps_.accountStorefront() : std::nullopt;
                 components::ShareLinkRequest request;
                 request.text = song->subject(deps_.brandLabel);
                 request.url = song->shareUrl(deps_.webOrigin,
                                              account ? account->code : QStringLiteral("us"));
                 auto task = components::shareResourceLinkAsync(anchor, std::move(request));
                 Q_UNUSED(task);
             },
         .sharePlaylist =
             [this](const playback::CurrentPlayModel &queue, QWidget *anchor) {
                 const l10n::CustomLocalization texts;
                 const QString name = queue.name().value_or(texts.currentTitle());
                 components::ShareLinkRequest request;
                 request.text =
                     QStringLiteral("Listen ") + name + QStringLiteral(" with ") + deps_.brandLabel;
                 const auto account =
                     deps_.accountStorefront ? deps_.accountStorefront() : std::nullopt;
                 const QString storefront = account ? account->code : QString();
                 // A queue drawn from two or more resources counts as composite; one with a single
                 // resource, or none recorded, does not.
                 const bool composite = queue.resources() && queue.resources()->size() > 1;
                 auto make = deps_.playlistShareUrl;
                 auto songs = queue.copySongs();
                 auto sourceId = queue.sourceId();
                 // Captures copies and not the queue or the page: the queue arrives by reference,
                 // and the link may be requested after this callback has returned.
                 request.urlAsync = [make, name, songs, sourceId, storefront,
                                     composite]() -> QCoro::Task<std::optional<QString>> {
                     if (!make) {
                         co_return std::nullopt;
                     }
                     QString url = co_await make(name, songs, sourceId, storefront, composite);
                     co_return url;
                 };
                 auto task = components::shareResourceLinkAsync(anchor, std::move(request));
                 Q_UNUSED(task);
             }},
        toolbar_);
    if (wide) {
        toolbar_->setFixedHeight(Style::kWideToolbarHeight);
        auto *row = new QHBoxLayout(toolbar_);
        row->setContentsMargins(Style::kToolbarPadding, 0, Style::kToolbarPadding, 0);
        row->setSpacing(Style::kHeaderGap);
        // Absolute: a plain-text label would follow its own direction, so a
        // Latin title would stand at the far edge of a right-to-left bar.
        title_->setAlignment(
            Qt::AlignAbsolute | Qt::AlignVCenter |
            (toolbar_->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
        row->addWidget(sharePlayback);
        // The title alone stretches, so it absorbs the spare width and pushes the buttons after it
        // to the far edge.
        row->addWidget(title_, 1);
        row->addWidget(sharedIndicator_);
        row->addWidget(airPlay);
        row->addWidget(librarySong_);
        row->addWidget(shareMenu_);
    } else {
        auto *rows = new QVBoxLayout(toolbar_);
        rows->setContentsMargins(Style::kToolbarPadding / 2, 0, Style::kToolbarPadding / 2, 0);
        rows->setSpacing(0);
        auto *actionsRow = new QWidget(toolbar_);
        actionsRow->setObjectName(QStringLiteral("current_play_compact_actions"));
        auto *actions = new QHBoxLayout(actionsRow);
        actions->setContentsMargins(0, 0, 0, 0);
        actions->addWidget(sharePlayback);
        actions->addWidget(airPlay);
        actions->addWidget(librarySong_);
        actions->addStretch(1);
        if (rotate) {
            actions->addWidget(new components::RotateIconButton(
                ui_,
                [this]() {
                    // Goes through the member, so the button reaches whichever bloc is bound when
                    // it is pressed, even after a rebinding.
                    if (bloc_) {
                        bloc_->add(std::make_shared<playback::RotateEvent>());
                    }
                },
                actionsRow));
        }
        actions->addWidget(shareMenu_);
        rows->addWidget(actionsRow);
        title_->setAlignment(Qt::AlignCenter);
        title_->setParent(toolbar_);
        auto *titleRow = new QWidget(toolbar_);
        titleRow->setObjectName(QStringLiteral("current_play_compact_title_row"));
        auto *titleLayout = new QHBoxLayout(titleRow);
        titleLayout->setContentsMargins(0, 0, 0, 0);
        // The spacer keeps the title centred when the indicator follows it.
        sharedSpacer_ = new QWidget(titleRow);
        sharedSpacer_->setFixedWidth(Style::kSharedSpacer);
        sharedSpacer_->hide();
        titleLayout->addWidget(sharedSpacer_);
        titleLayout->addWidget(title_, 1);
        titleLayout->addWidget(sharedIndicator_);
        rows->addWidget(titleRow);
    }
    // The first position keeps the toolbar above the screen, which bind() appends below.
    column_->insertWidget(0, toolbar_);
    if (bloc_) {
        // The new title label is empty while shownTitle_ still holds the old text. Clearing it
        // makes onState() see a difference and fill the label, even though the title itself is
        // unchanged.
        shownTitle_.clear();
        onState(bloc_->state());
    }
}

QString CurrentPlayPage::title() const {
    return shownTitle_;
}

void CurrentPlayPage::openSource() {
    if (!bloc_) {
        return;
    }
    const auto &data = bloc_->state().data();
    const auto source = currentPlaySourceOf(data ? data->currentPlayModel : std::nullopt);
    const auto &model = data ? data->currentPlayModel : std::nullopt;
    // Without a source id there is nothing to log or open.
    if (!model || !model->sourceId()) {
        return;
    }
    // Logged on the strength of the id alone, so a tap is recorded even if no source could be
    // worked out to open.
    if (deps_.logEvent) {
        deps_.logEvent(QStringLiteral("current_play_title"), *model->sourceId());
    }
    if (source && deps_.openSource) {
        deps_.openSource(*source);
    }
}

void CurrentPlayPage::onState(const playback::CurrentPlayState &state) {
    const auto &data = state.data();
    const l10n::CustomLocalization texts;
    // The general title stays in use when there is no data, no play model, or a name that is
    // missing or empty.
    QString title = texts.currentTitle();
    if (data && data->currentPlayModel && data->currentPlayModel->name() &&
        !data->currentPlayModel->name()->isEmpty()) {
        title = *data->currentPlayModel->name();
    }
    // States arrive more often than titles change; the comparison avoids setting and shortening
    // the same text again.
    if (title != shownTitle_) {
        shownTitle_ = title;
        // The cast holds because buildToolbar() is the one place that sets title_, and it creates
        // a NowPlayingTitle.
        static_cast<NowPlayingTitle *>(title_)->setFullText(title);
    }
    shareMenu_->render(data);
    const bool shared =
        playback::currentPlaySessionView(bloc_ ? bloc_->deps().manager : nullptr).withOthers;
    sharedIndicator_->setVisible(shared);
    if (!wideToolbar_ && sharedSpacer_ != nullptr) {
        // Shown and hidden together with the indicator, so that the two balance each other around
        // the centred title.
        sharedSpacer_->setVisible(shared);
    }
    const apple::SongPtr song =
        data && data->currentPlayModel ? data->currentPlayModel->currentSong() : nullptr;
    std::optional<QString> url;
    std::optional<QColor> color;
    if (song && song->attributes && song->attributes->artwork) {
        url = song->attributes->artwork->url;
        color = song->attributes->artwork->bgColor;
    }
    // A song without artwork passes two empty values, which removes the previous song's picture
    // and colour.
    refreshBackdrop(url, color);
    librarySong_->render(song);
    if (screen_ != nullptr) {
        screen_->render(state);
    }
}

void CurrentPlayPage::refreshBackdrop(const std::optional<QString> &urlTemplate,
                                      const std::optional<QColor> &color) {
    // The same picture and colour come back with many states; without this test each of them would
    // drop the finished backdrop and load it again.
    if (urlTemplate == backdropUrl_ && color == backdropColor_) {
        return;
    }
    backdropUrl_ = urlTemplate;
    backdropColor_ = color;
    backdrop_ = QImage();
    backdropTones_.clear();
    // Raised before a load begins, which makes any load still under way out of date. This happens
    // even when the new song has no picture.
    ++backdropGeneration_;
    update();
    if (urlTemplate) {
        QString url = *urlTemplate;
        const QString edge = QString::number(Style::kBackdropPixels);
        // The template has places for width and height, and the square backdrop puts the same
        // number in both: with an edge of 64, "{w}x{h}" would become "64x64".
        url.replace(QStringLiteral("{w}"), edge).replace(QStringLiteral("{h}"), edge);
        auto task = loadBackdropAsync(url);
        Q_UNUSED(task);
    }
}

QCoro::Task<void> CurrentPlayPage::loadBackdropAsync(QString url) {
    QPointer<CurrentPlayPage> self(this);
    // Copied before the wait and compared after it. If song A starts at generation 5 and song B
    // raises it to 6, A's late picture no longer matches and is dropped.
    const quint64 generation = backdropGeneration_;
    components::images::ImageLoader *loader = deps_.imageLoader != nullptr
                                                  ? deps_.imageLoader
                                                  : &components::images::ImageLoader::shared();
    QImage image;
    try {
        image = co_await loader->loadAsync(url, Style::kBackdropPixels);
    } catch (...) {
        // Without the picture the page keeps the artwork's colour.
        co_return;
    }
    // The null test on the page must come first, because backdropGeneration_ is a member and may
    // be read only while the page exists.
    if (!self || generation != backdropGeneration_ || image.isNull()) {
        co_return;
    }
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ui::blurImage(image, Style::kBackdropSigma);
    backdrop_ = image;
    // Measured after the blur, since the blurred picture is what lies under the text, and blurring
    // softens the extremes.
    backdropTones_ = currentPlayPageExtremeTones(backdrop_);
    update();
}

double CurrentPlayPage::veilOpacity() const {
    const auto &theme = ui_.theme.theme();
    std::vector<QColor> under = backdropTones_;
    // The plain colour is included because it fills the page until the picture arrives, and for
    // good if loading fails.
    under.push_back(backdropColor_.value_or(theme.colors.surface));
    double opacity = Style::kVeilOpacity;
    for (const QColor &tone : under) {
        // The most demanding tone decides, and the standard opacity is the lower limit. If that
        // were 0.6 and the tones needed 0.6, 0.72 and 0.65, the veil would get 0.72.
        opacity = std::max(opacity,
                           ui::theme::scrimOpacityFor(
                               theme.colors.surface, tone,
                               {theme.colors.onSurface, theme.colors.onSurfaceVariant, theme.hint},
                               ui::theme::kTextContrast, Style::kVeilOpacity));
    }
    return opacity;
}

void CurrentPlayPage::paintEvent(QPaintEvent *) {
    const auto &theme = ui_.theme.theme();
    QPainter painter(this);
    // The colour goes down first, then the picture if there is one, then the veil; the order
    // matters because each layer covers the one before.
    painter.fillRect(rect(), backdropColor_.value_or(theme.colors.surface));
    if (!backdrop_.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Cover the page: the picture is square.
        const int side = std::max(width(), height());
        // The square takes the longer side and is centred, so the overflow is cut evenly. On a
        // page of 1200 by 800 it is 1200 wide and starts at -200, losing 200 pixels at the top and
        // at the bottom.
        const QRect target((width() - side) / 2, (height() - side) / 2, side, side);
        painter.drawImage(target, backdrop_);
    }
    // A veil thick enough for the title, the artist and the times to read.
    QColor veil = theme.colors.surface;
    veil.setAlphaF(static_cast<float>(veilOpacity()));
    painter.fillRect(rect(), veil);
}

void CurrentPlayPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Width and orientation both affect the toolbar's form; buildToolbar() itself decides whether
    // this resize calls for a new one.
    buildToolbar();
}

} // namespace lirva::app::screens::now_playing
