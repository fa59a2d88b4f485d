/*
 * Checks a share-link screen from its plain functions up to its live widgets. The first tests
 * build raw models with link and historyItem, pass them through the view converters, and compare
 * the resulting texts and derived link lists. The later ones put real cards into a shown window,
 * click them with press, and read back callbacks, labels, the clipboard or the snack bar. Delays
 * and animations there run on a virtual scheduler, so a test moves time itself by calling advance.
 * The loaded language and the installed snack bar messenger outlive a single test, so the fixtures
 * put them back in TearDown.
 */
#include "api/models/connection_history_item.h"
#include "api/models/share_link.h"
#include "api/models/shared_connection.h"
#include "app/components/base_icon_button.h"
#include "app/components/custom_snack_bar.h"
#include "app/components/input_base.h"
#include "app/l10n/custom_localization.h"
#include "app/l10n/locale_id.h"
#include "app/screens/share_link/active_session_card.h"
#include "app/screens/share_link/existing_links_sheet.h"
#include "app/screens/share_link/join_by_link_card.h"
#include "app/screens/share_link/link_item.h"
#include "app/screens/share_link/mode_button.h"
#include "app/screens/share_link/quick_reconnect_card.h"
#include "app/screens/share_link/share_playback_sheet.h"
#include "app/screens/share_link/share_sheet_parts.h"
#include "app/share_link/views/history_views.h"
#include "app/ui/motion_settings.h"
#include "app/ui/theme/custom_theme.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QLocale>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

