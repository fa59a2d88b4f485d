#include "app/share_link/views/share_link_views.h"

#include "api/models/session_mode.h"
#include "api/models/session_role.h"
#include "api/models/share_link.h"

#include <gtest/gtest.h>

namespace lirva::app::share_link {
namespace {

// An invitation of the backend reaches the pages with its texts as sent,
// its mode, whether it is disabled and its date as written.
TEST(ShareLinkView, KeepsWhatTheBackendSent) {
    api::models::ShareLink link;
    link.shortId = QStringLiteral(" abc123 ");
    link.name = QStringLiteral("Friday mix");
    link.mode = api::models::SessionMode::Control;
    link.isRevoked = true;
    link.createdAt = api::models::Timestamp::parseIso(QStringLiteral("2026-03-04T23:30:00+02:00"));
    link.ownerId = QStringLiteral("device-7");
    link.isPersonal = true;
    const ShareLinkView view = shareLinkView(link);
    EXPECT_EQ(view.shortId, QStringLiteral(" abc123 "));
    EXPECT_EQ(view.name, QStringLiteral("Friday mix"));
    EXPECT_EQ(view.mode, ShareLinkMode::control);
    EXPECT_TRUE(view.revoked);
    ASSERT_TRUE(view.createdAt.has_value());
    EXPECT_EQ(view.createdAt->toString(QStringLiteral("dd.MM.yyyy")), QStringLiteral("04.03.2026"));
    EXPECT_EQ(view.ownerId, QStringLiteral("device-7"));
    EXPECT_TRUE(view.personal);
    EXPECT_EQ(shareUrl(view, QStringLiteral("lirva.app")),
              QStringLiteral("https://lirva.app/share/ abc123 "));
}

TEST(ShareLinkView, AbsentFieldsStayAbsent) {
    const ShareLinkView view = shareLinkView(api::models::ShareLink{});
    EXPECT_EQ(view, ShareLinkView{});
    EXPECT_FALSE(view.revoked);
    EXPECT_FALSE(view.personal);
    EXPECT_EQ(shareUrl(view, QStringLiteral("lirva.app")),
              QStringLiteral("https://lirva.app/share/"));
}

// The session's link shows the view of the backend's record and keeps the
// record itself, every field, for what shared listening sends back.
TEST(ShareSessionLink, KeepsTheRecordBehindItsView) {
    api::models::ShareLink link;
    link.id = QStringLiteral("link-1");
    link.shortId = QStringLiteral("abc123");
    link.ownerUserId = QStringLiteral("user-1");
    link.devicePlatform = QStringLiteral("linux");
    link.mode = api::models::SessionMode::Listen;
    link.isPersonal = false;
    link.updatedAt = api::models::Timestamp::parseIso(QStringLiteral("2026-03-05T10:00:00Z"));
    const ShareSessionLink session = link;
    EXPECT_EQ(session.view(), shareLinkView(link));
    EXPECT_EQ(session.record(), link);
}

// A session the gallery or a test shows: the record says what the view says.
TEST(ShareSessionLink, MadeFromAViewHasARecordOfTheSameFields) {
    const ShareLinkView view{.shortId = QStringLiteral("device-pc"),
                             .name = QStringLiteral("Workstation"),
                             .mode = ShareLinkMode::control,
                             .revoked = false,
                             .createdAt = QDateTime(QDate(2026, 3, 5), QTime(10, 0), Qt::UTC),
                             .ownerId = QStringLiteral("pc"),
                             .personal = true};
    const ShareSessionLink session(view);
    EXPECT_EQ(session.view(), view);
    EXPECT_EQ(shareLinkView(session.record()), view);
    EXPECT_EQ(session.record().isPersonal, true);
    EXPECT_EQ(session.record().mode, api::models::SessionMode::Control);
}

TEST(ShareLinkMode, EachModeOfTheBackendKeepsItsMeaningBothWays) {
    for (const auto &[wire, mode] :
         {std::pair{api::models::SessionMode::Control, ShareLinkMode::control},
          std::pair{api::models::SessionMode::Listen, ShareLinkMode::listen}}) {
        EXPECT_EQ(shareLinkMode(wire), mode);
        EXPECT_EQ(wireSessionMode(mode), wire);
    }
}

TEST(ShareRole, EachRoleOfTheBackendKeepsItsMeaning) {
    EXPECT_EQ(shareRole(api::models::SessionRole::Owner), ShareRole::owner);
    EXPECT_EQ(shareRole(api::models::SessionRole::Controller), ShareRole::controller);
    EXPECT_EQ(shareRole(api::models::SessionRole::Listener), ShareRole::listener);
}

} // namespace
} // namespace lirva::app::share_link
