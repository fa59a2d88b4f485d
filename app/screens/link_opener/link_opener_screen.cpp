/*
 * Lets the user open a music link typed into a field, picked from the history or handed to the
 * screen at the start. The provider holds the text, the loading flag, the result, the error and
 * the history, and the screen keeps no copy of them. User actions go to load() or straight to the
 * provider, and its changed signal brings them back through render(). The intro and the field are
 * built once, while the part below them is torn down and rebuilt on each render. The provider is
 * held by reference, so it has to outlive the screen.
 */
#include "app/screens/link_opener/link_opener_screen.h"

#include "app/catalogue/music_link_provider.h"
#include "app/components/images/music_image.h"
#include "app/components/kit_button.h"
#include "app/components/linear_progress.h"
#include "app/components/link_action_field.h"
#include "app/components/lirva_icon.h"
#include "app/components/state_panels.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/link_opener/link_opener_style.h"
#include "app/ui/layout_items.h"
#include "app/ui/plain_scroll_area.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/widget_palette.h"
#include "utils/spawn.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::link_opener {
namespace {

using catalogue::AppleMusicLinkResourceType;

constexpr components::LinearProgressStyle kLinkOpenerProgress{.height = kLinkOpener.progressHeight,
                                                              .trackOpacity = 0.0};

// Builds a wrapping label. A maxLines above zero caps its height at that many lines: with a line
// spacing of 20 and two lines it is at most 40 pixels high, and further text is cut off. Zero
// leaves the height free.
QLabel *linkOpenerLabel(const QString &text, const QFont &font, const QColor &color,
                        QWidget *parent, const QString &key = {}, int maxLines = 0) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(key);
    label->setFont(font);
    label->setWordWrap(true);
    // Titles and links come from outside, so they are drawn as they are and never read as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    ui::setTextColor(*label, color);
    if (maxLines > 0) {
        label->setMaximumHeight(QFontMetrics(font).lineSpacing() * maxLines);
    }
    return label;
}

components::Glyph linkOpenerGlyph(AppleMusicLinkResourceType type) {
    switch (type) {
    case AppleMusicLinkResourceType::song:
        return components::Glyph::musicNote;
    case AppleMusicLinkResourceType::album:
        return components::Glyph::album;
    case AppleMusicLinkResourceType::playlist:
        return components::Glyph::queueMusic;
    case AppleMusicLinkResourceType::station:
        return components::Glyph::radio;
    }
    // Reached only by a value outside the cases above. The switch has no default, which lets a
    // compiler warn when a new type is added without a glyph.
    return components::Glyph::musicNote;
}

// One row of the history: opens its link on a click or Return.
class LinkOpenerHistoryRow final : public QWidget {
public:
    // `open` is called without a test, so it must not be empty.
    LinkOpenerHistoryRow(std::function<void()> open, QWidget *parent)
        : QWidget(parent), m_open(std::move(open)) {
        setCursor(Qt::PointingHandCursor);
        // Tab reaches the row, but a click does not move the focus to it.
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override {
        // Opens on release and only inside the row, so dragging off it before letting go cancels
        // the click.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            m_open();
            // Nothing is touched after m_open(): it may start a load whose render takes this row
            // out of the list.
            return;
        }
        QWidget::mouseReleaseEvent(event);
    }
    void keyPressEvent(QKeyEvent *event) override {
        // Qt reports the main Return key and the keypad's Enter as two different keys.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            m_open();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    std::function<void()> m_open;
};

} // namespace

