/*
 * Builds a scrolling column of cards whose buttons call the app's services by hand, and prints
 * what came of a call in the last card. A press goes from the button to the runner, which times
 * the operation and hands its text to showOutput(); the invitation button and the repeat and
 * shuffle choices bypass the runner. Inputs and buttons are filed in maps under their visible
 * text, and operations read the inputs back by that text when they run. The two switches and the
 * two choices live in members that later calls read. The runner has to exist before the cards,
 * because the audio card copies its pointer while it is built.
 */
#include "app/screens/dev_tools/developing_screen.h"

#include "app/components/input_base.h"
#include "app/components/kit_button.h"
#include "app/components/settings_list.h"
#include "app/screens/dev_tools/developing_runner.h"
#include "app/screens/dev_tools/developing_style.h"
#include "app/services/common/audio_service.h"
#include "app/services/common/now_playing_item.h"
#include "app/services/vibration_service.h"
#include "app/ui/overlay_scroll_bar.h"
#include "app/ui/plain_scroll_area.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/widget_palette.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>

namespace lirva::app::screens::dev_tools {

namespace {

using services::common::AudioService;
using services::common::RepeatState;
using services::common::ShuffleState;

// These texts are caption, hint and map key at once. addInput() files the field under the text and
// text() looks it up again, so both must use the same constant and no two inputs may share a text.
constexpr auto kEventInput = "native event (for onEventAsync)";
constexpr auto kIdsInput = "ids (comma / space / newline separated)";
constexpr auto kSeekInput = "seek seconds (double)";
constexpr auto kGoToInput = "goTo index (int)";
constexpr auto kSongInput = "songId (for addPlay/addSongToLibrary)";
constexpr auto kCheckAppInput = "checkApp url";
constexpr auto kOpenAppInput = "openApp url";
constexpr auto kNativeInput = "openNativeApp seconds (int)";

// A rounded card on the surface container, its title first.
class DevelopingCard final : public QWidget {
public:
    // The card draws its own background from the theme, so nothing would repaint it on a theme
    // change without this connection.
    DevelopingCard(ui::UiContext ui, QWidget *parent) : QWidget(parent), ui_(ui) {
        connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The half-pixel inset keeps the one-pixel outline inside the widget. At a width of 200
        // the path runs from 0.5 to 199.5, so the stroke covers exactly 0 to 1 and 199 to 200;
        // without the inset half of it would be clipped.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kDeveloping.cardRadius,
                            kDeveloping.cardRadius);
        const auto &t = ui_.theme.theme();
        // The fill comes first; drawn after the outline it would cover the inner half of the
        // stroke.
        p.fillPath(path, t.colors.surfaceContainerLow);
        p.setPen(QPen(t.colors.outlineVariant, 1));
        p.drawPath(path);
    }

private:
    ui::UiContext ui_;
};

void developingColor(QLabel *label, const QColor &color) {
    ui::setTextColor(*label, color);
}

// Keeps a missing list apart from an empty one: no value gives "null", an empty list gives an
// empty string, and the ids 7 and 8 give "7, 8".
QString joined(const std::optional<std::vector<QString>> &ids) {
    return ids ? QStringList(ids->begin(), ids->end()).join(QStringLiteral(", "))
               : QStringLiteral("null");
}

// Takes whatever can be tested for presence and dereferenced to something with size(). Three songs
// give "3 songs", an empty list "0 songs", and an absent one "null".
template <typename Songs>
QString countOf(const Songs &songs) {
    return songs ? QString::number(songs->size()) + QStringLiteral(" songs")
                 : QStringLiteral("null");
}

} // namespace

