/*
 * Installs a genre check and a release-year check into the listening filters, with the real
 * filters looked up in the container when a song is asked about. A lookup that finds nothing lets
 * the song pass and is repeated for the next song, so the checks can be installed before the
 * filters exist.
 */
#include "app/playback/listening_filter_checks.h"

#include "app/base/di/service_container.h"
#include "app/playback/current_play_app_playback.h"

#include <memory>

namespace lirva::app::playback {

namespace {

// The filter of type T once the container has it ready; kept after the first
// find, as every playback candidate asks.
template <typename T>
class FilterCheckSource {
public:
    explicit FilterCheckSource(base::di::ServiceContainer &container) : container_(&container) {}

    [[nodiscard]] const T *get() {
        if (!found_) {
            const base::di::ServiceKey key = base::di::ServiceKey::of<T>();
            if (container_->isRegistered(key) && container_->isReady(key)) {
                found_ = container_->get<T>();
            }
        }
        return found_.get();
    }

private:
    base::di::ServiceContainer *container_;
    // Shared ownership keeps the pointer from get() valid while this source lives. Once set it is
    // not looked up again, so a filter registered later in its place goes unnoticed.
    std::shared_ptr<T> found_;
};

} // namespace

void currentPlayAddFilterChecks(base::di::ServiceContainer &container,
                                CurrentPlayListeningFilters &filters) {
    auto genres = std::make_shared<FilterCheckSource<SongGenreFilter>>(container);
    filters.genresAllow = [genres](const apple::Song &song) {
        const SongGenreFilter *filter = genres->get();
        return filter == nullptr || filter->isGood(song);
    };
    auto years = std::make_shared<FilterCheckSource<SongYearFilter>>(container);
    filters.yearAllows = [years](const apple::Song &song) {
        const SongYearFilter *filter = years->get();
        return filter == nullptr || filter->isValidTime(song);
    };
}

} // namespace lirva::app::playback
