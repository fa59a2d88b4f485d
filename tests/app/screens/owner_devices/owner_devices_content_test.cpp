// The owner devices content: which blocks each state shows, the texts and
// marks of every device row, and which action a press runs.
#include "api/models/owner_playback_device_dto.h"
#include "app/components/base_icon_button.h"
#include "app/components/cards/card_text_line.h"
#include "app/screens/gallery/owner_devices_samples.h"
#include "app/screens/owner_devices/owner_devices_card.h"
#include "app/screens/owner_devices/owner_devices_content.h"
#include "app/screens/owner_devices/owner_devices_text.h"
#include "app/screens/share_link/share_tab_parts.h"
#include "app/screens/share_link/shared_session_panel.h"
#include "app/ui/motion_settings.h"
#include "app/ui/theme/custom_theme.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QLocale>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

#include <set>

namespace lirva::app::screens::owner_devices {
// Named, not anonymous: the test files of this folder build as one unit.
namespace content_test {

using api::models::OwnerPlaybackDeviceDto;
using api::models::OwnerPlaybackNowPlayingDto;
using components::Glyph;

// ---------- texts ----------

OwnerPlaybackDeviceDto textDevice(std::optional<QString> name, std::optional<bool> available,
                                  std::optional<QString> track = std::nullopt,
                                  std::optional<QString> artist = std::nullopt) {
    // Every test device gets the same id, as the name and availability checks do not look at it.
    // The name and the availability are stored just as given, blanks and missing values included,
    // so that the code under test has to deal with them.
    OwnerPlaybackDeviceDto device;
    device.deviceId = QStringLiteral("d1");
    device.name = std::move(name);
    device.isAvailable = available;
    // The now-playing part is added as soon as either text is given. An artist without a track
    // therefore still yields a device that has a now-playing entry but no track name, while
    // leaving out both yields no entry at all.
    if (track || artist) {
        OwnerPlaybackNowPlayingDto now;
        now.name = std::move(track);
        now.artistName = std::move(artist);
        device.nowPlaying = now;
    }
    return device;
}

// One device with the name and the status line expected in English and in Russian. The label ends
// up in the test's name, so it must be unique and free of spaces.
struct DeviceTextCase {
    const char *label;
    OwnerPlaybackDeviceDto device;
    QString name;
    QString nameRu;
    QString availability;
    QString availabilityRu;
};

class OwnerDeviceTextTest : public ::testing::TestWithParam<DeviceTextCase> {};

// Converts the backend's device once and reads the same view value under both locales. A wrong
// text can therefore come from the conversion or from the text functions.
TEST_P(OwnerDeviceTextTest, NameAndAvailabilityInBothLanguages) {
    const DeviceTextCase &c = GetParam();
    const QLocale en(QStringLiteral("en_US"));
    const QLocale ru(QStringLiteral("ru_RU"));
    // The page reads the device's view value, converted from the backend's.
    const app::share_link::OwnerDeviceView device = app::share_link::ownerDeviceView(c.device);
    EXPECT_EQ(ownerDeviceName(en, device), c.name);
    EXPECT_EQ(ownerDeviceName(ru, device), c.nameRu);
    EXPECT_EQ(ownerDeviceAvailability(en, device), c.availability);
    EXPECT_EQ(ownerDeviceAvailability(ru, device), c.availabilityRu);
}

// The cases fix an order of precedence. A device that is not known to be available reads as
// offline, even with a song. Otherwise a track gives the status, joined to the artist by a dash if
// there is one, and without a track the device is just online. Blanks are trimmed first: " Song "
// and " Artist " become "Song — Artist", while an artist of two spaces leaves "Song" alone. A
// blank or missing name turns into a translated general name.
INSTANTIATE_TEST_SUITE_P(
    Devices, OwnerDeviceTextTest,
    ::testing::Values(
        DeviceTextCase{"TrackAndArtist",
                       textDevice(QStringLiteral(" Studio "), true, QStringLiteral(" Song "),
                                  QStringLiteral(" Artist ")),
                       QStringLiteral("Studio"), QStringLiteral("Studio"),
                       QStringLiteral("Song — Artist"), QStringLiteral("Song — Artist")},
        DeviceTextCase{"TrackAlone",
                       textDevice(QStringLiteral("Studio"), true, QStringLiteral("Song"),
                                  QStringLiteral("  ")),
                       QStringLiteral("Studio"), QStringLiteral("Studio"), QStringLiteral("Song"),
                       QStringLiteral("Song")},
        DeviceTextCase{"ArtistWithoutTrackIsOnline",
                       textDevice(std::nullopt, true, std::nullopt, QStringLiteral("Artist")),
                       QStringLiteral("Lirva device"), QStringLiteral("Устройство Lirva"),
                       QStringLiteral("Online"), QStringLiteral("В сети")},
        DeviceTextCase{"BlankNameAndNothingPlaying", textDevice(QStringLiteral("   "), true),
                       QStringLiteral("Lirva device"), QStringLiteral("Устройство Lirva"),
                       QStringLiteral("Online"), QStringLiteral("В сети")},
        DeviceTextCase{"OfflineEvenWhilePlaying",
                       textDevice(QStringLiteral("Old"), false, QStringLiteral("Song"),
                                  QStringLiteral("Artist")),
                       QStringLiteral("Old"), QStringLiteral("Old"), QStringLiteral("Offline"),
                       QStringLiteral("Не в сети")},
        DeviceTextCase{"AvailabilityUnknownIsOffline",
                       textDevice(QStringLiteral("Old"), std::nullopt), QStringLiteral("Old"),
                       QStringLiteral("Old"), QStringLiteral("Offline"),
                       QStringLiteral("Не в сети")}),
    [](const ::testing::TestParamInfo<DeviceTextCase> &info) {
        return std::string(info.param.label);
    });

TEST(OwnerDevicesTextTest, TitlesAndPlatformGlyphs) {
    const QLocale en(QStringLiteral("en_US"));
    const QLocale ru(QStringLiteral("ru_RU"));
    EXPECT_EQ(ownerDevicesTitle(en), QStringLiteral("My devices"));
    EXPECT_EQ(ownerDevicesTitle(ru), QStringLiteral("Мои устройства"));
    EXPECT_EQ(
        ownerDevicesSubtitle(en),
        QStringLiteral("Choose where music plays. Control is available only to your account."));
    EXPECT_EQ(ownerDevicesSubtitle(ru),
              QStringLiteral("Выберите, где играет музыка. Управление доступно только вашему "
                             "аккаунту."));
    // The platform is matched by its name as text. An unlisted one such as "tv" gets the same
    // general glyph as a device that reports no platform.
    const std::pair<std::optional<QString>, Glyph> glyphs[] = {
        {QStringLiteral("macOS"), Glyph::desktop},
        {QStringLiteral("Windows"), Glyph::desktop},
        {QStringLiteral("linux"), Glyph::desktop},
        {QStringLiteral("iOS"), Glyph::phoneIphone},
        {QStringLiteral("android"), Glyph::phoneAndroid},
        {QStringLiteral("Web"), Glyph::language},
        {QStringLiteral("tv"), Glyph::devices},
        {std::nullopt, Glyph::devices},
    };
    for (const auto &[platform, glyph] : glyphs) {
        SCOPED_TRACE(platform.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(ownerDeviceGlyph(platform), glyph);
    }
}

// ---------- the content ----------

void press(QWidget *control) {
    // Tests mostly pass the result of shown here, so a control that is missing or hidden fails at
    // this point instead of being clicked unseen. The assertion leaves only this helper; the test
    // itself goes on.
    ASSERT_NE(control, nullptr);
    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, control->rect().center());
}

// Builds the content from named gallery samples and records each action in a counter or a list.
// The handlers change no state, so after a press the content still shows the sample it was made
// from, and several presses in a row meet the same state.
class OwnerDevicesContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::MotionSettings::shared().setReduceMotion(true);
        window.resize(900, 1200);
        column = new QVBoxLayout(&window);
        window.show();
        // The actions must be filled in before the first call of make, which passes them to the
        // content's constructor. Sync, disconnect and mode changes get empty handlers because no
        // test here checks them.
        actions.onRefresh = [this] { ++refreshes; };
        actions.onSelect = [this](const QString &id) { selected << id; };
        actions.onRevoke = [this](const QString &id) { revoked << id; };
        actions.onRetryConnection = [this] { ++retries; };
        actions.onSignIn = [this] { ++signIns; };
        actions.onSync = [] {};
        actions.onDisconnect = [] {};
        actions.onModeChanged = [](app::playback::ControllerMode) {};
    }