// The dependencies are kept as given; the services and the clock in them are raw pointers that the
// screen does not own or delete.
DevelopingScreen::DevelopingScreen(ui::UiContext ui, DevelopingScreenDeps deps, QWidget *parent)
    : QWidget(parent), m_ui(ui), m_deps(std::move(deps)) {
    setObjectName(QStringLiteral("developingScreen"));
    // A plain QWidget does not paint its palette's window colour unless this is on, so the colour
    // set below depends on it.
    setAutoFillBackground(true);
    const auto paintBackground = [this] {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, m_ui.theme.theme().scaffoldBackground);
        setPalette(palette);
    };
    // The signal reports later changes only, so the first colour has to be set by hand.
    paintBackground();
    connect(&m_ui.theme, &ui::theme::CustomTheme::themeChanged, this, paintBackground);
    // Without a clock of its own the screen times runs on the UI scheduler. The cast gives both
    // branches one type, so the result is a reference to the existing object and not a copy. The
    // runner keeps that reference, so the chosen clock must outlive it.
    const utils::Clock &clock =
        m_deps.clock != nullptr ? *m_deps.clock : static_cast<const utils::Clock &>(ui.scheduler);
    // The runner is a child of the screen and is deleted with it. Its callback writes to m_output,
    // which is null until setupOutputCard() has run, so no operation may be started while the
    // cards are still being built.
    m_runner = new DevelopingRunner(
        clock, [this](const QString &text) { showOutput(text); }, this);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    ui::scrollVerticallyOnly(*scroll);
    auto *inner = new QWidget(scroll);
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(kDeveloping.pagePadding, kDeveloping.pagePadding,
                               kDeveloping.pagePadding, kDeveloping.pagePadding);
    column->setSpacing(kDeveloping.cardGap);
    // The call order is the order on screen, since card() appends to the column. The stretch after
    // the last card takes up spare height, so the cards are not pulled apart in a tall window.
    setupNavigationCard(column);
    setupMusicCard(column);
    setupWebCard(column);
    setupAudioCard(column);
    setupOutputCard(column);
    column->addStretch();
    scroll->setWidget(inner);
    // With its own fill off, the viewport lets the scaffold colour of the screen show through
    // around the content.
    scroll->viewport()->setAutoFillBackground(false);
    ui::OverlayScrollBar::install(ui.theme, scroll);
    outer->addWidget(scroll);
}

// Nothing is deleted by hand: the runner, cards, inputs and buttons belong to the Qt parent tree,
// and the maps hold plain pointers into it.
DevelopingScreen::~DevelopingScreen() = default;

// Appends a titled card to the column and hands back two things: the card itself as the result,
// and its layout through body, which must not be null. Callers fill the layout below the title;
// only the output card also needs the widget, to hide and show it.
QWidget *DevelopingScreen::card(const QString &title, QVBoxLayout *column, QVBoxLayout **body) {
    auto *card = new DevelopingCard(m_ui, this);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(kDeveloping.cardPadding, kDeveloping.cardPadding,
                               kDeveloping.cardPadding, kDeveloping.cardPadding);
    layout->setSpacing(kDeveloping.rowGap);
    auto *heading = new QLabel(title, card);
    const auto &t = m_ui.theme.theme();
    heading->setFont(t.font(t.text.titleMedium));
    developingColor(heading, t.colors.onSurface);
    layout->addWidget(heading);
    column->addWidget(card);
    *body = layout;
    return card;
}

// The caption is also the key for button(), so it has to be unique: a second button with the same
// caption would appear on screen but replace the first in the map. The enabled state is set once
// here and is not revisited by this class.
components::KitButton *DevelopingScreen::addButton(QVBoxLayout *body, const QString &caption,
                                                   std::function<void()> action, bool enabled) {
    auto *button = new components::KitButton(m_ui, caption, components::KitButton::Kind::outlined,
                                             std::move(action));
    button->setEnabled(enabled);
    // The button is created without a parent; adding it to the card's layout gives it one, and
    // with it an owner. The leading alignment keeps it at its natural width instead of stretching
    // across the card.
    body->addWidget(button, 0, Qt::AlignLeading);
    m_buttons[caption] = button;
    return button;
}