namespace lirva::app::screens::share_link {
// Named, not anonymous: the test files of this folder build as one unit.
namespace playback_parts_test {

using api::models::ConnectionHistoryItem;
using api::models::SessionMode;
using api::models::SessionRole;
using api::models::SharedConnection;
using api::models::ShareLink;
using api::models::ShareLocalPlaybackMode;
using api::models::Timestamp;
using app::share_link::SharedPlaybackUiStatus;
using app::share_link::ShareJoinMode;
using app::share_link::ShareLinkState;

// Builds a link with just the fields a test cares about. An omitted or braced-empty argument
// leaves its optional unset, which differs from false or from an empty string: passing QString()
// as the name gives a link that has a name, and that name is empty.
ShareLink link(const QString &shortId, SessionMode mode, std::optional<bool> revoked = {},
               std::optional<QString> owner = {}, std::optional<QString> name = {}) {
    ShareLink result;
    result.shortId = shortId;
    result.mode = mode;
    result.isRevoked = revoked;
    result.ownerId = std::move(owner);
    result.name = std::move(name);
    return result;
}

// ---------- the quick reconnect card's texts ----------

struct ReconnectCase {
    // Becomes the last part of the generated test name, so it must be unique in the table and hold
    // nothing but letters, digits and underscores. The rows below are filled by position, so a
    // field added or moved here shifts every row.
    const char *label;
    // Used twice: a value starting with "ru" makes the fixture load the Russian texts, and the
    // whole value builds the QLocale handed to the function under test.
    const char *locale;
    std::optional<bool> active;
    // ISO text for the parser; unset means the item carries no connection time.
    std::optional<QString> connectedAt;
    // The item's own name for the link. It wins over the link's name below whenever it is set,
    // even when it is set to an empty string.
    std::optional<QString> linkName;
    std::optional<QString> name;
    SessionRole role;
    std::optional<ShareLocalPlaybackMode> playback;
    SessionMode mode;
    QString expectedName;
    QString expectedTime;
    QString primary;
    // Unset means that no second action is offered, as opposed to one with an empty label.
    std::optional<QString> secondary;
    QString modePill;
};

// The backend's item of the case, as shared listening hands it to the card.
app::share_link::ConnectionHistoryView historyItem(const ReconnectCase &c) {
    // Reads the input fields of the case and none of the expected ones, so a caller that needs
    // just an item can leave the expectations empty.
    ConnectionHistoryItem item;
    item.shortId = QStringLiteral("abc123");
    item.canReconnect = true;
    item.linkName = c.linkName;
    // The role goes on the item here and on the connection below, so the two never disagree in
    // these cases.
    item.role = c.role;
    ShareLink shared = link(QStringLiteral("abc123"), c.mode);
    shared.name = c.name;
    item.link = shared;
    SharedConnection connection;
    connection.isActive = c.active;
    connection.role = c.role;
    connection.localPlaybackMode = c.playback;
    item.connection = connection;
    // Skipping the assignment leaves the time as a new item has it, which is how the undated rows
    // reach "Recent session".
    if (c.connectedAt) {
        item.connectedAt = Timestamp::parseIso(*c.connectedAt);
    }
    return app::share_link::connectionHistoryView(item);
}

// Switches the language for the Russian rows and goes back to English after each row. SetUp loads
// nothing for the other rows: they rely on English being in force already, so dropping the reset
// would let Russian texts leak into whichever test runs next.
class QuickReconnectTextsTest : public ::testing::TestWithParam<ReconnectCase> {
protected:
    void SetUp() override {
        if (QString::fromLatin1(GetParam().locale).startsWith(QStringLiteral("ru"))) {
            l10n::CustomLocalization::load(l10n::LocaleId(QStringLiteral("ru")));
        }
    }
    void TearDown() override {
        l10n::CustomLocalization::load(l10n::LocaleId(QStringLiteral("en")));
    }
};

// Runs once per row and compares the five texts the card would show. For the row dated
// 2026-03-05T09:07:00Z the expected line is "Connected 05.03 09:07": day before month even under
// en_US, and the hour as written in the string, with no shift to the machine's time zone.
TEST_P(QuickReconnectTextsTest, SaysWhatTheLastConnectionOffers) {
    const ReconnectCase &c = GetParam();
    const QuickReconnectTexts texts =
        quickReconnectTexts(QLocale(QString::fromLatin1(c.locale)), historyItem(c));
    EXPECT_EQ(texts.name, c.expectedName);
    EXPECT_EQ(texts.connectedAt, c.expectedTime);
    EXPECT_EQ(texts.primaryLabel, c.primary);
    EXPECT_EQ(texts.secondaryLabel, c.secondary);
    EXPECT_EQ(texts.modePill, c.modePill);
}

// The rows pin down which action comes first. A listener marked RemoteOnly on a control link gets
// "Remote" first and "Listen" second; a controller with no playback mode gets them the other way
// round. An owner gets "Listen" alone, and the pill reads "Listen together" although the link's
// mode is Control. On a listen link there is no second action.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuickReconnectTextsTest,
    ::testing::Values(
        ReconnectCase{"active_wins_over_time", "en_US", true,
                      QStringLiteral("2026-03-05T09:07:00Z"), QStringLiteral("Evening"),
                      QStringLiteral("Other"), SessionRole::Listener, std::nullopt,
                      SessionMode::Listen, QStringLiteral("Evening"), QStringLiteral("Active now"),
                      QStringLiteral("Listen"), std::nullopt, QStringLiteral("Listen together")},
        ReconnectCase{"undated_is_recent", "en_US", false, std::nullopt, std::nullopt,
                      QStringLiteral("Link name"), SessionRole::Controller, std::nullopt,
                      SessionMode::Control, QStringLiteral("Link name"),
                      QStringLiteral("Recent session"), QStringLiteral("Listen"),
                      QStringLiteral("Remote"), QStringLiteral("Remote control")},
        ReconnectCase{"dated_as_the_server_wrote_it", "en_US", false,
                      QStringLiteral("2026-03-05T09:07:00Z"), QStringLiteral("Evening"),
                      std::nullopt, SessionRole::Listener, ShareLocalPlaybackMode::RemoteOnly,
                      SessionMode::Control, QStringLiteral("Evening"),
                      QStringLiteral("Connected 05.03 09:07"), QStringLiteral("Remote"),
                      QStringLiteral("Listen"), QStringLiteral("Remote control")},
        ReconnectCase{"russian_dated", "ru_RU", false, QStringLiteral("2026-03-05T09:07:00Z"),
                      QStringLiteral("Вечер"), std::nullopt, SessionRole::Listener,
                      ShareLocalPlaybackMode::RemoteOnly, SessionMode::Control,
                      QStringLiteral("Вечер"), QStringLiteral("Подключались 05.03 09:07"),
                      QStringLiteral("Пульт"), QStringLiteral("Слушать"),
                      QStringLiteral("Удалённое управление")},
        ReconnectCase{"owner_only_listens", "en_US", false, std::nullopt, QStringLiteral("Mine"),
                      std::nullopt, SessionRole::Owner, ShareLocalPlaybackMode::RemoteOnly,
                      SessionMode::Control, QStringLiteral("Mine"),
                      QStringLiteral("Recent session"), QStringLiteral("Listen"), std::nullopt,
                      QStringLiteral("Listen together")},
        ReconnectCase{"empty_name_stays_empty", "en_US", false, std::nullopt, QString(),
                      QStringLiteral("Link name"), SessionRole::Listener, std::nullopt,
                      SessionMode::Listen, QString(), QStringLiteral("Recent session"),
                      QStringLiteral("Listen"), std::nullopt, QStringLiteral("Listen together")},
        ReconnectCase{"no_name_at_all", "en_US", false, std::nullopt, std::nullopt, std::nullopt,
                      SessionRole::Listener, std::nullopt, SessionMode::Listen,
                      QStringLiteral("Unknown link"), QStringLiteral("Recent session"),
                      QStringLiteral("Listen"), std::nullopt, QStringLiteral("Listen together")}),
    [](const ::testing::TestParamInfo<ReconnectCase> &info) {
        // Names each test after its label instead of its index, so reordering the rows does not
        // rename the tests.
        return std::string(info.param.label);
    });

// ---------- what the sheet derives ----------

TEST(SharePlaybackSheetModelTest, CountsOnlyLiveLinksOfTheModeAndTheSessionOwner) {
    // Starts with no session and no invitation, so the first model filters by mode and revocation
    // but not by owner.
    ShareLinkState state;
    app::share_link::ShareLinksState links;
    links.myLinks = app::share_link::shareLinkViews(std::vector<ShareLink>{
        link(QStringLiteral("c1"), SessionMode::Control, false, QStringLiteral("me")),
        link(QStringLiteral("c2"), SessionMode::Control, true, QStringLiteral("me")),
        link(QStringLiteral("c3"), SessionMode::Control, std::nullopt, QStringLiteral("other")),
        link(QStringLiteral("l1"), SessionMode::Listen, std::nullopt, QStringLiteral("me")),
    });
    SharePlaybackSheetModel model = sharePlaybackSheetModel(state, links);
    // c1 and c3 remain: c2 is revoked, while c3, whose revoked flag is unset, counts as live. The
    // owner "other" does not matter yet.
    EXPECT_EQ(model.controlLinks.size(), 2U);
    EXPECT_EQ(model.listenLinks.size(), 1U);
    EXPECT_FALSE(model.publicLink.has_value());
    // In the personal session of "me", only that owner's links count.
    ShareLink personal =
        link(QStringLiteral("p"), SessionMode::Control, false, QStringLiteral("me"));
    // This flag makes the session a personal one; without it the same link would count as a joined
    // session, like the one at the end of the test.
    personal.isPersonal = true;
    state.activeSession = personal;
    model = sharePlaybackSheetModel(state, links);
    // c3 now drops out because it belongs to "other", leaving c1. The size is asserted first
    // because front() on an empty list would be undefined.
    ASSERT_EQ(model.controlLinks.size(), 1U);
    EXPECT_EQ(model.controlLinks.front().shortId, QStringLiteral("c1"));
    EXPECT_EQ(model.personalOwnerId, QStringLiteral("me"));
    EXPECT_FALSE(model.publicLink.has_value());
    // An invitation activated on it is the public link.
    state.activePublicInvitation = link(QStringLiteral("inv"), SessionMode::Listen);
    EXPECT_EQ(sharePlaybackSheetModel(state, links).publicLink->shortId, QStringLiteral("inv"));
    // A joined session is public itself.
    state.activePublicInvitation.reset();
    // This link is not marked personal and has no owner, so the model reports it as the public
    // link and gives no personal owner to filter by.
    state.activeSession = link(QStringLiteral("joined"), SessionMode::Listen);
    model = sharePlaybackSheetModel(state, links);
    EXPECT_EQ(model.publicLink->shortId, QStringLiteral("joined"));
    EXPECT_FALSE(model.personalOwnerId.has_value());
    // An unset list, as before any links have been loaded, yields an empty result just as a list
    // without matches would.
    EXPECT_TRUE(app::share_link::liveShareLinkViews(
                    std::nullopt, app::share_link::ShareLinkMode::listen, std::nullopt)
                    .empty());
}

// Several states share a text: commandPending and applying both wait for an update, rejected and
// syncError both report a failed one. Idle and synced give an empty string, meaning there is
// nothing to say.
TEST(SharePlaybackSheetModelTest, StatusLineTexts) {
    const l10n::CustomLocalization texts;
    const std::pair<SharedPlaybackUiStatus, QString> cases[] = {
        {SharedPlaybackUiStatus::connecting, QStringLiteral("Connecting...")},
        {SharedPlaybackUiStatus::recovering, QStringLiteral("Reconnecting...")},
        {SharedPlaybackUiStatus::commandPending, QStringLiteral("Waiting for an update")},
        {SharedPlaybackUiStatus::applying, QStringLiteral("Waiting for an update")},
        {SharedPlaybackUiStatus::hostUnavailable,
         QStringLiteral("Connection to the host device was lost.")},
        {SharedPlaybackUiStatus::unavailableOnDevice, QStringLiteral("Unavailable")},
        {SharedPlaybackUiStatus::rejected, QStringLiteral("Couldn’t update playback")},
        {SharedPlaybackUiStatus::syncError, QStringLiteral("Couldn’t update playback")},
        {SharedPlaybackUiStatus::idle, QString()},
        {SharedPlaybackUiStatus::synced, QString()},
    };
    for (const auto &[status, text] : cases) {
        // The expected text goes into the failure message because a plain loop does not tell which
        // row failed.
        EXPECT_EQ(sharedPlaybackStatusText(texts, status), text) << text.toStdString();
    }
}

// ---------- the cards on a window ----------

class SharePartsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Motion is switched on explicitly because the scroll test below measures an animation,
        // and the setting is shared beyond this fixture.
        ui::MotionSettings::shared().setReduceMotion(false);
        window.resize(600, 900);
        column = new QVBoxLayout(&window);
        window.show();
        // A widget holds keyboard focus only while its window is active, and several tests below
        // check or depend on focus.
        QApplication::setActiveWindow(&window);
        messenger = new components::SnackBarMessenger(ui, &window, &window);
        components::CustomSnackBar::install(messenger);
    }
    void TearDown() override {
        // The messenger was built on this fixture's window, so the installed pointer is cleared
        // before the fixture's members are destroyed.
        components::CustomSnackBar::install(nullptr);
        // Deletions requested with deleteLater wait for an event loop that these tests do not run.
        // Flushing them here lets those widgets go while the window, the context and the scheduler
        // still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Places a widget in the window's layout, which makes the window its parent and so its owner;
    // tests need not delete it. The 100 ms step runs whatever the widget scheduled for that span
    // before the test looks at it. The concrete type is returned so that creation and use fit in
    // one expression.
    template <typename T>
    T *add(T *widget) {
        column->addWidget(widget);
        widget->show();
        scheduler.advance(100);
        return widget;
    }

    // Gives the text of the snack bar now showing. Unset means no bar at all, while an empty
    // string means a bar in which no label was found, so the two failures can be told apart.
    std::optional<QString> message() const {
        QWidget *bar = messenger->current();
        if (bar == nullptr) {
            return std::nullopt;
        }
        // The bar may itself be the label, and findChild searches descendants without the widget
        // it is called on, hence the cast first.
        auto *label = qobject_cast<QLabel *>(bar);
        if (label == nullptr) {
            label = bar->findChild<QLabel *>();
        }
        return label ? std::optional(label->text()) : std::optional(QString());
    }

    // The order of these members matters. The context is built from the theme and the scheduler,
    // so both come before it, and the window comes after it so that the cards in it are destroyed
    // while their context is still alive.
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    ui::UiContext ui{theme, scheduler};
    QWidget window;
    QVBoxLayout *column = nullptr;
    components::SnackBarMessenger *messenger = nullptr;
};