// The order matters: render() uses the field, the progress bar and the state column, so they are
// built before the first call. The signal is connected before initialize() starts, so what that
// changes is drawn.
LinkOpenerScreen::LinkOpenerScreen(ui::UiContext ui, catalogue::AppleMusicLinkProvider &provider,
                                   LinkOpenerActions actions, std::optional<QString> initialLink,
                                   QWidget *parent)
    : QWidget(parent)
    , m_ui(ui)
    , m_provider(provider)
    , m_actions(std::move(actions))
    , m_initialLink(std::move(initialLink))
    , m_progressTimer(ui.scheduler) {
    setObjectName(QStringLiteral("apple_music_link_screen"));
    // The page's own ground, in the theme's surface colour.
    setAutoFillBackground(true);
    QPalette ground = palette();
    ground.setColor(QPalette::Window, ui.theme.theme().colors.surface);
    setPalette(ground);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    ui::scrollVerticallyOnly(*scroll);
    // Tab goes to the field, the buttons and the history rows, each
    // scrolled into view: the area is no nameless stop of its own.
    scroll->setFocusPolicy(Qt::NoFocus);
    outer->addWidget(scroll);
    auto *body = new QWidget(scroll);
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(kLinkOpener.side, kLinkOpener.top, kLinkOpener.side,
                            kLinkOpener.bottom);
    auto *column = new QWidget(body);
    m_columnBox = column;
    m_column = ui::marginlessColumn(column);
    row->addWidget(column, 1, Qt::AlignHCenter | Qt::AlignTop);
    scroll->setWidget(body);
    setupIntro();
    setupField();
    // Holds what render() replaces. The field lies outside it and so keeps its text, cursor and
    // focus when the part below is rebuilt.
    m_state = new QWidget(column);
    m_stateColumn = ui::marginlessColumn(m_state);
    m_column->addWidget(m_state);
    // Takes up the spare height, so the content stays at the top of the column.
    m_column->addStretch(1);
    connect(&m_provider, &catalogue::AppleMusicLinkProvider::changed, this, [this]() { render(); });
    render();
    utils::spawn(m_provider.initialize());
    loadInitialLink();
}

LinkOpenerScreen::~LinkOpenerScreen() = default;

// Sets the column's width by hand at each resize. Were the side margin 16, a screen 300 wide would
// leave 268, or the column's widest if that is less. Below 32 the difference turns negative, and
// the lower bound keeps it at 0.
void LinkOpenerScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // As wide as the screen allows, up to the column's widest, centred.
    m_columnBox->setFixedWidth(
        std::max(0, std::min(kLinkOpener.maxWidth, width() - 2 * kLinkOpener.side)));
}

void LinkOpenerScreen::setupIntro() {
    const l10n::CustomLocalization texts;
    auto *intro = new components::ModernStatePanel(
        m_ui, components::Glyph::musicNotes, texts.appleMusicLinkHeadline(),
        texts.appleMusicLinkDescription(), nullptr, {}, true, m_column->parentWidget());
    intro->setObjectName(QStringLiteral("apple_music_link_intro"));
    m_column->addWidget(intro);
    m_column->addSpacing(kLinkOpener.gapLarge);
}

// Connects the field to the provider in both directions: typing and clearing go to the provider,
// and render() writes the provider's text back when the two differ. Return goes to load(), as the
// button does once render() has given it a handler.
void LinkOpenerScreen::setupField() {
    const l10n::CustomLocalization texts;
    const auto &theme = m_ui.theme.theme();
    components::LinkActionFieldOptions options;
    options.label = texts.appleMusicLinkInputLabel();
    options.hint = QStringLiteral("https://") + m_provider.webHost() + QStringLiteral("/…");
    // The provider may already hold a text from before this screen was built, and the field starts
    // with it.
    options.initialText = m_provider.input();
    options.onChanged = [this](const QString &text) { m_provider.changeInput(text); };
    options.onSubmitted = [this](const QString &text) { load(text); };
    options.onCleared = [this]() { m_provider.clearInput(); };
    options.actionLabel = texts.search();
    options.actionGlyph = components::Glyph::search;
    options.inputKey = QStringLiteral("apple_music_link_input");
    options.buttonKey = QStringLiteral("apple_music_link_search");
    m_field = new components::LinkActionField(m_ui, options, m_column->parentWidget());
    m_field->setObjectName(QStringLiteral("apple_music_link_control"));
    m_column->addWidget(m_field);
    m_column->addSpacing(kLinkOpener.gapSmall);
    m_column->addWidget(linkOpenerLabel(texts.appleMusicLinkSupportedTypes(),
                                        theme.font(theme.text.bodySmall),
                                        theme.colors.onSurfaceVariant, m_column->parentWidget(),
                                        QStringLiteral("apple_music_link_supported_types")));
    m_progress =
        new components::LinearProgress(m_ui, kLinkOpenerProgress, m_column->parentWidget());
    m_progress->setObjectName(QStringLiteral("apple_music_link_loading"));
    m_column->addSpacing(kLinkOpener.gap);
    m_column->addWidget(m_progress);
}

// The common way in for Return, the search button, a history row and the initial link. The focus
// is dropped first, then openOther may take the link. If it returns true, the provider is never
// asked and the screen's state stays as it was.
void LinkOpenerScreen::load(const QString &link) {
    if (QWidget *focused = focusWidget()) {
        focused->clearFocus();
    }
    if (m_actions.openOther && m_actions.openOther(link)) {
        return;
    }
    utils::spawn(m_provider.submit(link));
}