// The label serves as the caption above the field, as the hint inside it and as the key for text()
// and input(), so it must be unique in the whole screen and not just in its card.
components::InputBase *DevelopingScreen::addInput(QVBoxLayout *body, const QString &label,
                                                  const QString &initial) {
    auto *caption = new QLabel(label, this);
    const auto &t = m_ui.theme.theme();
    caption->setFont(t.font(t.text.labelMedium));
    developingColor(caption, t.colors.onSurfaceVariant);
    body->addWidget(caption);
    components::InputBaseOptions options;
    options.initialText = initial;
    options.hint = label;
    auto *input = new components::InputBase(m_ui, options, this);
    body->addWidget(input);
    m_inputs[label] = input;
    return input;
}

// Reads the field's current content without surrounding blanks. An unknown label gives an empty
// string, the same as an empty field, so a mistyped label goes unnoticed here; find() also keeps
// the lookup from adding an entry.
QString DevelopingScreen::text(const QString &label) const {
    const auto it = m_inputs.find(label);
    return it == m_inputs.end() ? QString() : it->second->field()->text().trimmed();
}

void DevelopingScreen::setupNavigationCard(QVBoxLayout *column) {
    QVBoxLayout *body = nullptr;
    card(QStringLiteral("Navigation"), column, &body);
    // Opens another screen directly, so it leaves the Output card as it was. The callback is
    // tested at the press, and the button does nothing when none was supplied.
    addButton(body, QStringLiteral("Open relationship invitation"), [this] {
        if (m_deps.openInvite) {
            m_deps.openInvite();
        }
    });
}

void DevelopingScreen::setupMusicCard(QVBoxLayout *column) {
    QVBoxLayout *body = nullptr;
    card(QStringLiteral("Apple Music"), column, &body);
    // An empty std::function would throw when called, so the button is enabled only if one was
    // supplied. The explicit cast is needed because the conversion to bool is explicit.
    addButton(
        body, QStringLiteral("showAppleMusicSubscription"),
        [this] {
            m_runner->runAsync(QStringLiteral("showAppleMusicSubscription"),
                               m_deps.showSubscription);
        },
        static_cast<bool>(m_deps.showSubscription));
}

void DevelopingScreen::setupWebCard(QVBoxLayout *column) {
    QVBoxLayout *body = nullptr;
    card(QStringLiteral("WebService"), column, &body);
    // These two do no work. The runner still times and reports them, so the buttons that use them
    // print an outcome line without calling m_deps.web.
    const auto nothing = []() {};
    // The co_return is what makes this lambda a coroutine; without it the body would end without
    // producing the task it promises.
    const auto nothingAsync = []() -> QCoro::Task<void> { co_return; };
    // Asked once, while the card is built, and a missing callback counts as no auth model. The
    // answer fixes the state of both buttons that use it.
    const bool authModel = m_deps.hasAuthModel && m_deps.hasAuthModel();
    addButton(body, QStringLiteral("load()"),
              [this, nothing] { m_runner->runSync(QStringLiteral("WebService.load"), nothing); });
    addButton(body, QStringLiteral("subscribe()"), [this, nothing] {
        m_runner->runSync(QStringLiteral("WebService.subscribe"), nothing);
    });
    addButton(
        body, QStringLiteral("initWeb(authModel)"),
        [this, nothingAsync] {
            m_runner->runAsync(QStringLiteral("WebService.initWeb"), nothingAsync);
        },
        authModel);
    addButton(
        body, QStringLiteral("auth(authModel)"),
        [this, nothingAsync] {
            m_runner->runAsync(QStringLiteral("WebService.auth"), nothingAsync);
        },
        authModel);
    addButton(body, QStringLiteral("test()"), [this, nothingAsync] {
        m_runner->runAsync(QStringLiteral("WebService.test"), nothingAsync);
    });
    addInput(body, QStringLiteral("songId"), QStringLiteral("1494536126"));
    // The song id is read at the press and goes into the report's label; play() takes no argument.
    // With no web service the task simply ends, which the runner reports as a success.
    addButton(body, QStringLiteral("play(songId)"), [this] {
        const services::WebService *web = m_deps.web;
        m_runner->runAsync(QStringLiteral("WebService.play(") + text(QStringLiteral("songId")) +
                               QLatin1Char(')'),
                           [web]() -> QCoro::Task<void> {
                               if (web != nullptr) {
                                   web->play();
                               }
                               co_return;
                           });
    });
    addButton(body, QStringLiteral("loaded = false (close)"), [this, nothing] {
        m_runner->runSync(QStringLiteral("WebService.loaded=false"), nothing);
    });
    // The web card's song id and the audio card's are one text.
    auto *webSong = m_inputs[QStringLiteral("songId")];
    // Typing in the web field is copied to the audio field. The target is looked up on each edit
    // because the audio card, and so its input, does not exist yet at this point. Indexing the map
    // yields null for an absent key, hence the check. textEdited reacts to the user's typing and
    // not to setText().
    connect(webSong->field(), &QLineEdit::textEdited, this, [this](const QString &value) {
        if (auto *song = m_inputs[QString::fromLatin1(kSongInput)]) {
            song->field()->setText(value);
        }
    });
}

