/*
 * Draws the relationships content and the invitation dialogs in a range of states and has a
 * picture saved of each one in every screenshot variant. A table pairs a name with a maker, a
 * function that builds a fresh widget from inputs it holds by value, so one entry can be built
 * again for each variant. The test sets the theme for a variant, then puts each made widget on a
 * new page, lets it settle and shoots it. It checks that each shot returned something and that the
 * total is right; how a picture looks is not compared here.
 */
#include "app/screens/relationships/relationship_cards.h"
#include "app/screens/relationships/relationship_invite_dialogs.h"
#include "app/screens/relationships/relationships_content.h"
#include "app/ui/motion_settings.h"
#include "app/ui/theme/custom_theme.h"
#include "tests/app/screens/relationships/relationships_samples.h"
#include "tests/app/screens/screenshot_variants.h"
#include "tests/support/screenshot.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QLocale>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace lirva::app::screens::relationships {
// Named, not anonymous: the test files of this folder build as one unit.
namespace relationships_screenshots_test {

using app::share_link::RelationshipInviteStatus;
using app::share_link::RelationshipKind;
using namespace relationships_samples;

using Maker = std::function<QWidget *(ui::UiContext ui, QWidget *parent)>;

// The maker keeps its own copies of both arguments, so it can run many times after the caller's
// locals are gone. `expand` lists relationship ids: "r-1" opens the widget named
// "friend_card_r-1".
Maker contentOf(RelationshipsContentInputs inputs, QStringList expand = {}) {
    return [inputs, expand](ui::UiContext ui, QWidget *parent) -> QWidget * {
        // Each action does nothing, since the pictures need no answer to a request, not even the
        // library request that opening a card can make.
        RelationshipsContentActions actions;
        actions.onRefresh = [] {};
        actions.onInvite = [] {};
        actions.onEnterCode = [] {};
        actions.onSignIn = [] {};
        actions.onLoadLibrary = [](const QString &) {};
        actions.onConnectDevice = [](const QString &, const QString &) {};
        actions.onRemove = [](const QString &) {};
        actions.onDowngrade = [](const QString &) {};
        actions.onRevokeInvite = [](const QString &) {};
        auto *content = new RelationshipsContent(ui, actions, parent);
        content->setMinimumHeight(880);
        content->render(inputs);
        // Cards are built by `render`, so they can be looked up and opened only after it.
        for (const QString &key : expand) {
            // Sections that show no friend cards find nothing here, so the same `expand` list
            // serves all three.
            if (auto *card =
                    content->findChild<FriendCard *>(QStringLiteral("friend_card_") + key)) {
                card->toggle();
            }
        }
        return content;
    };
}

// Fills the data of all three sections at once and changes only `section`, so a picture would also
// show an item that leaked in from another section.
RelationshipsContentInputs sectionData(RelationshipsSection section) {
    RelationshipsContentInputs inputs = familyInputs();
    inputs.section = section;
    inputs.relationships.push_back(friendOf(QStringLiteral("r-2"), QStringLiteral("Sam Ortiz")));
    // One device that is playing, one online with nothing playing and one offline, to get the
    // different row texts into one picture.
    inputs.familyDevices[QStringLiteral("r-1")] = {
        deviceOf(QStringLiteral("d-1"), QStringLiteral("Dana’s MacBook Air"), true,
                 QStringLiteral("Morning"), QStringLiteral("Golden Hours")),
        deviceOf(QStringLiteral("d-2"), QStringLiteral("Living room"), true, {}, {}),
        deviceOf(QStringLiteral("d-3"), QStringLiteral("Old laptop"), false, {}, {})};
    // Both ids are needed to point at one device: d-2 of r-1 is the row drawn as the one being
    // controlled.
    inputs.activeFamilyRelationshipId = QStringLiteral("r-1");
    inputs.activeFamilyDeviceId = QStringLiteral("d-2");
    FriendLibraryView library;
    // The second playlist has no title and the second like no second value, so the fallback texts
    // are drawn next to the normal ones.
    library.playlists = {playlistOf(QStringLiteral("Road trip"), 3), playlistOf({}, 12)};
    library.likes = {likeOf(QStringLiteral("USRC17607839"), QStringLiteral("us")),
                     likeOf(QStringLiteral("GBAYE0601498"), {})};
    inputs.libraries[QStringLiteral("r-1")] = library;
    // r-1 has a loaded library and r-2 a failed one, so opening both cards shows content and error
    // together.
    FriendLibraryView failed;
    failed.error = QStringLiteral("Family access is no longer available. Refresh the list.");
    inputs.libraries[QStringLiteral("r-2")] = failed;
    app::share_link::RelationshipInviteView accepted = inviteOf(
        QStringLiteral("i-2"), RelationshipKind::Family, RelationshipInviteStatus::Accepted);
    accepted.redeemedBy = app::share_link::RelationshipPersonView{QStringLiteral("Dana Rivera")};
    // Pending, accepted, revoked and no status at all: each makes its card read differently.
    inputs.invites = {inviteOf(QStringLiteral("i-1"), RelationshipKind::Friend,
                               RelationshipInviteStatus::Pending),
                      accepted,
                      inviteOf(QStringLiteral("i-3"), RelationshipKind::Friend,
                               RelationshipInviteStatus::Revoked),
                      inviteOf(QStringLiteral("i-4"), RelationshipKind::Friend, std::nullopt)};
    return inputs;
}

// Every state of every section, by name.
std::vector<std::pair<QString, Maker>> shots() {
    std::vector<std::pair<QString, Maker>> result;
    for (const auto &[section, name] :
         {std::pair{RelationshipsSection::family, QStringLiteral("family")},
          std::pair{RelationshipsSection::friends, QStringLiteral("friends")},
          std::pair{RelationshipsSection::requests, QStringLiteral("requests")}}) {
        // `loading` keeps its default here, while the empty state below has to clear it.
        RelationshipsContentInputs loading;
        loading.section = section;
        result.emplace_back(name + QStringLiteral("_loading"), contentOf(loading));
        RelationshipsContentInputs empty;
        empty.section = section;
        empty.loading = false;
        result.emplace_back(name + QStringLiteral("_empty"), contentOf(empty));
        RelationshipsContentInputs failed = sectionData(section);
        failed.error = QStringLiteral("The data has changed. Refresh the list and try again.");
        result.emplace_back(name + QStringLiteral("_error"), contentOf(failed));
        // An error with no items, as opposed to the error above, which is shown together with
        // data.
        RelationshipsContentInputs failedEmpty = empty;
        failedEmpty.error = QStringLiteral("Couldn’t complete the request. Please try again.");
        result.emplace_back(name + QStringLiteral("_error_empty"), contentOf(failedEmpty));
        result.emplace_back(
            name + QStringLiteral("_data"),
            contentOf(sectionData(section), {QStringLiteral("r-1"), QStringLiteral("r-2")}));
        RelationshipsContentInputs reloading = sectionData(section);
        reloading.loading = true;
        // One busy id for each section: a device, which takes the "device:" prefix, a relationship
        // and an invitation.
        reloading.busyIds = {QStringLiteral("device:d-1"), QStringLiteral("r-2"),
                             QStringLiteral("i-1")};
        result.emplace_back(name + QStringLiteral("_reloading_busy"), contentOf(reloading));
        RelationshipsContentInputs signIn = empty;
        signIn.accountRequired = true;
        result.emplace_back(name + QStringLiteral("_account_required"), contentOf(signIn));
        // Builds on the `signIn` inputs, so the panel shows its busy state and an error at the
        // same time.
        RelationshipsContentInputs signingIn = signIn;
        signingIn.signingIn = true;
        signingIn.error = QStringLiteral("Couldn’t sign in with Apple. Please try again.");
        result.emplace_back(name + QStringLiteral("_signing_in"), contentOf(signingIn));
    }
    // The dialogs do not depend on a section, so they are added once, outside the loop.
    result.emplace_back(QStringLiteral("composer_family"),
                        [](ui::UiContext ui, QWidget *parent) -> QWidget * {
                            return new InviteComposer(ui, RelationshipKind::Family, {}, parent);
                        });
    result.emplace_back(QStringLiteral("composer_friend"),
                        [](ui::UiContext ui, QWidget *parent) -> QWidget * {
                            return new InviteComposer(ui, RelationshipKind::Friend, {}, parent);
                        });
    result.emplace_back(
        QStringLiteral("invite_ready"), [](ui::UiContext ui, QWidget *parent) -> QWidget * {
            return new InviteLinkView(ui, QStringLiteral("https://lirva.app/invite/Zk3q-9PwX2mD"),
                                      RelationshipKind::Family, {}, parent);
        });
    return result;
}

// The outer loop goes over variants and the inner one over shots, so the theme changes once per
// variant, before that variant's widgets are built.
TEST(RelationshipsScreenshots, EveryStateInBothThemesWidthsAndDirections) {
    // Another typeface would change the text in every picture, so the test is skipped instead of
    // saving misleading ones.
    if (!test::appTypefaceInstalled()) {
        GTEST_SKIP() << "the app's typeface is not installed";
    }
    ui::MotionSettings::shared().setReduceMotion(true);
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
    ui::UiContext ui{theme, scheduler};
    const auto all = shots();
    int saved = 0;
    for (const test::ScreenshotVariant &variant : test::screenshotVariants()) {
        theme.setBrightness(variant.brightness);
        const QString suffix = variant.suffix();
        for (const auto &[name, make] : all) {
            // The page owns the layout and the made widget, so both go away at the end of each
            // turn and no state carries over to the next shot.
            QWidget page;
            test::prepareScreenshotPage(page, variant, theme);
            auto *column = new QVBoxLayout(&page);
            column->setContentsMargins(0, 0, 0, 0);
            column->addWidget(make(ui, &page));
            column->addStretch(1);
            page.resize(variant.width, 900);
            page.show();
            // A fatal check: the first shot that returns nothing ends the whole test.
            ASSERT_FALSE(test::settleAndShoot(page, scheduler,
                                              QStringLiteral("relationships/") + name +
                                                  QStringLiteral("_") + suffix)
                             .isEmpty());
            ++saved;
        }
    }
    // Each of the 3 sections gives 8 shots, 24 in all, and the 3 dialogs make 27. With 8 variants
    // that is 216 pictures, so a new shot or variant must be counted here too.
    EXPECT_EQ(saved, 8 * 27);
}

} // namespace relationships_screenshots_test
} // namespace lirva::app::screens::relationships
