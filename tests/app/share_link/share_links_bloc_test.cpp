// The invitations' own bloc: each write of the share-link bloc lands at
// once, on the state current then, as a new state its listeners hear.
#include "app/share_link/links/share_links_bloc.h"

#include <gtest/gtest.h>

#include <QtCore/QObject>
#include <QtCore/QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace lirva::app::share_link {
namespace {

ShareLinkView link(const QString &shortId, const QString &name) {
    return ShareLinkView{.shortId = shortId, .name = name};
}

// "shortId=name" of each invitation, or "none" before a list answered.
QString namesOf(const ShareLinksState &state) {
    if (!state.myLinks) {
        return QStringLiteral("none");
    }
    QStringList names;
    for (const ShareLinkView &each : *state.myLinks) {
        names << each.shortId.value_or(QString()) + QLatin1Char('=') +
                     each.name.value_or(QString());
    }
    return names.join(QLatin1Char(','));
}

struct WriteCase {
    const char *name;
    // What the list held before (none: never listed), and whether it
    // needed an account.
    std::optional<std::vector<ShareLinkView>> before;
    bool accountRequiredBefore;
    std::function<void(ShareLinksBloc &)> write;
    const char *expectedNames;
    bool expectedAccountRequired;
};

class ShareLinksBlocWrites : public ::testing::TestWithParam<WriteCase> {};

TEST_P(ShareLinksBlocWrites, LandAtOnceOnTheCurrentList) {
    const WriteCase &param = GetParam();
    ShareLinksBloc bloc;
    if (param.before) {
        bloc.listed(*param.before, param.accountRequiredBefore);
    }
    QObject context;
    int heard = 0;
    bloc.listen(&context, [&heard](const ShareLinksState &) { ++heard; });
    const ShareLinksState previous = bloc.state();
    param.write(bloc);
    EXPECT_EQ(heard, 1);
    EXPECT_FALSE(bloc.state().sameAs(previous));
    EXPECT_EQ(namesOf(bloc.state()), QString::fromLatin1(param.expectedNames));
    EXPECT_EQ(bloc.state().myLinksAccountRequired, param.expectedAccountRequired);
}

const std::vector<ShareLinkView> twoLinks{link(QStringLiteral("mix"), QStringLiteral("Mix")),
                                          link(QStringLiteral("party"), QStringLiteral("Party"))};

INSTANTIATE_TEST_SUITE_P(
    Cases, ShareLinksBlocWrites,
    ::testing::Values(
        WriteCase{"ListedReplacesTheList", twoLinks, false,
                  [](ShareLinksBloc &bloc) {
                      bloc.listed({link(QStringLiteral("solo"), QStringLiteral("Solo"))}, false);
                  },
                  "solo=Solo", false},
        WriteCase{"AnAccountRequiredListIsEmpty", twoLinks, false,
                  [](ShareLinksBloc &bloc) { bloc.listed({}, true); }, "", true},
        WriteCase{"ACreatedLinkComesFirstOnce", twoLinks, true,
                  [](ShareLinksBloc &bloc) {
                      bloc.created(link(QStringLiteral("party"), QStringLiteral("Party 2")));
                  },
                  "party=Party 2,mix=Mix", false},
        WriteCase{"ACreatedLinkStartsAListNeverListed", std::nullopt, false,
                  [](ShareLinksBloc &bloc) {
                      bloc.created(link(QStringLiteral("new"), QStringLiteral("New")));
                  },
                  "new=New", false},
        WriteCase{"AFoundAccountKeepsTheList", twoLinks, true,
                  [](ShareLinksBloc &bloc) { bloc.accountFound(); }, "mix=Mix,party=Party", false},
        WriteCase{"AReplacedLinkKeepsItsPlace", twoLinks, false,
                  [](ShareLinksBloc &bloc) {
                      bloc.replaced(QStringLiteral("mix"),
                                    link(QStringLiteral("mix"), QStringLiteral("Renamed")));
                  },
                  "mix=Renamed,party=Party", false},
        WriteCase{"AReplacedLinkMakesNoListOfNone", std::nullopt, false,
                  [](ShareLinksBloc &bloc) {
                      bloc.replaced(QStringLiteral("mix"),
                                    link(QStringLiteral("mix"), QStringLiteral("Renamed")));
                  },
                  "none", false},
        WriteCase{"ARemovedLinkIsGone", twoLinks, false,
                  [](ShareLinksBloc &bloc) { bloc.removed(QStringLiteral("mix")); }, "party=Party",
                  false},
        WriteCase{"TheHistoryLeavesTheLinks", twoLinks, false,
                  [](ShareLinksBloc &bloc) {
                      bloc.historyListed(
                          {ConnectionHistoryView{.shortId = QStringLiteral("guest")}});
                      EXPECT_EQ(bloc.state().connectionHistory->size(), 1U);
                  },
                  "mix=Mix,party=Party", false}),
    [](const ::testing::TestParamInfo<WriteCase> &info) { return info.param.name; });

TEST(ShareLinksBlocTest, NothingIsKnownBeforeTheFirstListAndAClosedBlocTakesNoWrite) {
    ShareLinksBloc bloc;
    EXPECT_FALSE(bloc.state().myLinks.has_value());
    EXPECT_FALSE(bloc.state().connectionHistory.has_value());
    EXPECT_FALSE(bloc.state().myLinksAccountRequired);
    bloc.close();
    bloc.listed(twoLinks, false);
    EXPECT_FALSE(bloc.state().myLinks.has_value());
}

} // namespace
} // namespace lirva::app::share_link