// A missing link and one of spaces alone both mean there is nothing to open.
void LinkOpenerScreen::loadInitialLink() {
    const QString link = m_initialLink.value_or(QString()).trimmed();
    if (link.isEmpty()) {
        return;
    }
    // The provider may already be loading this link or hold a result, and then it is not fetched
    // twice. If the same text is there without either, for instance after an error, the link is
    // tried again.
    if (link == m_provider.input() && (m_provider.result() || m_provider.isLoading())) {
        return;
    }
    QPointer<LinkOpenerScreen> self(this);
    // Queued, so that load() runs from the event loop once the constructor has returned: openOther
    // may lead away from a screen that is still being built. The guarded pointer covers a screen
    // destroyed before then.
    QMetaObject::invokeMethod(
        this,
        [self, link]() {
            if (self) {
                self->load(link);
            }
        },
        Qt::QueuedConnection);
}

// Meant to be called when there is an error, as render() does. Without one it would give the text
// for an invalid link.
QString LinkOpenerScreen::errorText() const {
    const l10n::CustomLocalization texts;
    switch (m_provider.error().value_or(catalogue::AppleMusicLinkError::invalid)) {
    case catalogue::AppleMusicLinkError::invalid:
        return texts.appleMusicLinkInvalid();
    case catalogue::AppleMusicLinkError::notFound:
        return texts.appleMusicLinkNotFound();
    case catalogue::AppleMusicLinkError::loadFailed:
        return texts.appleMusicLinkLoadError();
    }
    return {};
}

// Only makes the card. The caller has to add it to the state column, because the next render finds
// the widgets to remove through that layout.
QWidget *LinkOpenerScreen::errorCard(const QString &text, const QString &key) {
    auto *card =
        new components::ModernInlineNotice(m_ui, text, components::Glyph::link, true, m_state);
    card->setObjectName(key);
    return card;
}

