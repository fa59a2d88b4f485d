/*
 * Drives the share button and the sheets it opens as real widgets in a shown window, with the
 * rig's bloc behind them and a virtual clock in place of real time. The fixture makes the bloc
 * under a recording observer and gives the button callbacks that note what the user chose. Tests
 * reach a session state in two ways: by sending events through the bloc, or by editing a copy of
 * its state and passing that to render(), which leaves the bloc as it was. Closing a sheet takes
 * virtual time and posted deletes, so a check that a sheet is gone has to come after settle().
 */
#include "api/models/share_link.h"
#include "app/components/custom_snack_bar.h"
#include "app/l10n/custom_localization.h"
#include "app/l10n/locale_id.h"
#include "app/screens/share_link/existing_links_sheet.h"
#include "app/screens/share_link/join_by_link_card.h"
#include "app/screens/share_link/mode_button.h"
#include "app/screens/share_link/share_playback_button.h"
#include "app/screens/share_link/share_playback_sheet.h"
#include "app/screens/share_link/share_sheet_parts.h"
#include "app/share_link/share_link_session_events.h"
#include "app/ui/motion_settings.h"
#include "app/ui/theme/custom_theme.h"
#include "bloc/bloc_observer.h"
#include "tests/app/playback/current_play_host_fixture.h"
#include "tests/app/share_link/share_link_bloc_rig.h"

#include <QtCore/QLocale>
#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

#include <set>

namespace lirva::app::screens::share_link {
// Named, not anonymous: the test files of this folder build as one unit.
namespace playback_button_test {

using api::models::SessionMode;
using api::models::SessionRole;
using api::models::ShareLink;
using app::share_link::ShareConnectionStatus;
using app::share_link::SharedPlaybackUiStatus;
using app::share_link::ShareJoinMode;
using app::share_link::ShareLinkState;
using components::Glyph;

// Every event added to a bloc made while it is installed, by class name.
class RecordingObserver final : public bloc::BlocObserver {
public:
    // Names from other blocs are dropped, so a position in `events` counts share link events alone
    // and tests can compare the head of the list.
    void onEvent(const QString &blocName, const QString &event) override {
        if (blocName == QStringLiteral("ShareLinkBloc")) {
            events << event;
        }
    }
    // Left empty like onError(), so neither a state change nor a failure shifts the positions in
    // `events`.
    void onTransition(const QString &, const QString &) override {}
    void onError(const QString &, const std::exception_ptr &, const QString &) override {}
    QStringList events;
};

// An omitted name stays nullopt, which is not the same input as a name made of blanks. Flags such
// as isRevoked and isPersonal keep their defaults, and a test that needs them sets them on the
// result.
ShareLink linkOf(const QString &shortId, SessionMode mode, std::optional<QString> name = {}) {
    ShareLink link;
    link.shortId = shortId;
    link.mode = mode;
    link.name = std::move(name);
    link.ownerId = QStringLiteral("me");
    return link;
}

// Clicks the middle of the control, in the control's own coordinates. ASSERT_NE returns from this
// helper alone: with a null control the test is marked as failed, but the caller runs on with its
// next line.
void press(QWidget *control) {
    ASSERT_NE(control, nullptr);
    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, control->rect().center());
}

class SharePlaybackButtonTest : public ::testing::Test {
protected:
    // The recording observer is current just while makeBloc() runs and the previous one is put
    // back at once. The bloc made in between is the one that reports to `observer`, so moving
    // makeBloc() out of that pair would leave `events` empty.
    void SetUp() override {
        // This setting is shared by the whole process, so it is set here and not assumed: the
        // pulse test measures an opacity that has to be animated.
        ui::MotionSettings::shared().setReduceMotion(false);
        previousObserver = bloc::BlocObserver::current();
        bloc::BlocObserver::install(observer);
        ASSERT_TRUE(rig.started);
        rig.makeBloc();
        bloc::BlocObserver::install(previousObserver);
        // The rig owns its bloc; the views share it without owning it.
        bloc = std::shared_ptr<app::share_link::ShareLinkBloc>(
            rig.bloc.get(), [](app::share_link::ShareLinkBloc *) {});
        window.resize(1000, 900);
        column = new QVBoxLayout(&window);
        window.show();
        // Keyboard focus needs an active window. The tests type into a field and send Escape to
        // the focus widget, so this comes before a sheet is opened.
        QApplication::setActiveWindow(&window);
        messenger = new components::SnackBarMessenger(ui, &window, &window);
        components::CustomSnackBar::install(messenger);
        // Notes the mode and then passes the wish on to the bloc, so a test can check the callback
        // as well as the request, the session and the copied text that follow from it.
        actions.onCreateLink = [this](app::share_link::ShareLinkMode mode) {
            created.push_back(mode);
            // As the player's placement does.
            rig.bloc->add(std::make_shared<app::share_link::CreateShareLinkEvent>(
                QStringLiteral("New link"), mode, true));
        };
        // Records and goes no further. No session starts from a join here, so the bloc stays
        // without one and a test can run several joins in a row.
        actions.onJoinLink = [this](const QString &shortId, ShareJoinMode mode) {
            joined.emplace_back(shortId, mode);
        };
        actions.openShareLinks = [this]() { ++openedShareLinks; };
    }
    // The button is deleted by hand while the bloc and the scheduler still exist, and settle()
    // then carries out the deletes left over. Deleting a null button does nothing, which covers a
    // test that made none.
    void TearDown() override {
        components::CustomSnackBar::install(nullptr);
        delete button;
        settle();
    }

