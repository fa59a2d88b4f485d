#pragma once

#include "app/ui/ui_context.h"

#include <QtCore/QString>

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace lirva::app::components {

// The thin bar of a list on its way.
struct ListLoadSlotStyle {
    int barHeight = 2;
};
inline constexpr ListLoadSlotStyle kListLoadSlot{};

// The body of a view over a list that loads elsewhere (a bloc's state): one
// content at a time, filling its owner. Until the first list arrives it shows
// a thin loading bar, or the load's error with "Please try again" when the
// view can retry; once the list is there, the view's own content.
//
// The contract, for every render of the view's inputs:
// - `accept` decides whether the shown content must be rebuilt. Inputs equal
//   to the last ones keep it (a bloc emits for every playback change; kept
//   content keeps keyboard focus where the user left it), unless a retry
//   waits: its answer always rebuilds, whichever it is.
// - A list that arrived clears the remembered error; a failed load without
//   a list remembers its error until a list comes.
// - `retry` drops the error, shows the loading bar and asks the view's
//   `onRetry` to load again.
// A replaced content is hidden at once and deleted once the events that may
// still reach it are through.
class ListLoadSlot {
public:
    struct Options {
        // The object names of the loading bar and of the error panel.
        QString loadingKey;
        QString errorKey;
        // Without it the error has no retry button.
        std::function<void()> onRetry{};
    };

    ListLoadSlot(ui::UiContext ui, QWidget *owner, Options options);

    // Whether the view must rebuild its content for inputs that are
    // `unchanged` (or not) since the last accepted ones, with the list
    // `loaded` (or not, failed with `loadError`).
    [[nodiscard]] bool accept(bool unchanged, bool loaded, const std::optional<QString> &loadError);
    // What stands for a list that is not there: the error, or the loading
    // bar while it loads (or a retry waits). Owned by `parent`.
    [[nodiscard]] QWidget *placeholder(QWidget *parent);
    // Shows `next` in place of the shown content.
    void show(QWidget *next);
    void retry();

    [[nodiscard]] QWidget *current() const { return content_; }
    [[nodiscard]] bool canRetry() const { return static_cast<bool>(options_.onRetry); }
    // The widgets of type `T` inside the shown content (the list's cards).
    template <typename T>
    [[nodiscard]] std::vector<T *> shown() const {
        std::vector<T *> found;
        if (content_ != nullptr) {
            for (T *child : content_->findChildren<T *>()) {
                found.push_back(child);
            }
        }
        return found;
    }

private:
    ui::UiContext ui_;
    QWidget *owner_;
    Options options_;
    QVBoxLayout *column_;
    QWidget *content_ = nullptr;
    std::optional<QString> failure_;
    bool retrying_ = false;
};

// The slot of a view whose whole state is one `Inputs` value (equality
// comparable): it keeps the last inputs it accepted, and `render` rebuilds
// the content through the view's maker only when `accept` says so.
template <typename Inputs>
class ListLoadSlotOf final : public ListLoadSlot {
public:
    using ListLoadSlot::ListLoadSlot;

    // `make(inputs)` answers the new content; for a list that is not there
    // it answers `placeholder(…)`.
    template <typename Make>
    void render(const Inputs &inputs, bool loaded, const std::optional<QString> &loadError,
                Make &&make) {
        if (!accept(last_ == inputs, loaded, loadError)) {
            return;
        }
        last_ = inputs;
        show(make(inputs));
    }

    [[nodiscard]] const std::optional<Inputs> &last() const { return last_; }

private:
    std::optional<Inputs> last_;
};

} // namespace lirva::app::components