void DevelopingScreen::setupAudioCard(QVBoxLayout *column) {
    QVBoxLayout *body = nullptr;
    card(QStringLiteral("AudioService"), column, &body);
    // The lambdas below capture this pointer and use it without a test. That holds because the
    // buttons that use it are disabled when it is null, so a new control must pass the same flag.
    AudioService *audio = m_deps.audio;
    const bool on = audio != nullptr;
    DevelopingRunner *runner = m_runner;
    // Every call goes through a runner; without the service the controls
    // stay disabled.
    const auto asyncButton = [this, on, runner](QVBoxLayout *into, const QString &caption,
                                                std::function<QString()> label,
                                                std::function<QCoro::Task<void>()> call) {
        // The label is a function, not a string, so that it is worked out at the press and shows
        // the inputs and choices of that moment.
        addButton(
            into, caption, [runner, label, call] { runner->runAsync(label(), call); }, on);
    };
    const auto valueButton = [this, on, runner](QVBoxLayout *into, const QString &name,
                                                std::function<QCoro::Task<QString>()> call) {
        // One name yields both texts: "getRepeatMode" gives the caption "getRepeatMode()" and the
        // report label "AudioService.getRepeatMode", with the returned string on the line after
        // the outcome.
        addButton(
            into, name + QStringLiteral("()"),
            [runner, name, call] {
                runner->runWithValue(QStringLiteral("AudioService.") + name, call);
            },
            on);
    };
    // The returned closure keeps the bare pointer and is called long after this function ends, so
    // name must be a string literal or otherwise live as long as the button.
    const auto fixed = [](const char *name) {
        return [name]() { return QStringLiteral("AudioService.") + QString::fromLatin1(name); };
    };

    addInput(body, QString::fromLatin1(kEventInput), QStringLiteral("MPMusicPlaybackStatePlaying"));
    asyncButton(
        body, QStringLiteral("onEventAsync(event)"),
        [this] {
            return QStringLiteral("AudioService.onEventAsync(") +
                   text(QString::fromLatin1(kEventInput)) + QLatin1Char(')');
        },
        [this, audio]() { return audio->onEventAsync(text(QString::fromLatin1(kEventInput))); });

    auto *switches = new QHBoxLayout;
    // Pairs each caption with the address of the member it controls, so one loop builds both
    // switches. The switch starts at the member's current value.
    for (const auto &[caption, flag] :
         {std::pair<QString, bool *>{QStringLiteral("setToPlayer"), &m_setToPlayer},
          std::pair<QString, bool *>{QStringLiteral("play"), &m_play}}) {
        auto *name = new QLabel(caption, this);
        const auto &t = m_ui.theme.theme();
        name->setFont(t.font(t.text.bodyMedium));
        developingColor(name, t.colors.onSurface);
        switches->addWidget(name);
        // The lambda needs an ordinary variable to capture, as capturing a structured binding is
        // not allowed before C++20. It points to a member of the screen, which also owns the
        // switch, so it stays valid as long as the switch can call back.
        bool *target = flag;
        auto *toggle = new components::LirvaSwitch(
            m_ui, *flag, [target](bool value) { *target = value; }, this);
        toggle->setObjectName(QStringLiteral("developing_switch_") + caption);
        switches->addWidget(toggle);
        switches->addSpacing(kDeveloping.cardGap);
    }
    switches->addStretch();
    body->addLayout(switches);

    addInput(body, QString::fromLatin1(kIdsInput), QStringLiteral("1494536126"));
    // The label shows how many ids were found, not the ids: "a, b c" splits into three pieces and
    // gives "AudioService.playAsync(3)".
    asyncButton(
        body, QStringLiteral("playAsync(ids)"),
        [this] {
            return QStringLiteral("AudioService.playAsync(") +
                   QString::number(
                       DevelopingRunner::parseIds(text(QString::fromLatin1(kIdsInput))).size()) +
                   QLatin1Char(')');
        },
        [this, audio]() -> QCoro::Task<void> {
            // The ids and both switches are copied before the await, so changing them while the
            // call is under way does not affect it.
            const QStringList ids =
                DevelopingRunner::parseIds(text(QString::fromLatin1(kIdsInput)));
            const bool play = m_play;
            const bool setToPlayer = m_setToPlayer;
            co_await audio->playAsync(std::vector<QString>(ids.begin(), ids.end()), {}, nullptr,
                                      play, setToPlayer);
        });
    asyncButton(body, QStringLiteral("pauseAsync()"), fixed("pauseAsync"),
                [audio]() { return audio->pauseAsync(); });
    asyncButton(body, QStringLiteral("resumeAsync()"), fixed("resumeAsync"),
                [audio]() { return audio->resumeAsync(); });
    asyncButton(body, QStringLiteral("stopAsync()"), fixed("stopAsync"),
                [audio]() { return audio->stopAsync(); });
    addButton(
        body, QStringLiteral("listen() (native events)"),
        [runner, audio] {
            runner->runSync(QStringLiteral("AudioService.listen"), [audio] { audio->listen(); });
        },
        on);
    valueButton(body, QStringLiteral("nowPlayingAsync"), [audio]() -> QCoro::Task<QString> {
        // No item gives "null". An item always gives id, space, title, where a missing id reads
        // "null" and a missing title leaves nothing after the space, so "null Song" means an item
        // with a title but no id.
        const auto item = co_await audio->nowPlayingAsync();
        co_return item ? item->id.value_or(QStringLiteral("null")) + QStringLiteral(" ") +
                             item->title.value_or(QString())
                       : QStringLiteral("null");
    });
    valueButton(body, QStringLiteral("currentPlaybackPositionAsync"),
                [audio]() -> QCoro::Task<QString> {
                    co_return QString::number(co_await audio->currentPlaybackPositionAsync());
                });
    valueButton(body, QStringLiteral("currentTrackDurationAsync"),
                [audio]() -> QCoro::Task<QString> {
                    co_return QString::number(co_await audio->currentTrackDurationAsync());
                });
    valueButton(body, QStringLiteral("currentPlayerStateAsync"), [audio]() -> QCoro::Task<QString> {
        co_return services::common::valueName(co_await audio->currentPlayerStateAsync());
    });
    asyncButton(body, QStringLiteral("initPlayerAsync()"), fixed("initPlayerAsync"),
                [audio]() { return audio->initPlayerAsync(); });
    asyncButton(body, QStringLiteral("forwardAsync()"), fixed("forwardAsync"),
                [audio]() { return audio->forwardAsync(); });
    asyncButton(body, QStringLiteral("previousAsync()"), fixed("previousAsync"),
                [audio]() { return audio->previousAsync(); });

    addInput(body, QString::fromLatin1(kSeekInput), QStringLiteral("10"));
    // Label and call parse the same text with the same fallback of 0, so a field that is not a
    // number seeks to the start and the label says so. The label is rounded to six significant
    // digits: 1234.5678 shows as 1234.57, while the call gets the full value.
    asyncButton(
        body, QStringLiteral("seekToAsync(seconds)"),
        [this] {
            return QStringLiteral("AudioService.seekToAsync(") +
                   QString::number(
                       DevelopingRunner::parseDouble(text(QString::fromLatin1(kSeekInput)), 0)) +
                   QLatin1Char(')');
        },
        [this, audio]() {
            return audio->seekToAsync(
                DevelopingRunner::parseDouble(text(QString::fromLatin1(kSeekInput)), 0));
        });
    addInput(body, QString::fromLatin1(kGoToInput), QStringLiteral("0"));
    // An empty or non-numeric field means index 0, in the label as well as in the call.
    asyncButton(
        body, QStringLiteral("goToAsync(index)"),
        [this] {
            return QStringLiteral("AudioService.goToAsync(") +
                   QString::number(
                       DevelopingRunner::parseInt(text(QString::fromLatin1(kGoToInput)), 0)) +
                   QLatin1Char(')');
        },
        [this, audio]() {
            return audio->goToAsync(
                DevelopingRunner::parseInt(text(QString::fromLatin1(kGoToInput)), 0));
        });
    addInput(body, QString::fromLatin1(kSongInput), QStringLiteral("1494536126"));
    asyncButton(
        body, QStringLiteral("addPlayAsync(songId)"),
        [this] {
            return QStringLiteral("AudioService.addPlayAsync(") +
                   text(QString::fromLatin1(kSongInput)) + QLatin1Char(')');
        },
        [this, audio]() { return audio->addPlayAsync(text(QString::fromLatin1(kSongInput))); });
    asyncButton(
        body, QStringLiteral("addSongToLibrary(songId)"),
        [this] {
            return QStringLiteral("AudioService.addSongToLibrary(") +
                   text(QString::fromLatin1(kSongInput)) + QLatin1Char(')');
        },
        [this, audio]() -> QCoro::Task<void> {
            // Nothing is awaited here, so a success in the output says that the call returned
            // without throwing. The co_return turns the plain call into the task that asyncButton
            // expects.
            audio->addSongToLibrary(text(QString::fromLatin1(kSongInput)));
            co_return;
        });

    auto *repeatRow = new QHBoxLayout;
    // These buttons only record the choice in m_repeat; the service hears of it when
    // "setRepeat(repeatState)" is pressed. They are made without addButton(), so they stay enabled
    // even when there is no audio service.
    for (const RepeatState state : {RepeatState::none, RepeatState::one, RepeatState::all}) {
        auto *choice = new components::KitButton(m_ui, services::common::valueName(state),
                                                 components::KitButton::Kind::outlined,
                                                 [this, state] { setRepeatChoice(state); });
        // The prefix keeps the keys apart: the repeat and shuffle enums both have a none value,
        // and the bare names could overwrite each other in the map.
        m_buttons[QStringLiteral("RepeatState.") + services::common::valueName(state)] = choice;
        repeatRow->addWidget(choice);
    }
    repeatRow->addStretch();
    body->addLayout(repeatRow);
    asyncButton(
        body, QStringLiteral("setRepeat(repeatState)"),
        [this] {
            return QStringLiteral("AudioService.setRepeat(") +
                   services::common::valueName(m_repeat) + QLatin1Char(')');
        },
        [this, audio]() { return audio->setRepeat(m_repeat); });
    addButton(
        body, QStringLiteral("getNewRepeat(currentRepeat)"),
        [this, audio] {
            // The operation writes to this local by reference, which works only because runSync()
            // finishes before it returns; an asynchronous run would write to a dead variable.
            QString next;
            m_runner->runSync(QStringLiteral("AudioService.getNewRepeat"), [&next, this, audio] {
                next = services::common::valueName(audio->getNewRepeat(m_repeat));
            });
            // If the operation failed, next is still empty and the runner's error text stays.
            // Otherwise the value replaces the runner's outcome line, duration included. It is
            // only shown: m_repeat is not assigned, so the next press starts from the same choice.
            if (!next.isEmpty()) {
                showOutput(QStringLiteral("AudioService.getNewRepeat: ") + next);
            }
        },
        on);
    valueButton(body, QStringLiteral("getRepeatMode"), [audio]() -> QCoro::Task<QString> {
        co_return services::common::valueName(co_await audio->getRepeatMode());
    });

    auto *shuffleRow = new QHBoxLayout;
    // As with repeat, a press only changes m_shuffle, which is read by
    // "getNewShuffle(currentShuffle)" below.
    for (const ShuffleState state : {ShuffleState::none, ShuffleState::shuffle}) {
        auto *choice = new components::KitButton(m_ui, services::common::valueName(state),
                                                 components::KitButton::Kind::outlined,
                                                 [this, state] { setShuffleChoice(state); });
        m_buttons[QStringLiteral("ShuffleState.") + services::common::valueName(state)] = choice;
        shuffleRow->addWidget(choice);
    }
    shuffleRow->addStretch();
    body->addLayout(shuffleRow);
    addButton(
        body, QStringLiteral("getNewShuffle(currentShuffle)"),
        [this, audio] {
            // Filled by the synchronous run and left empty on failure, so that an error report is
            // not overwritten. The result is displayed and not stored in m_shuffle.
            QString next;
            m_runner->runSync(QStringLiteral("AudioService.getNewShuffle"), [&next, this, audio] {
                next = services::common::valueName(audio->getNewShuffle(m_shuffle));
            });
            if (!next.isEmpty()) {
                showOutput(QStringLiteral("AudioService.getNewShuffle: ") + next);
            }
        },
        on);

    const auto iosButton = [this, on, runner](QVBoxLayout *into, const QString &name,
                                              std::function<QCoro::Task<QString>()> call) {
        // Differs from valueButton in the caption alone. The "(iOS)" mark is just text: no
        // platform is checked here, and the report label leaves the mark out.
        addButton(
            into, name + QStringLiteral("() (iOS)"),
            [runner, name, call] {
                runner->runWithValue(QStringLiteral("AudioService.") + name, call);
            },
            on);
    };
    iosButton(body, QStringLiteral("getSongNativeIdsAsync"), [audio]() -> QCoro::Task<QString> {
        // An absent list prints "null" while an empty one prints an empty value, so the two
        // outcomes can be told apart.
        co_return joined(co_await audio->getSongNativeIdsAsync());
    });
    iosButton(body, QStringLiteral("getSongsNativeAsync"), [audio]() -> QCoro::Task<QString> {
        co_return countOf(co_await audio->getSongsNativeAsync());
    });
    iosButton(body, QStringLiteral("getSongsAsync"), [audio]() -> QCoro::Task<QString> {
        co_return countOf(co_await audio->getSongsAsync());
    });
    iosButton(body, QStringLiteral("getRecentsSongsAsync"), [audio]() -> QCoro::Task<QString> {
        co_return countOf(co_await audio->getRecentsSongsAsync());
    });

    addInput(body, QString::fromLatin1(kCheckAppInput), QStringLiteral("https://music.apple.com"));
    asyncButton(
        body, QStringLiteral("checkApp(url)"),
        [this] {
            return QStringLiteral("AudioService.checkApp(") +
                   text(QString::fromLatin1(kCheckAppInput)) + QLatin1Char(')');
        },
        [this, audio]() { return audio->checkApp(text(QString::fromLatin1(kCheckAppInput))); });
    addInput(body, QString::fromLatin1(kOpenAppInput),
             QStringLiteral("https://music.apple.com/browse?app=music&ct=lirva"));
    // This caption carries the "AudioService." prefix, unlike its neighbours, and button() finds
    // it only under the full text.
    asyncButton(
        body, QStringLiteral("AudioService.openApp(url)"),
        [this] {
            return QStringLiteral("AudioService.openApp(") +
                   text(QString::fromLatin1(kOpenAppInput)) + QLatin1Char(')');
        },
        [this, audio]() { return audio->openApp(text(QString::fromLatin1(kOpenAppInput))); });
    addInput(body, QString::fromLatin1(kNativeInput), QStringLiteral("9"));
    addButton(
        body, QStringLiteral("openNativeApp(seconds)"),
        [this, audio] {
            // Parsed once before the run, so the label and the call are sure to use the same
            // number. The fallback of 9 matches the field's initial text.
            const int seconds =
                DevelopingRunner::parseInt(text(QString::fromLatin1(kNativeInput)), 9);
            m_runner->runSync(QStringLiteral("AudioService.openNativeApp(") +
                                  QString::number(seconds) + QLatin1Char(')'),
                              [audio, seconds] { audio->openNativeApp(seconds); });
        },
        on);
    asyncButton(body, QStringLiteral("setVolumeAsync(volume) (system output)"),
                fixed("setVolumeAsync"), [audio]() { return audio->setVolumeAsync(); });
    addButton(
        body, QStringLiteral("prepare reloadIdsPlayForwardAsync()"),
        [this, audio] {
            // Only prepares state on the service: it stores the ids from the field shared with
            // playAsync and then raises the pending flag. The reload itself is started by the next
            // button, so press this one first. An empty field stores an empty list and still
            // raises the flag.
            m_runner->runSync(QStringLiteral("AudioService.idsForPlay set"), [this, audio] {
                const QStringList ids =
                    DevelopingRunner::parseIds(text(QString::fromLatin1(kIdsInput)));
                audio->reloadIds = std::vector<QString>(ids.begin(), ids.end());
                audio->reloadIdsPending = true;
            });
        },
        on);
    asyncButton(body, QStringLiteral("reloadIdsPlayForwardAsync()"),
                fixed("reloadIdsPlayForwardAsync"),
                [audio]() { return audio->reloadIdsPlayForwardAsync(); });
    addButton(
        body, QStringLiteral("dispose() (debug)"),
        [runner, audio] {
            runner->runSync(QStringLiteral("AudioService.dispose"), [audio] { audio->dispose(); });
        },
        on);
}