    // Ten steps of 100 ms make one second of virtual time. deleteLater() merely posts an event and
    // no event loop runs here, so the deletes are sent by hand after each step; without that a
    // closed sheet would still be found by sheet(). The pump at the end lets the bloc's side catch
    // up.
    void settle() {
        for (int i = 0; i < 10; ++i) {
            scheduler.advance(100);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        rig.pump();
    }

    // Makes the button in the fixture's window and settles, so its first reading of the bloc's
    // state is over on return. Meant for one call a test: `button` keeps the latest pointer, and
    // that is the one TearDown() deletes.
    SharePlaybackButton *makeButton(SharePlaybackButtonOptions options = {}) {
        button = new SharePlaybackButton(ui, bloc, actions, options, &window);
        column->addWidget(button);
        button->show();
        settle();
        return button;
    }

    // Looked up afresh at each call and so null once a closed sheet has been deleted. A pointer
    // kept across settle() could dangle.
    SharePlaybackSheet *sheet() const { return window.findChild<SharePlaybackSheet *>(); }

    // Needs makeButton() first, as `button` is used without a check. The click goes to the named
    // surface inside the button, the part that takes presses.
    void openSheet() {
        press(button->findChild<QWidget *>(QStringLiteral("share_playback_button_surface")));
        settle();
    }

    // Null when no sheet is open, when no widget has this name, and also when the widget of this
    // name is not a T, since findChild() filters by type as well.
    template <typename T = QWidget>
    T *inSheet(const char *key) const {
        return sheet() ? sheet()->findChild<T *>(QString::fromLatin1(key)) : nullptr;
    }

    // Keeps three cases apart: nullopt when no bar is up, the text when a label is found, and an
    // empty string for a bar without a label. The bar may be a label itself, so the cast is tried
    // before its children are searched.
    std::optional<QString> message() const {
        QWidget *bar = messenger->current();
        if (bar == nullptr) {
            return std::nullopt;
        }
        auto *label = qobject_cast<QLabel *>(bar);
        if (label == nullptr) {
            label = bar->findChild<QLabel *>();
        }
        return label ? std::optional(label->text()) : std::optional(QString());
    }

    // The order of the members counts: `ui` is built from the theme and the scheduler, and the rig
    // from the scheduler and the host. Destruction runs the other way, so what was built from
    // others goes first.
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    ui::UiContext ui{theme, scheduler};
    std::shared_ptr<RecordingObserver> observer = std::make_shared<RecordingObserver>();
    std::shared_ptr<bloc::BlocObserver> previousObserver;
    playback::host_fixture::CurrentPlayHostEnd host{scheduler};
    app::share_link::rig::ShareLinkBlocRig rig{scheduler, host.appEnd};
    std::shared_ptr<app::share_link::ShareLinkBloc> bloc;
    // Declared after the rig, so the window and the widgets in it are destroyed while the rig's
    // bloc still exists.
    QWidget window;
    QVBoxLayout *column = nullptr;
    components::SnackBarMessenger *messenger = nullptr;
    SharePlaybackActions actions;
    SharePlaybackButton *button = nullptr;
    std::vector<app::share_link::ShareLinkMode> created;
    // Short id and mode exactly as the view passed them, in the order of the calls.
    std::vector<std::pair<QString, ShareJoinMode>> joined;
    int openedShareLinks = 0;
};

TEST_F(SharePlaybackButtonTest, APressAsksForLinksAndHistoryAndOpensTheSheetThatEscapeCloses) {
    makeButton();
    EXPECT_EQ(button->description(), QStringLiteral("Invite someone to listen"));
    // Drops what was recorded while the bloc and the button were made, so that index 0 is the
    // first event of the press.
    observer->events.clear();
    openSheet();
    ASSERT_GE(observer->events.size(), 2);
    // The order matters as well as the names. Later events may follow while openSheet() settles,
    // hence the slice of two.
    EXPECT_EQ(observer->events.mid(0, 2),
              (QStringList{QStringLiteral("LoadMyShareLinksEvent"),
                           QStringLiteral("LoadConnectionHistoryEvent")}));
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(sheet()->objectName(), QStringLiteral("share_playback_sheet_surface"));
    EXPECT_EQ(inSheet<QLabel>("share_playback_sheet_title")->text(),
              QStringLiteral("Listen together"));
    EXPECT_EQ(inSheet<QLabel>("share_playback_sheet_subtitle")->text(),
              QStringLiteral("Join with an invitation or create your own."));
    // The key goes to whichever widget has the focus, so this step also relies on the sheet having
    // taken the focus when it opened.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(sheet(), nullptr);
    // The close button closes it too; the link to all invitations goes on.
    openSheet();
    press(inSheet("share_playback_sheet_close"));
    settle();
    EXPECT_EQ(sheet(), nullptr);
    openSheet();
    press(inSheet("share_sheet_all_invitations"));
    settle();
    EXPECT_EQ(sheet(), nullptr);
    // One, not three: closing by Escape or by the close button did not call openShareLinks.
    EXPECT_EQ(openedShareLinks, 1);
}

// Follows one press the whole way: mode button, onCreateLink, CreateShareLinkEvent, the POST to
// the backend, the active session, the copied sentence, and at last the button and the sheet as
// they look during a session.
TEST_F(SharePlaybackButtonTest, AModeWithoutLinksCreatesAnInvitationThatIsCopied) {
    makeButton();
    openSheet();
    auto *listen = inSheet<ModeButton>("share_mode_listen");
    ASSERT_NE(listen, nullptr);
    EXPECT_EQ(listen->subtitle(), QStringLiteral("Others will hear the same music as you"));
    // With no links for the mode the badge is absent; it does not read "0".
    EXPECT_EQ(listen->badgeText(), std::nullopt);
    observer->events.clear();
    press(listen);
    settle();
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_EQ(created, std::vector{app::share_link::ShareLinkMode::listen});
    EXPECT_TRUE(observer->events.contains(QStringLiteral("CreateShareLinkEvent")));
    // The session comes back by way of the backend. settle() pumps the rig once, which need not be
    // enough, so the rig is pumped until the session is there.
    ASSERT_TRUE(rig.pumpUntil([this]() { return rig.bloc->state().activeSession.has_value(); }));
    const QString shortId = rig.bloc->state().activeSession->shortId.value_or(QString());
    EXPECT_TRUE(rig.backend().requests().contains(QStringLiteral("POST /api/share/links")))
        << rig.backend().requests().join(QLatin1Char('\n')).toStdString();
    // The whole list is compared, so a second copy of the text would fail here as well as a wrong
    // one.
    EXPECT_EQ(
        rig.invitations->texts,
        QStringList{QStringLiteral("Listen to music with me! https://lirva.app/share/") + shortId});
    // Now in a session: the button shows it, the sheet offers its card.
    settle();
    // No render() call stands before this: the button has taken the session from the bloc by
    // itself.
    EXPECT_TRUE(button->statusIcon()->isActive());
    // The name is the one onCreateLink put into the event. The part after the separator is left
    // open.
    EXPECT_TRUE(button->description().startsWith(QStringLiteral("New link · ")));
    openSheet();
    // isVisibleTo() asks whether a widget would show if the sheet did, so a hidden parent between
    // the two counts as hidden. The session card takes the place of both the join card and the
    // create section.
    EXPECT_TRUE(inSheet("share_active_session_card")->isVisibleTo(sheet()));
    EXPECT_FALSE(inSheet("share_join_by_link_card")->isVisibleTo(sheet()));
    EXPECT_FALSE(inSheet("share_sheet_create_section")->isVisibleTo(sheet()));
}

TEST_F(SharePlaybackButtonTest, TheJoinCardJoinsOnlyTextThatHoldsAShortId) {
    makeButton();
    struct Case {
        QString typed;
        // The id the join must be given, or nullopt where the text has to be refused.
        std::optional<QString> shortId;
    };
    // The id ends at a slash, a question mark or the end of the text, so "abc123?ref=x" gives
    // abc123, while "/share/?x=1" has nothing before the question mark and gives no id. Blanks
    // round a bare code are dropped, yet words with blanks between them, as in "see you later",
    // are no code.
    const Case cases[] = {
        {QStringLiteral("https://lirva.app/share/abc123"), QStringLiteral("abc123")},
        {QStringLiteral("https://lirva.app/share/abc123/"), QStringLiteral("abc123")},
        {QStringLiteral("  abc123  "), QStringLiteral("abc123")},
        {QStringLiteral("https://lirva.app/share/abc123?ref=x"), QStringLiteral("abc123")},
        // The sentence the app copies, and the link as the card's own example
        // writes it.
        {QStringLiteral("Listen to music with me! https://lirva.app/share/abc123"),
         QStringLiteral("abc123")},
        {QStringLiteral("lirva.app/share/abc123"), QStringLiteral("abc123")},
        {QStringLiteral("www.lirva.app/share/abc123"), QStringLiteral("abc123")},
        {QStringLiteral("https://lirva.app/share/?x=1"), std::nullopt},
        {QStringLiteral("see you later"), std::nullopt},
        {QStringLiteral("not a link!"), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // `joined` outlives a case, so without this the size would grow and the check for exactly
        // one join would fail from the second accepted text on.
        joined.clear();
        openSheet();
        auto *field = inSheet<QLineEdit>("share_join_link_field");
        ASSERT_NE(field, nullptr);
        field->setFocus();
        QTest::keyClicks(field, c.typed);
        // The remote button is the one pressed, which is why each accepted text expects
        // remoteControl as its mode.
        press(inSheet("share_join_remote"));
        settle();
        if (c.shortId) {
            EXPECT_EQ(sheet(), nullptr);
            ASSERT_EQ(joined.size(), 1U);
            EXPECT_EQ(joined.front(), std::make_pair(*c.shortId, ShareJoinMode::remoteControl));
        } else {
            // Ignored silently: the sheet stays, nothing is joined or shown.
            ASSERT_NE(sheet(), nullptr);
            EXPECT_TRUE(joined.empty());
            EXPECT_EQ(message(), std::nullopt);
            // A refusal leaves the sheet open, so it is closed by hand and the next case starts
            // with a new sheet and a new field.
            press(inSheet("share_playback_sheet_close"));
            settle();
        }
    }
}

TEST_F(SharePlaybackButtonTest, AModeWithLinksOpensTheChooserWhoseLinkIsJoinedInThatMode) {
    makeButton();
    openSheet();
    // A copy is edited, so the links below reach the sheet through render() alone and the bloc's
    // own list does not change.
    app::share_link::ShareLinksState links = rig.bloc->links().state();
    ShareLink revoked = linkOf(QStringLiteral("gone"), SessionMode::Control);
    revoked.isRevoked = true;
    links.myLinks = app::share_link::shareLinkViews(std::vector<ShareLink>{
        linkOf(QStringLiteral("c1"), SessionMode::Control),
        linkOf(QStringLiteral("c2"), SessionMode::Control, QStringLiteral("Party")), revoked,
        linkOf(QStringLiteral("l1"), SessionMode::Listen)});
    sheet()->render(rig.bloc->state(), links);
    auto *remote = inSheet<ModeButton>("share_mode_remote");
    // Three control links go in, c1, c2 and the revoked one. The revoked one is not counted, which
    // leaves 2; the listen mode has l1 and so shows 1.
    EXPECT_EQ(remote->badgeText(), QStringLiteral("2"));
    EXPECT_EQ(remote->subtitle(),
              QStringLiteral("Existing links: 2. Choose one or create a new one."));
    EXPECT_EQ(inSheet<ModeButton>("share_mode_listen")->badgeText(), QStringLiteral("1"));
    press(remote);
    settle();
    EXPECT_EQ(sheet(), nullptr);
    auto *chooser = window.findChild<ExistingLinksSheet *>();
    ASSERT_NE(chooser, nullptr);
    // The chooser has to leave the revoked link out too, or it would list more links than the
    // badge promised.
    EXPECT_EQ(chooser->findChild<QWidget *>(QStringLiteral("share_link_item_gone")), nullptr);
    // The second link is chosen on purpose: a chooser that joined the first one whatever was
    // pressed would fail below.
    press(chooser->findChild<QWidget *>(QStringLiteral("share_link_make_active_c2")));
    settle();
    EXPECT_EQ(window.findChild<ExistingLinksSheet *>(), nullptr);
    ASSERT_EQ(joined.size(), 1U);
    EXPECT_EQ(joined.front(), std::make_pair(QStringLiteral("c2"), ShareJoinMode::remoteControl));
    // Taking an existing link must not also set off the creation of a new one.
    EXPECT_TRUE(created.empty());
}

// One sheet stays open and is rendered again for each case, so the test also shows that parts
// hidden by one state come back with the next.
TEST_F(SharePlaybackButtonTest, TheSheetShowsWhatEachSessionAllowsAndDisablesWhileLoading) {
    makeButton();
    openSheet();
    struct Case {
        const char *label;
        // Applied to a fresh copy of the bloc's state, so a case inherits nothing from the one
        // before it.
        std::function<void(ShareLinkState &)> edit;
        bool activeCard;
        bool panel;
        // Stands for the join card and the create section together; they are shown and hidden as a
        // pair.
        bool join;
        bool status;
    };
    const Case cases[] = {
        {"no_session", [](ShareLinkState &) {}, false, false, true, false},
        {"joined_listener",
         [](ShareLinkState &s) {
             s.activeSession = linkOf(QStringLiteral("j"), SessionMode::Listen);
             s.myRole = app::share_link::ShareRole::listener;
             s.sharedPlaybackStatus = SharedPlaybackUiStatus::synced;
         },
         true, true, false, false},
        {"personal_without_invitation",
         [](ShareLinkState &s) {
             ShareLink personal = linkOf(QStringLiteral("p"), SessionMode::Control);
             // This flag sets the case apart: there is an active session and its panel shows, yet
             // the session card stays hidden and the user can still join or create.
             personal.isPersonal = true;
             s.activeSession = personal;
             s.myRole = app::share_link::ShareRole::owner;
             s.sharedPlaybackStatus = SharedPlaybackUiStatus::connecting;
         },
         false, true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        ShareLinkState state = rig.bloc->state();
        c.edit(state);
        sheet()->render(state, rig.bloc->links().state());
        EXPECT_EQ(inSheet("share_active_session_card")->isVisibleTo(sheet()), c.activeCard);
        EXPECT_EQ(inSheet("shared_session_panel")->isVisibleTo(sheet()), c.panel);
        EXPECT_EQ(inSheet("share_join_by_link_card")->isVisibleTo(sheet()), c.join);
        EXPECT_EQ(inSheet("share_sheet_create_section")->isVisibleTo(sheet()), c.join);
        // The visibility is read from the label's parent, so putting the label into another
        // container changes what is checked here.
        EXPECT_EQ(
            inSheet<QLabel>("share_sheet_playback_status")->parentWidget()->isVisibleTo(sheet()),
            c.status);
    }
    // The sheet still shows the last case of the table, the personal session that is connecting. A
    // case added after it would change this text.
    EXPECT_EQ(inSheet<QLabel>("share_sheet_playback_status")->text(),
              QStringLiteral("Connecting..."));
    // Taken from the bloc's own state without a session, where the join card and the mode buttons
    // are visible; they must be disabled, not hidden.
    ShareLinkState loading = rig.bloc->state();
    loading.isLoading = true;
    sheet()->render(loading, rig.bloc->links().state());
    EXPECT_FALSE(inSheet("share_mode_remote")->isEnabled());
    EXPECT_FALSE(inSheet("share_mode_listen")->isEnabled());
    EXPECT_FALSE(inSheet<QLineEdit>("share_join_link_field")->isEnabled());
    // A click on the disabled button must neither close the sheet nor reach onCreateLink.
    press(inSheet("share_mode_listen"));
    settle();
    EXPECT_NE(sheet(), nullptr);
    EXPECT_TRUE(created.empty());
}

// Puts the sheet into a session the bloc knows nothing about and checks which event each control
// adds to the bloc.
TEST_F(SharePlaybackButtonTest, TheSessionPanelsActionsBecomeBlocEvents) {
    makeButton();
    openSheet();
    ShareLinkState state = rig.bloc->state();
    state.activeSession =
        linkOf(QStringLiteral("ctl"), SessionMode::Control, QStringLiteral("Den"));
    // A connected controller on a control link has the mode choice, the sync and the disconnect at
    // hand together. The asserts in the loop stop the test if one of them is missing or disabled.
    state.myRole = app::share_link::ShareRole::controller;
    state.connectionStatus = ShareConnectionStatus::connected;
    state.sharedPlaybackStatus = SharedPlaybackUiStatus::synced;
    sheet()->render(state, rig.bloc->links().state());
    ASSERT_TRUE(inSheet("shared_session_panel")->isVisibleTo(sheet()));
    struct Case {
        const char *control;
        QString event;
    };
    const Case cases[] = {
        {"share_sheet_controller_mode_control_only", QStringLiteral("ChangeControllerModeEvent")},
        {"shared_session_sync", QStringLiteral("ForceSyncEvent")},
        {"shared_session_disconnect", QStringLiteral("CloseShareSessionEvent")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.control);
        observer->events.clear();
        QWidget *control = inSheet(c.control);
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(control->isEnabled());
        press(control);
        // Read straight after the click, so the event must be added within the press itself.
        // value(0) gives an empty string on an empty list, so a press that adds nothing fails the
        // comparison and does not read past the end.
        EXPECT_EQ(observer->events.value(0), c.event);
        // The press may have changed the sheet, and the bloc does not hold this state, so it is
        // rendered again before the next control is looked up.
        sheet()->render(state, rig.bloc->links().state());
    }
}

TEST_F(SharePlaybackButtonTest, TheSheetSpeaksRussianWhereTheCatalogueDoes) {
    // Loaded before makeButton(), so the button's first description is already looked up in
    // Russian.
    l10n::CustomLocalization::load(l10n::LocaleId(QStringLiteral("ru")));
    // English again for the tests after this one, also when this one fails.
    const auto english =
        qScopeGuard([]() { l10n::CustomLocalization::load(l10n::LocaleId(QStringLiteral("en"))); });
    makeButton();
    EXPECT_EQ(button->description(), QStringLiteral("Пригласить кого-нибудь послушать"));
    // Loading the catalogue does not touch the locale of the widgets, so that is set as well.
    // Child widgets without a locale of their own take it over from the window.
    window.setLocale(QLocale(QStringLiteral("ru_RU")));
    openSheet();
    EXPECT_EQ(inSheet<QLabel>("share_playback_sheet_title")->text(),
              QStringLiteral("Слушать вместе"));
    EXPECT_EQ(inSheet<QLabel>("share_playback_sheet_subtitle")->text(),
              QStringLiteral("Присоединитесь по приглашению или создайте своё."));
    EXPECT_EQ(inSheet<ShareActionButton>("share_join_remote")->label(), QStringLiteral("Пульт"));
    app::share_link::ShareLinksState withLinks = rig.bloc->links().state();
    withLinks.myLinks = app::share_link::shareLinkViews(
        std::vector<ShareLink>{linkOf(QStringLiteral("c1"), SessionMode::Control),
                               linkOf(QStringLiteral("c2"), SessionMode::Control)});
    // Two control links put the number into the Russian sentence, while the listen mode has none
    // and keeps its plain subtitle.
    sheet()->render(rig.bloc->state(), withLinks);
    EXPECT_EQ(inSheet<ModeButton>("share_mode_remote")->subtitle(),
              QStringLiteral("Существующие ссылки: 2. Выберите одну или создайте новую."));
    EXPECT_EQ(inSheet<ModeButton>("share_mode_listen")->subtitle(),
              QStringLiteral("Другие услышат ту же музыку, что и вы"));
}

// The table varies role and connection to show that each drives its own part of the icon.
TEST_F(SharePlaybackButtonTest, TheIconFollowsTheRoleAndTheDotTheConnection) {
    makeButton();
    const auto &colors = theme.theme().colors;
    struct Case {
        // nullopt stands for a session whose role is not known; it gets the same icon as the
        // owner.
        std::optional<SessionRole> role;
        ShareConnectionStatus status;
        Glyph glyph;
        QColor dot;
    };
    // The owner appears twice with one glyph and two dot colours, so the dot does not come from
    // the role. Connecting and reconnecting share the primary colour.
    const Case cases[] = {
        {SessionRole::Controller, ShareConnectionStatus::connected, Glyph::remoteControl,
         colors.tertiary},
        {SessionRole::Listener, ShareConnectionStatus::connecting, Glyph::headphones,
         colors.primary},
        {SessionRole::Owner, ShareConnectionStatus::reconnecting, Glyph::sensors, colors.primary},
        {std::nullopt, ShareConnectionStatus::error, Glyph::sensors, colors.error},
        {SessionRole::Owner, ShareConnectionStatus::disconnected, Glyph::sensors,
         theme.theme().hint},
    };
    for (const Case &c : cases) {
        ShareLinkState state = rig.bloc->state();
        // The two blanks as a name serve the check of the description after the loop.
        state.activeSession =
            linkOf(QStringLiteral("s"), SessionMode::Listen, QStringLiteral("  "));
        // The table uses the role of the api models, whereas the state holds the bloc's own type,
        // so it is converted; no role stays no role.
        state.myRole = c.role ? std::optional(app::share_link::shareRole(*c.role)) : std::nullopt;
        state.connectionStatus = c.status;
        button->render(state);
        EXPECT_EQ(button->statusIcon()->glyph(), c.glyph);
        EXPECT_TRUE(button->statusIcon()->isActive());
        EXPECT_EQ(button->statusIcon()->dotColor(), c.dot);
    }
    // A name of blanks is no name.
    EXPECT_TRUE(button->description().startsWith(QStringLiteral("Listening together · ")));
    // The loop edited copies, so the bloc's state still has no session and rendering it must turn
    // the icon inactive again.
    button->render(rig.bloc->state());
    EXPECT_FALSE(button->statusIcon()->isActive());
}

TEST_F(SharePlaybackButtonTest, TheDotPulsesOnTheAnimationClockOnlyWhileBusy) {
    makeButton({.pulseWhileBusy = true});
    ShareLinkState busy = rig.bloc->state();
    busy.activeSession = linkOf(QStringLiteral("s"), SessionMode::Listen);
    busy.myRole = app::share_link::ShareRole::listener;
    busy.sharedPlaybackStatus = SharedPlaybackUiStatus::applying;
    // From here on the clock is moved by scheduler.advance() alone. A settle() would add 1,000 ms
    // and put the checks at other points of the pulse.
    button->render(busy);
    EXPECT_TRUE(button->isPulsing());
    // 800 ms down to 0.2, 800 ms back up to 1.0, on the virtual clock.
    scheduler.advance(800);
    EXPECT_NEAR(button->statusIcon()->dotOpacity(), 0.2, 0.01);
    scheduler.advance(800);
    EXPECT_NEAR(button->statusIcon()->dotOpacity(), 1.0, 0.01);
    // Half of the way down from 1.0 to 0.2, which would be 0.6 at an even pace. The loose bound of
    // 0.9 leaves the shape of the curve free.
    scheduler.advance(400);
    EXPECT_LT(button->statusIcon()->dotOpacity(), 0.9);
    ShareLinkState settled = busy;
    settled.sharedPlaybackStatus = SharedPlaybackUiStatus::synced;
    // The pulse is ended while the dot is dimmed, so the opacity of 1.0 below shows a reset and
    // not a lucky moment in the cycle.
    button->render(settled);
    EXPECT_FALSE(button->isPulsing());
    EXPECT_DOUBLE_EQ(button->statusIcon()->dotOpacity(), 1.0);
    // Half a cycle more must change nothing; an animation left running would be near 0.2 by then.
    scheduler.advance(800);
    EXPECT_DOUBLE_EQ(button->statusIcon()->dotOpacity(), 1.0);
}

TEST_F(SharePlaybackButtonTest, TheBarsButtonNeverPulsesAndItsLabelFollowsTheSession) {
    // The other option is on here: the button carries a visible label, which starts as the
    // invitation text and becomes the link's name in a session.
    makeButton({.showSessionLabel = true, .pulseWhileBusy = false});
    EXPECT_EQ(button->label(), QStringLiteral("Invite someone to listen"));
    ShareLinkState busy = rig.bloc->state();
    busy.activeSession =
        linkOf(QStringLiteral("s"), SessionMode::Listen, QStringLiteral("Evening"));
    busy.isLoading = true;
    button->render(busy);
    EXPECT_FALSE(button->isPulsing());
    EXPECT_EQ(button->label(), QStringLiteral("Evening"));
}

TEST_F(SharePlaybackButtonTest, TheButtonPresentsTheBlocsErrorOnce) {
    makeButton();
    // Sent to the bloc directly, because the sheet's join card ignores such text without a word
    // and no error would arise.
    rig.bloc->add(std::make_shared<app::share_link::JoinShareLinkEvent>(
        QStringLiteral("not a link!"), ShareJoinMode::listen));
    rig.pump();
    settle();
    EXPECT_EQ(message(), QStringLiteral("This is not an invitation link or code."));
    // Showing the error also clears it from the state, so a later render has nothing left to show
    // a second time.
    EXPECT_FALSE(rig.bloc->state().error.has_value());
}

TEST_F(SharePlaybackButtonTest, AnErrorPendingWhenTheButtonFirstShowsIsPresentedOnce) {
    // Added before there is a button, so the error already waits in the state when the button is
    // made; no later change announces it.
    rig.bloc->add(std::make_shared<app::share_link::JoinShareLinkEvent>(
        QStringLiteral("not a link!"), ShareJoinMode::listen));
    rig.pump();
    ASSERT_TRUE(rig.bloc->state().error.has_value());
    // Bars are gathered by pointer: the same bar seen twice counts once, and another bar put up
    // between the two looks would make it two.
    std::set<QWidget *> bars;
    makeButton();
    if (messenger->current() != nullptr) {
        bars.insert(messenger->current());
    }
    EXPECT_EQ(message(), QStringLiteral("This is not an invitation link or code."));
    settle();
    if (messenger->current() != nullptr) {
        bars.insert(messenger->current());
    }
    // One means that a bar did come up and that the second look found no different one.
    EXPECT_EQ(bars.size(), 1U);
    EXPECT_FALSE(rig.bloc->state().error.has_value());
}

} // namespace playback_button_test
} // namespace lirva::app::screens::share_link
