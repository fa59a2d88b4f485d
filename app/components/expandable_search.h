#pragma once

#include "app/components/input_search.h"
#include "app/ui/motion.h"

namespace lirva::app::components {

class AppleInteractiveSurface;

struct ExpandableSearchOptions {
    std::function<void(const QString &)> onChanged{};
    std::function<void(const QString &)> onSubmitted{};
    std::function<void()> onCleared{};
    std::function<void(const QString &)> onEditing{};
    QString initialText{};
    QString hint{};
    bool startExpanded = false;
    bool focusOnStart = false;
    // The smaller, borderless launch button of wide page headers.
    bool compact = false;
    QString motionKey = QStringLiteral("expandable_search_control_motion");
    QString inputKey = QStringLiteral("expandable_search_input");
    QString launchKey = QStringLiteral("expandable_search_launch_button");
};

// A round search button that grows into a search field and stays one.
class ExpandableSearch final : public QWidget {
    Q_OBJECT

public:
    ExpandableSearch(ui::UiContext ui, ExpandableSearchOptions options, QWidget *parent = nullptr);

    // Expands when collapsed, then puts the focus in the field.
    void expandAndFocus();
    // An owner update: a collapsed search expands for a start-expanded flag
    // or a non-empty text.
    void ownerUpdate(bool startExpanded, const QString &initialText);

    [[nodiscard]] bool isExpanded() const { return expanded_; }
    [[nodiscard]] int boxWidth() const;
    [[nodiscard]] QWidget *box() const { return box_; }
    [[nodiscard]] InputSearch *input() const { return input_; }
    [[nodiscard]] AppleInteractiveSurface *launchButton() const { return launch_; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void expand();
    void relayout();
    [[nodiscard]] int edge() const;
    [[nodiscard]] int expandedWidth() const;

    ui::UiContext ui_;
    ExpandableSearchOptions options_;
    bool expanded_ = false;
    QWidget *box_ = nullptr;
    AppleInteractiveSurface *launch_ = nullptr;
    InputSearch *input_ = nullptr;
    ui::Motion width_;
};

} // namespace lirva::app::components