// Clicks the middle of a control. A null control fails the test but returns from this helper
// alone, so the caller carries on. The click is sent even to a disabled control, which lets tests
// show that it has no effect.
void press(QWidget *control) {
    ASSERT_NE(control, nullptr);
    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, control->rect().center());
}

// A screen reader hears the card's title for the field, never the example
// link that fills it while it is empty.
TEST_F(SharePartsTest, JoinCardFieldIsNamedByTheCardsTitle) {
    // The callback can be empty because nothing is submitted here. The placeholder is formed from
    // the host given in the constructor.
    auto *card = add(new JoinByLinkCard(ui, QStringLiteral("lirva.app"), {}));
    auto *field = card->findChild<QLineEdit *>(QStringLiteral("share_join_link_field"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->accessibleName(), QStringLiteral("Join session"));
    EXPECT_EQ(field->placeholderText(), QStringLiteral("lirva.app/share/abc123"));
}

TEST_F(SharePartsTest, JoinCardHandsOnTheTextAsTypedOnlyFromItsButtons) {
    std::vector<std::pair<QString, ShareJoinMode>> submitted;
    auto *card = add(new JoinByLinkCard(ui, QStringLiteral("lirva.app"),
                                        [&submitted](const QString &text, ShareJoinMode mode) {
                                            submitted.emplace_back(text, mode);
                                        }));
    auto *field = card->findChild<QLineEdit *>(QStringLiteral("share_join_link_field"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->placeholderText(), QStringLiteral("lirva.app/share/abc123"));
    auto *listen = card->findChild<QWidget *>(QStringLiteral("share_join_listen"));
    auto *remote = card->findChild<QWidget *>(QStringLiteral("share_join_remote"));
    // Blanks alone: the clear button shows, both buttons stay disabled.
    field->setFocus();
    // Three blanks make the field non-empty, which is enough for the clear button, but hold
    // nothing to submit, so the actions stay off.
    QTest::keyClicks(field, QStringLiteral("   "));
    auto *clear = card->findChild<QWidget *>(QStringLiteral("share_join_link_clear"));
    ASSERT_NE(clear, nullptr);
    EXPECT_TRUE(clear->isVisible());
    EXPECT_FALSE(listen->isEnabled());
    EXPECT_FALSE(remote->isEnabled());
    press(listen);
    EXPECT_TRUE(submitted.empty());
    // Return only ends the typing.
    QTest::keyClicks(field, QStringLiteral("abc123 "));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(submitted.empty());
    EXPECT_FALSE(field->hasFocus());
    press(remote);
    press(listen);
    // One entry per click, in the order clicked: remote control, then listen.
    ASSERT_EQ(submitted.size(), 2U);
    // The three blanks typed earlier and the one after the code are still there, so the card does
    // not trim; whoever receives the text has to.
    EXPECT_EQ(submitted[0],
              std::make_pair(QStringLiteral("   abc123 "), ShareJoinMode::remoteControl));
    EXPECT_EQ(submitted[1], std::make_pair(QStringLiteral("   abc123 "), ShareJoinMode::listen));
    // The label follows the locale passed in, not the loaded language, which is still English
    // here.
    EXPECT_EQ(JoinByLinkCard::remoteControlLabel(QLocale(QStringLiteral("ru_RU"))),
              QStringLiteral("Пульт"));
}

TEST_F(SharePartsTest, AFocusedLinkFieldScrollsToAThirdOfItsScrollArea) {
    auto *scroll = add(new QScrollArea);
    scroll->setFixedHeight(400);
    scroll->setWidgetResizable(true);
    auto *content = new QWidget;
    auto *rows = new QVBoxLayout(content);
    auto *above = new QWidget;
    // Pushes the card well below the 400 px view, so the field starts out of sight and has to be
    // scrolled to.
    above->setFixedHeight(900);
    rows->addWidget(above);
    auto *card = new JoinByLinkCard(ui, QStringLiteral("lirva.app"), {});
    rows->addWidget(card);
    auto *below = new QWidget;
    // Leaves room under the card. Without it the scroll bar could reach its maximum before the
    // field gets up to its target position.
    below->setFixedHeight(900);
    rows->addWidget(below);
    scroll->setWidget(content);
    scheduler.advance(100);
    QScrollBar *bar = scroll->verticalScrollBar();
    ASSERT_EQ(bar->value(), 0);
    auto *field = card->findChild<QLineEdit *>(QStringLiteral("share_join_link_field"));
    field->setFocus();
    // Delivers the pending Qt events that follow the focus change; these are separate from the
    // work on the virtual scheduler, which advance moves on.
    QCoreApplication::processEvents();
    // Nothing before the frame and the keyboard's 220 ms.
    scheduler.advance(200);
    EXPECT_EQ(bar->value(), 0);
    // Then 220 ms of scrolling, to the field at 35 % of the viewport.
    scheduler.advance(20 + 220 + 50);
    // Measured against the content widget, so the value is the same wherever the bar stands.
    // Subtracting the bar's value gives the field's distance from the top of the view: about 140
    // px if the view is 400 px high, with 2 px allowed for rounding.
    const int fieldTop = field->mapTo(content, QPoint(0, 0)).y();
    const int viewport = scroll->viewport()->height();
    EXPECT_NEAR(fieldTop - bar->value(), viewport * 0.35, 2);
    // Without the focus a later change of the window does nothing.
    field->clearFocus();
    bar->setValue(0);
    window.resize(window.width(), window.height() + 10);
    scheduler.advance(1000);
    // The 1000 ms just passed are far more than the wait and the scroll together take, so a scroll
    // that was merely late would show up here.
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(SharePartsTest, JoinCardWhileLoadingIsDisabledAndBusy) {
    int submitted = 0;
    auto *card =
        add(new JoinByLinkCard(ui, QStringLiteral("lirva.app"),
                               [&submitted](const QString &, ShareJoinMode) { ++submitted; }));
    auto *field = card->findChild<QLineEdit *>(QStringLiteral("share_join_link_field"));
    // With text in the field the buttons would be enabled, so what follows is the effect of
    // loading alone.
    field->setText(QStringLiteral("abc123"));
    card->setLoading(true);
    EXPECT_FALSE(field->isEnabled());
    for (const char *key : {"share_join_listen", "share_join_remote"}) {
        auto *button = card->findChild<ShareActionButton *>(QString::fromLatin1(key));
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isBusy());
        EXPECT_FALSE(button->isEnabled());
        press(button);
    }
    EXPECT_EQ(submitted, 0);
    // The text set before loading is kept: the next click submits without it being entered again.
    card->setLoading(false);
    press(card->findChild<QWidget *>(QStringLiteral("share_join_listen")));
    EXPECT_EQ(submitted, 1);
}

TEST_F(SharePartsTest, QuickReconnectCardOffersEachSupportedModeUnlessLoading) {
    std::vector<ShareJoinMode> chosen;
    auto *card =
        add(new QuickReconnectCard(ui, [&chosen](ShareJoinMode mode) { chosen.push_back(mode); }));
    // Just the inputs matter to historyItem, so the label and the expected texts stay empty.
    ReconnectCase remoteOnly{"",
                             "en_US",
                             false,
                             std::nullopt,
                             QStringLiteral("Evening"),
                             std::nullopt,
                             SessionRole::Listener,
                             ShareLocalPlaybackMode::RemoteOnly,
                             SessionMode::Control,
                             {},
                             {},
                             {},
                             {},
                             {}};
    card->setItem(historyItem(remoteOnly));
    auto *primary =
        card->findChild<ShareActionButton *>(QStringLiteral("share_quick_reconnect_primary"));
    auto *secondary =
        card->findChild<ShareActionButton *>(QStringLiteral("share_quick_reconnect_secondary"));
    ASSERT_NE(primary, nullptr);
    ASSERT_NE(secondary, nullptr);
    EXPECT_TRUE(secondary->isVisible());
    press(primary);
    press(secondary);
    // RemoteOnly puts remote control on the first button, so clicking first and second gives the
    // modes in this order.
    EXPECT_EQ(chosen, (std::vector{ShareJoinMode::remoteControl, ShareJoinMode::listen}));
    card->setLoading(true);
    EXPECT_FALSE(primary->isEnabled());
    EXPECT_FALSE(secondary->isEnabled());
    press(primary);
    // Still the two earlier choices: the click during loading added nothing.
    EXPECT_EQ(chosen.size(), 2U);
    // An owner's item only listens.
    remoteOnly.role = SessionRole::Owner;
    card->setLoading(false);
    // The button pointers found earlier are used again below, so this relies on setItem updating
    // the existing buttons instead of replacing them.
    card->setItem(historyItem(remoteOnly));
    EXPECT_FALSE(secondary->isVisible());
    EXPECT_EQ(primary->label(), QStringLiteral("Listen"));
}

TEST_F(SharePartsTest, ModeButtonIgnoresTapsWhileLoadingAndShowsItsCount) {
    int taps = 0;
    auto *button = add(new ModeButton(ui, components::Glyph::headphones));
    button->setTexts(QStringLiteral("Listen together"), QStringLiteral("Sub"));
    button->setAction([&taps]() { ++taps; });
    // Before a count is set there is no badge, which is not the same as a badge with an empty
    // text.
    EXPECT_EQ(button->badgeText(), std::nullopt);
    button->setCount(3);
    EXPECT_EQ(button->badgeText(), QStringLiteral("3"));
    press(button);
    EXPECT_EQ(taps, 1);
    // Taps are dropped during loading, not queued: the count stays at 1 here and goes to 2 with
    // the next click after loading ends.
    button->setLoading(true);
    press(button);
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(
        button->findChild<QWidget *>(QStringLiteral("share_mode_spinner"))->isVisibleTo(button));
    button->setLoading(false);
    press(button);
    EXPECT_EQ(taps, 2);
}

TEST_F(SharePartsTest, ChooserOpensEachLinkInItsOwnModeAfterClosing) {
    struct Case {
        SessionMode mode;
        ShareJoinMode expected;
        QString title;
    };
    const Case cases[] = {
        {SessionMode::Control, ShareJoinMode::remoteControl,
         QStringLiteral("Links: Remote control")},
        {SessionMode::Listen, ShareJoinMode::listen, QStringLiteral("Links: Listen together")}};
    for (const Case &c : cases) {
        // The three callbacks write to one list, so it records their order relative to each other
        // as well as the fact that they ran.
        std::vector<QString> calls;
        // The listed link's own mode does not matter: the chooser's does.
        auto *sheet = add(new ExistingLinksSheet(
            ui,
            {app::share_link::shareLinkView(link(QStringLiteral("only1"), SessionMode::Listen))},
            app::share_link::shareLinkMode(c.mode), QStringLiteral("lirva.app"),
            [&calls, &c](const QString &shortId, ShareJoinMode mode) {
                calls.push_back(QStringLiteral("open ") + shortId);
                EXPECT_EQ(mode, c.expected);
            },
            [&calls]() { calls.push_back(QStringLiteral("create")); },
            [&calls]() { calls.push_back(QStringLiteral("close")); }));
        EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("share_existing_links_title"))->text(),
                  c.title);
        auto *item = sheet->findChild<LinkItem *>(QStringLiteral("share_link_item_only1"));
        ASSERT_NE(item, nullptr);
        // The link was built without a name, so the item falls back to this text.
        EXPECT_EQ(item->name(), QStringLiteral("Untitled"));
        EXPECT_EQ(item->address(), QStringLiteral("https://lirva.app/share/only1"));
        press(sheet->findChild<QWidget *>(QStringLiteral("share_link_make_active_only1")));
        press(sheet->findChild<QWidget *>(QStringLiteral("share_existing_links_create")));
        // Each action closes the sheet before it does its own work. The close callback here just
        // notes the call, so the sheet is still there for the second click.
        EXPECT_EQ(calls,
                  (std::vector<QString>{QStringLiteral("close"), QStringLiteral("open only1"),
                                        QStringLiteral("close"), QStringLiteral("create")}));
        // The callbacks hold references to this pass's list and case, so the sheet is removed
        // before the next pass starts.
        delete sheet;
    }
}

