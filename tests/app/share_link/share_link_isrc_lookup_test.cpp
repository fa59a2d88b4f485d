// The host's background look-ups of songs the catalogue has not resolved:
// 17 ISRCs at a time, none again for 30 s, the back-off kept per session
// context and current-play bloc by identity.
#include "tests/app/playback/current_play_bloc_harness.h"
#include "tests/app/share_link/share_link_bloc_rig.h"
#include "toolkit/binary_messenger.h"

#include <gtest/gtest.h>

namespace lirva::app::share_link {
namespace {

class ShareLinkIsrcLookupTest : public ::testing::Test {
protected:
    ShareLinkIsrcLookupTest() {
        toolkit::BinaryMessenger::connectPeers(hostEnd, appEnd);
        owned = std::make_unique<rig::ShareLinkBlocRig>(scheduler, appEnd);
    }
    void SetUp() override {
        ASSERT_TRUE(owned->started) << owned->fakes.errorString().toStdString();
        owned->songsByIsrc =
            [lookups = lookups](QStringList isrcs) -> QCoro::Task<std::vector<apple::SongPtr>> {
            lookups->push_back(isrcs);
            co_return std::vector<apple::SongPtr>{};
        };
        owned->makeBloc();
    }

    // `count` songs the catalogue has not resolved yet, the first current.
    [[nodiscard]] SharedQueueSourceWindow unresolved(int count) const {
        SharedQueueSourceWindow window;
        window.songs = playback::harness::harnessSongs(count, QStringLiteral("X"));
        window.unresolvedSongs = window.songs;
        window.currentIndex = 0;
        return window;
    }
    void schedule(const ShareSessionContextPtr &context, const SharedQueueSourceWindow &window) {
        const playback::CurrentPlayModel model(QStringLiteral("Queue"),
                                               playback::CurrentPlayModel::Args{0, window.songs});
        owned->bloc->host().scheduleQueueHydration(context, model, window);
        owned->pump();
    }

    utils::VirtualScheduler scheduler;
    toolkit::BinaryMessenger hostEnd;
    toolkit::BinaryMessenger appEnd;
    std::unique_ptr<rig::ShareLinkBlocRig> owned;
    std::shared_ptr<std::vector<QStringList>> lookups =
        std::make_shared<std::vector<QStringList>>();
};

TEST_F(ShareLinkIsrcLookupTest, FortySongsAreLookedUpSeventeenAtATimeAndNotAgainWithin30s) {
    const auto context = std::make_shared<const shared_playback::ShareSessionContext>();
    const SharedQueueSourceWindow window = unresolved(40);
    schedule(context, window);
    ASSERT_EQ(lookups->size(), 1u);
    EXPECT_EQ(lookups->front().size(), 17);
    EXPECT_EQ(lookups->front().front(), QStringLiteral("USX0"));
    // The next batch is the next 17; the first 17 wait 30 s.
    schedule(context, window);
    ASSERT_EQ(lookups->size(), 2u);
    EXPECT_EQ(lookups->back().front(), QStringLiteral("USX17"));
    schedule(context, window);
    schedule(context, window);
    ASSERT_EQ(lookups->size(), 3u);
    EXPECT_EQ(lookups->back().size(), 6);
    owned->run(29'000);
    schedule(context, window);
    EXPECT_EQ(lookups->size(), 3u);
    owned->run(1'100);
    schedule(context, window);
    ASSERT_EQ(lookups->size(), 4u);
    EXPECT_EQ(lookups->back().front(), QStringLiteral("USX0"));
}

TEST_F(ShareLinkIsrcLookupTest, ANewSessionContextAtAnOldOnesAddressStartsWithoutBackOff) {
    const SharedQueueSourceWindow window = unresolved(3);
    auto first = std::make_shared<const shared_playback::ShareSessionContext>();
    const void *address = first.get();
    schedule(first, window);
    ASSERT_EQ(lookups->size(), 1u);
    first.reset();
    // The allocator hands the freed block out again at once: the new
    // context may well sit where the old one was. Whether it does or not,
    // it is another session and looks its songs up.
    auto second = std::make_shared<const shared_playback::ShareSessionContext>();
    RecordProperty("reusedAddress", second.get() == address ? "yes" : "no");
    schedule(second, window);
    EXPECT_EQ(lookups->size(), 2u);
}

} // namespace
} // namespace lirva::app::share_link
