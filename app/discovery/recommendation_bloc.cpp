/*
 * Loads recommendation groups, adds a synthetic playlist gathering their contents, and publishes
 * the result as bloc states. A load event emits a first state, then awaits the provider, which
 * fetches JSON, parses it and hands the groups to withPlayAll. The need for onboarding travels
 * back as an exception that the event turns into a flag on the view model; other exceptions leave
 * the event uncaught. The current model is read only after the wait, so the result merges into
 * what is shown by then.
 */
#include "app/discovery/recommendation_bloc.h"

#include "app/apple/playlist/playlist.h"
#include "utils/base_exception.h"

#include <QtGui/QColor>

namespace lirva::app::discovery {
namespace {

using apple::Recommendation;
using apple::RecommendedResource;

// The ground of the synthetic playlist's artwork.
const QColor kPlayAllAmber(0xFF, 0xC1, 0x07);

// Albums and playlists of the groups in order, each group's own contents
// before those of its nested groups (depth first); stations are left out.
void recommendationCollect(const std::vector<Recommendation> &groups,
                           std::vector<std::shared_ptr<const apple::Resource>> &out) {
    for (const Recommendation &group : groups) {
        if (!group.relationships) {
            continue;
        }
        if (group.relationships->contents) {
            for (const RecommendedResource &item : group.relationships->contents->data) {
                if (const auto *album = std::get_if<apple::Album>(&item)) {
                    // Copied into an object of its own, so the collected list stays valid when
                    // withPlayAll later changes or moves the groups.
                    out.push_back(std::make_shared<apple::Album>(*album));
                } else if (const auto *playlist = std::get_if<apple::Playlist>(&item)) {
                    out.push_back(std::make_shared<apple::Playlist>(*playlist));
                }
            }
        }
        if (group.relationships->recommendations && group.relationships->recommendations->data) {
            recommendationCollect(*group.relationships->recommendations->data, out);
        }
    }
}

apple::Playlist recommendationPlayAll(std::vector<std::shared_ptr<const apple::Resource>> resources,
                                      const RecommendationTexts &texts) {
    apple::Playlist all;
    all.id = QStringLiteral("id.all");
    all.type = QStringLiteral("playlists");
    apple::PlaylistAttributes attributes;
    attributes.name = texts.playAll;
    // The same type that recommendationStartsWithMix tests for, so a group led by this playlist
    // counts as starting with a mix.
    attributes.playlistType = QStringLiteral("personal-mix");
    apple::Artwork artwork;
    artwork.bgColor = kPlayAllAmber;
    attributes.artwork = artwork;
    all.attributes = std::move(attributes);
    all.resources = std::move(resources);
    return all;
}

// A true result also proves that relationships and contents are present, which withPlayAll relies
// on when it dereferences them unchecked. Only the first item counts: an album followed by a mix
// gives false.
bool recommendationStartsWithMix(const Recommendation &group) {
    if (!group.relationships || !group.relationships->contents ||
        group.relationships->contents->data.empty()) {
        return false;
    }
    const auto *playlist = std::get_if<apple::Playlist>(&group.relationships->contents->data[0]);
    return playlist != nullptr && playlist->attributes &&
           playlist->attributes->playlistType == QStringLiteral("personal-mix");
}

} // namespace

// An absent argument keeps the current value, while a present but empty list replaces the groups
// with none.
RecommendationViewModel
RecommendationViewModel::copyWith(std::optional<std::vector<apple::Recommendation>> list,
                                  std::optional<bool> onboarding) const {
    RecommendationViewModel copy = *this;
    if (list) {
        copy.recommendations = std::move(*list);
    }
    if (onboarding) {
        copy.onboardingRequired = *onboarding;
    }
    return copy;
}

QString RecommendationViewModel::toString() const {
    return QStringLiteral("RecommendationViewModel {recommendations: ") +
           QString::number(recommendations.size()) + QStringLiteral(", onboardingRequired: ") +
           (onboardingRequired ? QStringLiteral("true") : QStringLiteral("false")) +
           QLatin1Char('}');
}

// With groups [mix M, album A] and [album B], the new playlist holds M, A, B and the first group
// becomes [all, M, A]. Were A first instead, both groups would stay as they are behind a third
// one. Run this once per answer: a second pass would collect the synthetic playlist as well.
std::vector<Recommendation> withPlayAll(std::vector<Recommendation> groups,
                                        const RecommendationTexts &texts) {
    std::vector<std::shared_ptr<const apple::Resource>> resources;
    recommendationCollect(groups, resources);
    if (groups.empty() || resources.empty()) {
        return groups;
    }
    apple::Playlist all = recommendationPlayAll(std::move(resources), texts);
    Recommendation &first = groups.front();
    if (recommendationStartsWithMix(first)) {
        // Copies of a group share their relationships through the pointer, so the insertion is
        // made on a fresh copy that then replaces the pointer in this group alone.
        auto relationships =
            std::make_shared<apple::RecommendationRelationships>(*first.relationships);
        auto &data = relationships->contents->data;
        data.insert(data.begin(), RecommendedResource(std::move(all)));
        first.relationships = std::move(relationships);
        return groups;
    }
    Recommendation group;
    group.id = QStringLiteral("all_new");
    apple::RecommendationAttributes attributes;
    attributes.title = apple::RecommendationTitle{texts.forYou};
    group.attributes = std::move(attributes);
    auto relationships = std::make_shared<apple::RecommendationRelationships>();
    relationships->contents.emplace();
    relationships->contents->data.emplace_back(std::move(all));
    group.relationships = std::move(relationships);
    // Inserting at the front shifts the elements or reallocates, so `first` must not be used from
    // here on.
    groups.insert(groups.begin(), std::move(group));
    return groups;
}

QCoro::Task<std::vector<Recommendation>> RecommendationProvider::getRecommendationAsync() {
    std::optional<utils::Json> answer;
    if (deps_.fetch) {
        auto fetch = deps_.fetch();
        answer = co_await std::move(fetch);
    }
    std::optional<apple::RecommendationResponse> response;
    // JSON that is not an object counts as no response and ends in the not-found path below.
    if (answer && answer->is_object()) {
        apple::ReadContext context;
        context.currentStoreFront = deps_.storeFront ? deps_.storeFront() : QString();
        response = apple::RecommendationResponse::fromMap(*answer, context);
    }
    const std::optional<RecommendationTexts> texts =
        deps_.texts ? deps_.texts() : std::optional<RecommendationTexts>{};
    // Tested before the response is examined, so missing texts win even over usable groups or the
    // onboarding marker.
    if (!texts) {
        throw utils::LocalizationNotInitialized();
    }
    if (response && response->data && !response->data->empty()) {
        co_return withPlayAll(*response->data, *texts);
    }
    if (response && response->meta &&
        response->meta->account == QStringLiteral("OnboardingRequired")) {
        throw utils::OnboardingRequiredException();
    }
    if (deps_.reportNotFound) {
        // Without an answer the reporter receives a JSON null.
        deps_.reportNotFound(answer.value_or(utils::Json()));
    }
    throw utils::UnknownException(QStringLiteral("Recommendations not found"), QString());
}

RecommendationBloc::RecommendationBloc(std::shared_ptr<RecommendationProvider> provider)
    : QvBloc(RecommendationState(0, true, std::nullopt, {}), QStringLiteral("flowRecommendation"))
    , provider_(std::move(provider)) {}

QCoro::Task<void> LoadRecommendationEvent::applyAsync(RecommendationBloc &bloc,
                                                      bloc::Emitter<RecommendationState> emitter) {
    // The flag is true here and false in both closing emissions. An exception that is not caught
    // below skips those, so this event then emits nothing further.
    emitter(bloc.state().copyWithoutError(std::nullopt, true));
    bool onboarding = false;
    std::vector<Recommendation> groups;
    try {
        auto load = bloc.provider().getRecommendationAsync();
        groups = co_await std::move(load);
    } catch (const utils::OnboardingRequiredException &) {
        onboarding = true;
    }
    // The emitter may have finished during the wait, so this check comes before anything is
    // emitted again.
    if (emitter.isDone()) {
        co_return;
    }
    const std::optional<RecommendationViewModel> &shown = bloc.state().data();
    if (onboarding) {
        // The groups shown so far stay; without any the list gets an empty
        // model marked for onboarding, so it can say so instead of showing
        // placeholders that never fill.
        RecommendationViewModel marked =
            shown ? shown->copyWith(std::nullopt, true) : RecommendationViewModel{{}, true};
        emitter(bloc.state().copyWithoutError(std::move(marked), false));
        co_return;
    }
    // Passing false explicitly clears an onboarding mark left by an earlier load; leaving the
    // argument out would keep it.
    RecommendationViewModel next = shown ? shown->copyWith(std::move(groups), false)
                                         : RecommendationViewModel{std::move(groups), false};
    emitter(bloc.state().copyWithoutError(std::move(next), false));
}

} // namespace lirva::app::discovery