TEST_F(SharePartsTest, CopyAndShareBothPutTheAddressOnTheClipboard) {
    auto *card = add(new ActiveSessionCard(ui, QStringLiteral("lirva.app")));
    card->setLink(
        app::share_link::shareLinkView(link(QStringLiteral("xyz"), SessionMode::Control)));
    // The link has no name, so the card shows its default one; compare the empty name at the end
    // of this test.
    EXPECT_EQ(card->name(), QStringLiteral("Listening together"));
    EXPECT_EQ(card->access(), QStringLiteral("Control access"));
    press(card->findChild<QWidget *>(QStringLiteral("share_active_session_copy")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("https://lirva.app/share/xyz"));
    EXPECT_EQ(message(), QStringLiteral("Link copied"));
    // Both the old message and the old clipboard text are removed first. Otherwise the second half
    // could pass on what the copy button left behind, since both buttons write the same address.
    messenger->hideCurrent();
    QGuiApplication::clipboard()->clear();
    press(card->findChild<QWidget *>(QStringLiteral("share_active_session_share")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("https://lirva.app/share/xyz"));
    EXPECT_EQ(message(), QStringLiteral("Copied to clipboard"));
    // An empty name is shown empty; a listen link gives "Listen together".
    card->setLink(app::share_link::shareLinkView(
        link(QStringLiteral("xyz"), SessionMode::Listen, {}, {}, QString())));
    EXPECT_EQ(card->name(), QString());
    EXPECT_EQ(card->access(), QStringLiteral("Listen together"));
}

} // namespace playback_parts_test
} // namespace lirva::app::screens::share_link
