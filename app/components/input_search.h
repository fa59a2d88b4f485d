#pragma once

#include "app/components/input_base.h"
#include "utils/scheduler.h"

namespace lirva::app::components {

struct InputSearchOptions {
    std::function<void(const QString &)> onChanged{};
    // Without one a submit goes to the change handler.
    std::function<void(const QString &)> onSubmitted{};
    std::function<void()> onCleared{};
    // Called at once on every edit, before any debounce; with "" on clear.
    std::function<void(const QString &)> onEditing{};
    QString hint{};
    QString initialText{};
    bool readOnly = false;
    bool autofocus = false;
    QString clearButtonKey{};
    QString fieldKey{};
    bool showSearchGlyph = false;
    std::optional<double> radius{};
    // Zero: every edit is reported at once.
    int debounceMs = 0;
};

// A search field: an InputBase whose edits reach the owner after a quiet
// period. At most one change waits; a submit or clear cancels it, and a
// waiting change dies with the field.
class InputSearch final : public QWidget {
    Q_OBJECT

public:
    InputSearch(ui::UiContext ui, InputSearchOptions options, QWidget *parent = nullptr);

    void setInitialText(const QString &text);
    void setReadOnly(bool readOnly) { input_->setReadOnly(readOnly); }
    void setOnChanged(std::function<void(const QString &)> handler) {
        options_.onChanged = std::move(handler);
    }

    [[nodiscard]] InputBase *input() const { return input_; }
    [[nodiscard]] const QString &draft() const { return draft_; }
    [[nodiscard]] bool isChangePending() const { return debounce_.isActive(); }

private:
    void changed(const QString &text);
    void submit(const QString &text);
    void clear();

    InputSearchOptions options_;
    InputBase *input_ = nullptr;
    QString draft_;
    utils::Timer debounce_;
};

} // namespace lirva::app::components