    // Returns a copy of the sample's inputs, so a test may change it freely before use. An unknown
    // name is recorded as a failure and gives default inputs. ADD_FAILURE is used because
    // googletest's fatal checks return without a value, which a function with a result cannot do.
    static OwnerDevicesContentInputs sampleInputs(const QString &name) {
        for (const gallery::OwnerDevicesSample &sample : gallery::ownerDevicesSamples()) {
            if (sample.name == name) {
                return sample.inputs;
            }
        }
        ADD_FAILURE() << "no sample " << name.toStdString();
        return {};
    }

    OwnerDevicesContent *make(const OwnerDevicesContentInputs &inputs) {
        // Removes the content of an earlier call first, so that the column holds one at a time; on
        // the first call the pointer is null and the delete does nothing. Pointers to widgets from
        // before this call are dangling afterwards and have to be looked up again.
        delete content;
        content = new OwnerDevicesContent(ui, inputs, actions, &window);
        column->addWidget(content);
        settle();
        return content;
    }

    // Moves virtual time on by 5 × 100 = 500 and delivers what was posted on the way. Deferred
    // deletions need the explicit call, as processEvents leaves them waiting when no event loop
    // runs. Without it, a widget released with deleteLater could still be found by the next check.
    void settle() {
        for (int i = 0; i < 5; ++i) {
            scheduler.advance(100);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    // Looks a widget up by object name and type, and treats a hidden one as absent. Visibility is
    // asked relative to the content, so a widget counts as hidden when it or a parent below the
    // content is hidden, whatever the state of the window. A null result can therefore mean
    // missing, hidden or of another type.
    template <typename T = QWidget>
    T *shown(const QString &key) const {
        T *found = content->findChild<T *>(key);
        return found != nullptr && found->isVisibleTo(content) ? found : nullptr;
    }

    // Compares the full text of the line, not what fits on the screen. A missing or hidden line
    // gives an empty string, which fails a comparison with a real text without a crash.
    QString lineText(const QString &key) const {
        auto *line = shown<components::cards::CardTextLine>(key);
        return line ? line->fullText() : QString();
    }

    // The window is declared after the theme, the scheduler and the context, so it is destroyed
    // before them, and the content it owns goes while they are still alive.
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    ui::UiContext ui{theme, scheduler};
    QWidget window;
    QVBoxLayout *column = nullptr;
    // Owned by the window and replaced by make. It is null until the first call, so shown and
    // lineText may be used only after that.
    OwnerDevicesContent *content = nullptr;
    OwnerDevicesContentActions actions;
    int refreshes = 0;
    int retries = 0;
    int signIns = 0;
    // Ids in the order of the presses, so a test can compare the whole list and catch an extra or
    // repeated call as well as a missing one.
    QStringList selected;
    QStringList revoked;
};

// Which keyed blocks each state shows; every other block of the list is
// hidden.
struct BlocksCase {
    // Name of a gallery sample. It has to match exactly, or sampleInputs reports a failure.
    const char *sample;
    std::set<QString> shown;
};

TEST_F(OwnerDevicesContentTest, EachStateShowsItsBlocksAndNoOthers) {
    // All the blocks that get checked, shown or not. A key that appears only in a case below and
    // not in this list would never be looked at, so a new block has to be added here too.
    const QStringList blocks{QStringLiteral("owner_devices_loading"),
                             QStringLiteral("owner_devices_empty"),
                             QStringLiteral("owner_devices_account_required"),
                             QStringLiteral("owner_devices_card"),
                             QStringLiteral("owner_device_connection_status"),
                             QStringLiteral("owner_device_connection_progress"),
                             QStringLiteral("owner_devices_progress"),
                             QStringLiteral("owner_devices_error"),
                             QStringLiteral("share_session_panel")};
    // Two pairs are easy to mix up. The plain error shows the connection panel alone, while an
    // error in a session keeps the device card and adds an error block. Connecting shows the panel
    // with its progress, and the card joins them only when devices are already listed.
    const BlocksCase cases[] = {
        {"loading", {QStringLiteral("owner_devices_loading")}},
        {"empty", {QStringLiteral("owner_devices_empty")}},
        {"error", {QStringLiteral("owner_device_connection_status")}},
        {"error_in_session",
         {QStringLiteral("owner_devices_card"), QStringLiteral("owner_devices_error")}},
        {"data", {QStringLiteral("owner_devices_card"), QStringLiteral("share_session_panel")}},
        {"data_remote",
         {QStringLiteral("owner_devices_card"), QStringLiteral("share_session_panel")}},
        {"refreshing",
         {QStringLiteral("owner_devices_card"), QStringLiteral("owner_devices_progress"),
          QStringLiteral("share_session_panel")}},
        {"connecting",
         {QStringLiteral("owner_device_connection_status"),
          QStringLiteral("owner_device_connection_progress")}},
        {"connecting_listed",
         {QStringLiteral("owner_device_connection_status"),
          QStringLiteral("owner_device_connection_progress"),
          QStringLiteral("owner_devices_card")}},
        {"failed",
         {QStringLiteral("owner_device_connection_status"), QStringLiteral("owner_devices_card")}},
        {"sign_in", {QStringLiteral("owner_devices_account_required")}},
    };
    for (const BlocksCase &c : cases) {
        // Names the sample in each failure below, because one test runs through all eleven of
        // them.
        SCOPED_TRACE(c.sample);
        make(sampleInputs(QString::fromLatin1(c.sample)));
        for (const QString &key : blocks) {
            // Each sample is checked against all nine blocks. For "refreshing", the card, the
            // progress and the session panel must be visible and the other six must not.
            const bool expected = c.shown.count(key) > 0;
            // The session panel is looked up by its type; its key serves only as a name within
            // this table. The other blocks are found by object name.
            QWidget *found = key == QStringLiteral("share_session_panel")
                                 ? content->findChild<share_link::SharedSessionPanel *>()
                                 : content->findChild<QWidget *>(key);
            // A block that was never built and one that is built but hidden both count as not
            // shown, so the content is free to do either.
            const bool visible = found != nullptr && found->isVisibleTo(content);
            EXPECT_EQ(visible, expected) << key.toStdString();
        }
    }
}

TEST_F(OwnerDevicesContentTest, RowsShowNamesStatusesAndMarks) {
    make(sampleInputs(QStringLiteral("data")));
    EXPECT_EQ(shown<QLabel>(QStringLiteral("owner_devices_title"))->text(),
              QStringLiteral("My devices"));
    // The keys of a row's parts are made from the device id: the id stands before the part, as in
    // owner_device_studio_status, but after the word revoke, as in owner_device_revoke_studio.
    EXPECT_EQ(lineText(QStringLiteral("owner_device_this-pc_name")), QStringLiteral("Workstation"));
    EXPECT_EQ(lineText(QStringLiteral("owner_device_this-pc_this_device")),
              QStringLiteral("This device"));
    EXPECT_EQ(lineText(QStringLiteral("owner_device_studio_status")),
              QStringLiteral("Night Drive — Kavinsky"));
    EXPECT_EQ(lineText(QStringLiteral("owner_device_phone_status")), QStringLiteral("Offline"));
    EXPECT_EQ(lineText(QStringLiteral("owner_device_web1_name")), QStringLiteral("Lirva device"));
    EXPECT_EQ(lineText(QStringLiteral("owner_device_web1_status")), QStringLiteral("Online"));
    // The device this computer plays on is marked; it has no revoke button,
    // nor has this computer's entry.
    EXPECT_NE(shown(QStringLiteral("owner_device_this-pc_selected")), nullptr);
    EXPECT_EQ(shown(QStringLiteral("owner_device_revoke_this-pc")), nullptr);
    // Studio has a song in its status and still carries no mark, so playing something and being
    // the chosen device are separate things.
    EXPECT_EQ(shown(QStringLiteral("owner_device_studio_selected")), nullptr);
    auto *revoke = shown<share_link::ShareIconAction>(QStringLiteral("owner_device_revoke_studio"));
    ASSERT_NE(revoke, nullptr);
    EXPECT_EQ(revoke->tooltip(), QStringLiteral("Revoke device"));
    auto *tile = shown<OwnerDeviceTile>(QStringLiteral("owner_device_studio"));
    ASSERT_NE(tile, nullptr);
    // A screen reader gets the name and the status as one text, joined by a comma, for the whole
    // tile.
    EXPECT_EQ(tile->accessibleName(), QStringLiteral("Studio desktop, Night Drive — Kavinsky"));
}

TEST_F(OwnerDevicesContentTest, PressesSelectOnlineDevicesAndRevokeOthers) {
    make(sampleInputs(QStringLiteral("data")));
    press(shown(QStringLiteral("owner_device_studio")));
    // Offline, and already active: no press selects them.
    press(shown(QStringLiteral("owner_device_phone")));
    press(shown(QStringLiteral("owner_device_this-pc")));
    // Three rows were pressed and a single id was recorded. Comparing the whole list also shows
    // that the press on studio ran its action just once.
    EXPECT_EQ(selected, QStringList{QStringLiteral("studio")});
    // An offline device can still be revoked.
    press(shown(QStringLiteral("owner_device_revoke_phone")));
    EXPECT_EQ(revoked, QStringList{QStringLiteral("phone")});
    press(shown(QStringLiteral("owner_devices_refresh")));
    EXPECT_EQ(refreshes, 1);
}

TEST_F(OwnerDevicesContentTest, WhileBusyNothingCanBeChosenOrRevoked) {
    make(sampleInputs(QStringLiteral("refreshing")));
    // The rows and their buttons stay visible during a refresh, otherwise press would fail on a
    // null control. The presses reach them and still run no action.
    press(shown(QStringLiteral("owner_device_studio")));
    press(shown(QStringLiteral("owner_device_revoke_studio")));
    EXPECT_TRUE(selected.isEmpty());
    EXPECT_TRUE(revoked.isEmpty());
    // The revoke button is disabled, not removed, unlike on this computer's own row, where it is
    // not shown at all.
    EXPECT_FALSE(shown(QStringLiteral("owner_device_revoke_studio"))->isEnabled());
}

TEST_F(OwnerDevicesContentTest, SteeringAnotherDeviceMarksItAndOffersThisComputer) {
    // In this sample the mark sits on studio instead of this computer. The press on this
    // computer's row, which did nothing under "data", now selects it, so what blocks a press is
    // being the active device and not being the local one.
    make(sampleInputs(QStringLiteral("data_remote")));
    EXPECT_NE(shown(QStringLiteral("owner_device_studio_selected")), nullptr);
    EXPECT_EQ(shown(QStringLiteral("owner_device_this-pc_selected")), nullptr);
    press(shown(QStringLiteral("owner_device_this-pc")));
    EXPECT_EQ(selected, QStringList{QStringLiteral("this-pc")});
}

TEST_F(OwnerDevicesContentTest, ThisComputerConnectingSaysSo) {
    make(sampleInputs(QStringLiteral("connecting_listed")));
    // Only this computer's own status changes to the connecting text. The row of another device
    // keeps its song, since the connection being made is not its own.
    EXPECT_EQ(lineText(QStringLiteral("owner_device_this-pc_status")),
              QStringLiteral("Connecting…"));
    EXPECT_EQ(lineText(QStringLiteral("owner_device_studio_status")),
              QStringLiteral("Night Drive — Kavinsky"));
}

// Nothing plays on this computer, in its own personal session: its row and
// the session's status both say it is online, calmly, with nothing running.
TEST_F(OwnerDevicesContentTest, NothingPlayingHereReadsOnlineCalmly) {
    // Starts from the ordinary sample and changes the copy only, so the rest of the state stays as
    // in "data".
    OwnerDevicesContentInputs inputs = sampleInputs(QStringLiteral("data"));
    // Taken alone, an applying status together with an error text would suggest work in progress
    // or a failure. Here the host is online and still has to be observed, and the result must read
    // as plain "Online".
    inputs.state.sharedPlaybackStatus = app::shared_playback::SharedPlaybackUiStatus::applying;
    inputs.state.sharedPlaybackError = QStringLiteral("awaiting_initial_host_observation");
    app::share_link::SharePresenceView presence;
    presence.hostOnline = true;
    presence.requiresHostObservation = true;
    inputs.state.presence = presence;
    // No song for this computer, so its row has no title to show and falls back to the online
    // text.
    inputs.songs.thisComputer = std::optional<QString>();
    make(inputs);
    EXPECT_EQ(lineText(QStringLiteral("owner_device_this-pc_status")), QStringLiteral("Online"));
    auto *status = shown<QLabel>(QStringLiteral("shared_session_sync_status"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(), QStringLiteral("Online"));
    const auto &t = theme.theme();
    // The colour is compared with the error and the primary accent as they are computed for this
    // panel's surface. The test rules out these two and does not name the expected colour, so the
    // neutral shade may change without breaking it.
    const QColor colour = status->palette().color(QPalette::WindowText);
    EXPECT_NE(colour,
              ui::theme::AppTheme::accentOn(t.colors.error, t.colors.surfaceContainer, true));
    EXPECT_NE(colour,
              ui::theme::AppTheme::accentOn(t.colors.primary, t.colors.surfaceContainer, true));
    EXPECT_EQ(shown(QStringLiteral("shared_session_sync_progress")), nullptr);
}

TEST_F(OwnerDevicesContentTest, TheSignInButtonRunsOnceAndWaitsWhileSigningIn) {
    make(sampleInputs(QStringLiteral("sign_in")));
    auto *button = shown<share_link::ShareSoftButton>(QStringLiteral("owner_devices_sign_in"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->label(), QStringLiteral("Sign in with Apple"));
    press(button);
    EXPECT_EQ(signIns, 1);

    make(sampleInputs(QStringLiteral("signing_in")));
    // The earlier button was deleted together with its content when make ran again, so it has to
    // be looked up anew before use.
    button = shown<share_link::ShareSoftButton>(QStringLiteral("owner_devices_sign_in"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->label(), QStringLiteral("Signing in…"));
    EXPECT_TRUE(button->isBusy());
    // The busy button takes the press without running the action, so the counter stays at the 1
    // left by the first part of the test.
    press(button);
    EXPECT_EQ(signIns, 1);

    make(sampleInputs(QStringLiteral("sign_in_error")));
    EXPECT_NE(shown(QStringLiteral("owner_devices_sign_in_error")), nullptr);
}

TEST_F(OwnerDevicesContentTest, ANewStateReplacesOnlyWhatChanged) {
    make(sampleInputs(QStringLiteral("data")));
    // Kept to compare addresses later. After the switch to "empty" this pointer must not be used
    // any more, because the card may have been deleted.
    QWidget *card = shown(QStringLiteral("owner_devices_card"));
    ASSERT_NE(card, nullptr);
    // The same list again keeps the card.
    content->render(sampleInputs(QStringLiteral("data")));
    settle();
    // The second render got a separately built but equal set of inputs. The card must be the same
    // object as before, so equal data has to be recognised by value and not by where it is stored.
    EXPECT_EQ(shown(QStringLiteral("owner_devices_card")), card);
    content->render(sampleInputs(QStringLiteral("empty")));
    settle();
    EXPECT_EQ(shown(QStringLiteral("owner_devices_card")), nullptr);
    EXPECT_NE(shown(QStringLiteral("owner_devices_empty")), nullptr);
    // This search ignores visibility, so the session panel really has to be gone and not merely
    // hidden. The settle call before it lets a deferred deletion finish.
    EXPECT_EQ(content->findChild<share_link::SharedSessionPanel *>(), nullptr);
}

TEST_F(OwnerDevicesContentTest, RussianLocaleWritesRussian) {
    // The locale is set on the window before the content is made, so that the new child widgets
    // take it over from their parent. The content itself is given no language.
    window.setLocale(QLocale(QStringLiteral("ru_RU")));
    make(sampleInputs(QStringLiteral("data")));
    EXPECT_EQ(shown<QLabel>(QStringLiteral("owner_devices_title"))->text(),
              QStringLiteral("Мои устройства"));
    EXPECT_EQ(lineText(QStringLiteral("owner_device_phone_status")), QStringLiteral("Не в сети"));
    EXPECT_EQ(lineText(QStringLiteral("owner_device_this-pc_this_device")),
              QStringLiteral("Это устройство"));
    EXPECT_EQ(
        shown<share_link::ShareIconAction>(QStringLiteral("owner_device_revoke_studio"))->tooltip(),
        QStringLiteral("Отозвать устройство"));
}

} // namespace content_test
} // namespace lirva::app::screens::owner_devices