// Brings the whole screen in line with the provider. It can run many times during one load, so
// each step has to bear being repeated: the lasting widgets are only updated, and the rest is
// removed and built again.
void LinkOpenerScreen::render() {
    const bool loading = m_provider.isLoading();
    // The field follows the provider (a history row puts its link in).
    if (m_field->input()->draft() != m_provider.input()) {
        // Written only when the two differ, so a render caused by the user's own typing does not
        // set the field again.
        m_field->input()->setInitialText(m_provider.input());
    }
    m_field->input()->setReadOnly(loading);
    m_field->setBusy(loading);
    // A text of spaces counts as empty, and a running load blocks another search.
    const bool canSearch = !m_provider.input().trimmed().isEmpty() && !loading;
    // The handler reads the provider's text when it is pressed and not when it is set. An empty
    // function leaves the button with nothing to call.
    m_field->button()->setHandler(
        canSearch ? std::function<void()>([this]() { load(m_provider.input()); })
                  : std::function<void()>());
    m_progress->setVisible(loading);
    // Started only when idle, since another render during the same load would otherwise begin the
    // interval anew.
    if (loading && !m_progressTimer.isActive()) {
        m_progressTimer.startPeriodic(kLinkOpener.progressTickMs, this, [this]() {
            const double next = m_progress->value() + kLinkOpener.progressStep;
            // The bar shows activity and not real progress: it starts over once it passes the end.
            // Were the step 0.3, it would go 0.6, 0.9 and then, as 1.2 is over 1.0, back to 0.
            m_progress->setValue(next > 1.0 ? 0.0 : next);
        });
    } else if (!loading) {
        m_progressTimer.stop();
    }
    // Empties the state column from the front. Deleting a layout item does not delete its widget,
    // so the two are handled apart, and a spacing has no widget at all.
    while (QLayoutItem *item = m_stateColumn->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Hidden now and deleted later: this render may come from a click on one of these very
            // widgets, whose handler is still running. Without the hiding, the old ones would stay
            // visible beside the new until the event loop deletes them.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // The four blocks below are tested separately, so a storage error or the history can stand
    // beside a result. Each brings its own gap above it, which leaves no empty space for a missing
    // one.
    if (m_provider.error()) {
        m_stateColumn->addSpacing(kLinkOpener.gap);
        m_stateColumn->addWidget(errorCard(errorText(), QStringLiteral("apple_music_link_error")));
    }
    if (m_provider.result()) {
        m_stateColumn->addSpacing(kLinkOpener.gap);
        renderPreview(*m_provider.result());
    }
    if (m_provider.historyStorageError()) {
        m_stateColumn->addSpacing(kLinkOpener.gap);
        m_stateColumn->addWidget(
            errorCard(l10n::CustomLocalization().appleMusicLinkHistoryStorageError(),
                      QStringLiteral("apple_music_link_history_error")));
    }
    if (!m_provider.history().empty()) {
        m_stateColumn->addSpacing(kLinkOpener.gapLarge);
        renderHistory();
    }
}

// Builds the card for the result from whichever resource is set. Artwork, artist and action are
// looked up in the same order, song, album, playlist, so they agree on which one the card is
// about.
void LinkOpenerScreen::renderPreview(const catalogue::AppleMusicLinkResult &result) {
    const l10n::CustomLocalization texts;
    const auto &theme = m_ui.theme.theme();
    auto *card = new QWidget(m_state);
    card->setObjectName(QStringLiteral("apple_music_link_preview"));
    auto *row = ui::marginlessRow(card, kLinkOpener.gap);
    auto *image = new components::images::MusicImage(m_ui.theme, card);
    image->setImageWidth(kLinkOpener.artwork);
    image->setFixedSize(kLinkOpener.artwork, kLinkOpener.artwork);
    // Stays empty when the resource has no attributes or no artwork, and the image is then given
    // none.
    std::optional<apple::Artwork> artwork;
    if (result.song && result.song->attributes) {
        artwork = result.song->attributes->artwork;
    } else if (result.album && result.album->attributes) {
        artwork = result.album->attributes->artwork;
    } else if (result.playlist && result.playlist->attributes) {
        artwork = result.playlist->attributes->artwork;
    } else if (result.station && result.station->attributes) {
        artwork = result.station->attributes->artwork;
    }
    image->setArtwork(artwork);
    row->addWidget(image, 0, Qt::AlignTop);
    auto *texts_ = new QVBoxLayout();
    texts_->setSpacing(kLinkOpener.gapSmall / 2);
    // The storefront is put in capitals: "us" gives "APPLE MUSIC · US".
    texts_->addWidget(
        linkOpenerLabel(QStringLiteral("APPLE MUSIC · ") + result.target.storefront.toUpper(),
                        theme.font(theme.text.labelSmall), theme.colors.primary, card,
                        QStringLiteral("apple_music_link_overline")));
    texts_->addWidget(linkOpenerLabel(result.title(), theme.font(theme.text.titleMedium),
                                      theme.colors.onSurface, card,
                                      QStringLiteral("apple_music_link_preview_title"), 2));
    // Collects the parts of the second line, missing ones included, and cleans up before joining.
    // A song by "Ann" on the album "Blue" gives "Ann · Blue", and without an artist just "Blue".
    QStringList subtitle;
    QString artist;
    if (result.song && result.song->attributes && result.song->attributes->artistName) {
        artist = *result.song->attributes->artistName;
    } else if (result.album && result.album->attributes && result.album->attributes->artistName) {
        artist = *result.album->attributes->artistName;
    } else if (result.playlist && result.playlist->attributes &&
               result.playlist->attributes->curatorName) {
        artist = *result.playlist->attributes->curatorName;
    }
    subtitle << artist;
    if (result.song && result.song->attributes && result.song->attributes->albumName) {
        subtitle << *result.song->attributes->albumName;
    }
    if (result.station) {
        subtitle << texts.appleMusicLinkStationType();
    }
    // Drops blank parts, so that no separator stands at the start or next to another. If nothing
    // is left, the label is not made.
    subtitle.removeIf([](const QString &part) { return part.trimmed().isEmpty(); });
    if (!subtitle.isEmpty()) {
        texts_->addWidget(linkOpenerLabel(subtitle.join(QStringLiteral(" · ")),
                                          theme.font(theme.text.bodyMedium),
                                          theme.colors.onSurfaceVariant, card, {}, 2));
    }
    QString action;
    components::KitButton::Handler tap;
    // The button is pressed long after this call, when the provider may hold another result or
    // none, so the handlers keep their own copy.
    const catalogue::AppleMusicLinkResult copy = result;
    // The handler captures follow the branch: copy.album and copy.playlist are dereferenced only
    // where this test found them set. An action the screen was not given makes the press do
    // nothing.
    if (result.song) {
        action = texts.appleMusicLinkPlaySong();
        tap = [this, copy]() {
            if (m_actions.playSong) {
                m_actions.playSong(copy.song);
            }
        };
    } else if (result.album) {
        action = texts.appleMusicLinkOpenAlbum();
        tap = [this, copy]() {
            if (m_actions.openAlbum) {
                m_actions.openAlbum(*copy.album, copy.target);
            }
        };
    } else if (result.playlist) {
        action = texts.appleMusicLinkOpenPlaylist();
        tap = [this, copy]() {
            if (m_actions.openPlaylist) {
                m_actions.openPlaylist(*copy.playlist, copy.target);
            }
        };
    } else {
        // Takes in whatever is neither song, album nor playlist. It needs only the target, so it
        // does not depend on the station itself being loaded.
        action = texts.appleMusicLinkPlayStation();
        tap = [this, copy]() {
            if (m_actions.playStation) {
                m_actions.playStation(copy.target);
            }
        };
    }
    auto *button =
        new components::KitButton(m_ui, action, components::KitButton::Kind::filled, tap, card);
    button->setObjectName(QStringLiteral("apple_music_link_open"));
    texts_->addSpacing(kLinkOpener.gapSmall);
    texts_->addWidget(button, 0, Qt::AlignLeading);
    row->addLayout(texts_, 1);
    m_stateColumn->addWidget(card);
}

// Called only with a non-empty history, so the heading and the clear button never stand above an
// empty list.
void LinkOpenerScreen::renderHistory() {
    const l10n::CustomLocalization texts;
    const auto &theme = m_ui.theme.theme();
    auto *section = new QWidget(m_state);
    section->setObjectName(QStringLiteral("apple_music_link_history"));
    auto *column = ui::marginlessColumn(section, kLinkOpener.gapSmall);
    auto *header = new QHBoxLayout();
    header->addWidget(linkOpenerLabel(texts.appleMusicLinkHistory(),
                                      theme.font(theme.text.titleMedium), theme.colors.onSurface,
                                      section),
                      1);
    // Clearing only tells the provider. The section disappears with the render that follows its
    // changed signal.
    auto *clear = new components::KitButton(
        m_ui, texts.appleMusicLinkClearHistory(), components::KitButton::Kind::outlined,
        [this]() { utils::spawn(m_provider.clearHistory()); }, section);
    clear->setObjectName(QStringLiteral("apple_music_link_clear_history"));
    header->addWidget(clear);
    column->addLayout(header);
    for (const catalogue::AppleMusicLinkHistoryItem &item : m_provider.history()) {
        // Copied for the handler, because the history can change or be cleared while the row is
        // still on screen.
        const QString link = item.target.url;
        auto *row = new LinkOpenerHistoryRow([this, link]() { load(link); }, section);
        row->setObjectName(QStringLiteral("apple_music_link_history_") + item.target.historyKey());
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(kLinkOpener.rowPadding, kLinkOpener.rowPadding / 2,
                                 kLinkOpener.rowPadding, kLinkOpener.rowPadding / 2);
        line->setSpacing(kLinkOpener.rowPadding);
        line->addWidget(new components::LirvaIcon(linkOpenerGlyph(item.target.type),
                                                  kLinkOpener.rowIcon, theme.colors.primary, row));
        auto *words = new QVBoxLayout();
        words->setSpacing(0);
        QLabel *title = linkOpenerLabel(item.title, theme.font(theme.text.bodyLarge),
                                        theme.colors.onSurface, row, {}, 1);
        // Undoes the helper's wrapping: with the height held to one line, a wrapped title would
        // lose whole words to a hidden second line.
        title->setWordWrap(false);
        words->addWidget(title);
        words->addWidget(linkOpenerLabel(item.target.url, theme.font(theme.text.bodySmall),
                                         theme.colors.onSurfaceVariant, row, {}, 2));
        line->addLayout(words, 1);
        // The arrow points the way the text runs, so a right-to-left layout takes the back glyph.
        line->addWidget(new components::LirvaIcon(
            layoutDirection() == Qt::RightToLeft ? components::Glyph::back
                                                 : components::Glyph::forward,
            kLinkOpener.rowIcon / 1, theme.colors.onSurfaceVariant, row));
        column->addWidget(row);
    }
    m_stateColumn->addWidget(section);
}

} // namespace lirva::app::screens::link_opener
