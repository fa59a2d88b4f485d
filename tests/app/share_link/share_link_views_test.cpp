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
    const ShareLinkView view = shareLinkView(link);
    EXPECT_EQ(view.shortId, QStringLiteral(" abc123 "));
    EXPECT_EQ(view.name, QStringLiteral("Friday mix"));
    EXPECT_EQ(view.mode, ShareLinkMode::control);
    EXPECT_TRUE(view.revoked);
    ASSERT_TRUE(view.createdAt.has_value());
    EXPECT_EQ(view.createdAt->toString(QStringLiteral("dd.MM.yyyy")), QStringLiteral("04.03.2026"));
    EXPECT_EQ(shareUrl(view, QStringLiteral("lirva.app")),
              QStringLiteral("https://lirva.app/share/ abc123 "));
}

TEST(ShareLinkView, AbsentFieldsStayAbsent) {
    const ShareLinkView view = shareLinkView(api::models::ShareLink{});
    EXPECT_EQ(view, ShareLinkView{});
    EXPECT_FALSE(view.revoked);
    EXPECT_EQ(shareUrl(view, QStringLiteral("lirva.app")),
              QStringLiteral("https://lirva.app/share/"));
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