// Must run in the constructor, since showOutput() and output() use m_output without a null check.
// The card starts hidden, so no empty box shows before the first result.
void DevelopingScreen::setupOutputCard(QVBoxLayout *column) {
    QVBoxLayout *body = nullptr;
    m_outputCard = card(QStringLiteral("Output"), column, &body);
    m_output = new QLabel(m_outputCard);
    m_output->setObjectName(QStringLiteral("developing_output"));
    // Selectable text lets a developer copy an error and its stack trace; word wrap keeps long
    // lines within the card, as the page scrolls only vertically.
    m_output->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_output->setWordWrap(true);
    const auto &t = m_ui.theme.theme();
    m_output->setFont(t.font(t.text.bodySmall));
    developingColor(m_output, t.colors.onSurface);
    body->addWidget(m_output);
    m_outputCard->hide();
}

// Replaces the previous text instead of appending to it, and an empty text hides the card again.
void DevelopingScreen::showOutput(const QString &text) {
    m_output->setText(text);
    m_outputCard->setVisible(!text.isEmpty());
}

// The label is the only place where the last outcome is kept, so this returns exactly what is
// shown.
QString DevelopingScreen::output() const {
    return m_output->text();
}

// Returns null for an unknown caption. The repeat and shuffle choices are filed as "RepeatState."
// or "ShuffleState." plus the value's name, not under the text on the button.
components::KitButton *DevelopingScreen::button(const QString &caption) const {
    const auto it = m_buttons.find(caption);
    return it == m_buttons.end() ? nullptr : it->second;
}

components::InputBase *DevelopingScreen::input(const QString &label) const {
    const auto it = m_inputs.find(label);
    return it == m_inputs.end() ? nullptr : it->second;
}

// Shared by the choice buttons and outside callers. It changes the member alone: no service call,
// no output and no visible mark on the chosen button.
void DevelopingScreen::setRepeatChoice(RepeatState state) {
    m_repeat = state;
}

void DevelopingScreen::setShuffleChoice(ShuffleState state) {
    m_shuffle = state;
}

} // namespace lirva::app::screens::dev_tools
