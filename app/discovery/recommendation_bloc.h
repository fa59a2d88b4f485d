#pragma once

#include "app/apple/recommendation/recommendation.h"
#include "bloc/qv_bloc.h"
#include "bloc/qv_bloc_event.h"
#include "utils/json_sync.h"

#include <QtCore/QString>

#include <functional>
#include <optional>
#include <vector>

namespace lirva::app::discovery {

// The recommendation groups as the list shows them. `onboardingRequired`
// says that the service answered with its onboarding marker instead of
// groups: the list then shows its onboarding notice rather than waiting.
struct RecommendationViewModel {
    std::vector<apple::Recommendation> recommendations;
    bool onboardingRequired = false;

    [[nodiscard]] RecommendationViewModel
    copyWith(std::optional<std::vector<apple::Recommendation>> list,
             std::optional<bool> onboarding = std::nullopt) const;
    bool operator==(const RecommendationViewModel &other) const = default;
    [[nodiscard]] QString toString() const;
};

class RecommendationState final
    : public bloc::QvStateBase<RecommendationState, RecommendationViewModel> {
public:
    using QvStateBase::QvStateBase;
};

// The texts the synthetic entries carry (read when a load runs, so that a
// language change reaches the next load).
struct RecommendationTexts {
    QString playAll;
    QString forYou;
};

// The synthetic playlist that gathers every recommended album and playlist
// ("id.all", a personal mix on an amber ground), and where it goes: first in
// the first group when that group starts with a personal mix, else alone in
// a group "all_new" put in front. Groups without any album or playlist come
// back unchanged.
[[nodiscard]] std::vector<apple::Recommendation>
withPlayAll(std::vector<apple::Recommendation> groups, const RecommendationTexts &texts);

struct RecommendationProviderDeps {
    // The answer of "me/recommendations"; none when the request failed (the
    // request road has logged and reported it).
    std::function<QCoro::Task<std::optional<utils::Json>>()> fetch;
    // The browsing storefront the answer is read in.
    std::function<QString()> storeFront;
    // The synthetic texts; none while the message catalogue is not loaded.
    std::function<std::optional<RecommendationTexts>()> texts;
    // Reports an answer that has neither groups nor the onboarding marker.
    std::function<void(const utils::Json &answer)> reportNotFound;
};

// The user's recommendation groups with the synthetic "play all" entries.
class RecommendationProvider {
public:
    explicit RecommendationProvider(RecommendationProviderDeps deps) : deps_(std::move(deps)) {}

    // Throws OnboardingRequiredException for the onboarding marker,
    // LocalizationNotInitialized without texts, and an UnknownException
    // "Recommendations not found" for any other answer without groups.
    QCoro::Task<std::vector<apple::Recommendation>> getRecommendationAsync();

private:
    RecommendationProviderDeps deps_;
};

class RecommendationBloc;

class RecommendationEvent : public bloc::QvBlocEvent<RecommendationBloc, RecommendationState> {};

class LoadRecommendationEvent final : public RecommendationEvent {
public:
    QCoro::Task<void> applyAsync(RecommendationBloc &bloc,
                                 bloc::Emitter<RecommendationState> emitter) override;
};

// One bloc for the signed-in user, shared by the home page and the route;
// one event at a time.
class RecommendationBloc final : public bloc::QvBloc<RecommendationEvent, RecommendationState> {
public:
    explicit RecommendationBloc(std::shared_ptr<RecommendationProvider> provider);

    [[nodiscard]] RecommendationProvider &provider() const { return *provider_; }

private:
    std::shared_ptr<RecommendationProvider> provider_;
};

} // namespace lirva::app::discovery
