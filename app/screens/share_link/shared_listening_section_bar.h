#pragma once

#include "app/screens/share_link/shared_listening_section.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <functional>

namespace lirva::app::components {
class LirvaSegmentedControl;
}

namespace lirva::app::screens::share_link {

// The segmented bar between the five sections of shared listening. It lays
// itself out by the width it is given: below 560 the five segments share
// the width equally and show their icons alone (the label stays their
// tooltip and accessible name); from 560 on they show icon and label at
// their natural widths in a row that scrolls sideways. Choosing a section
// other than the selected one calls the selection action; the bar keeps no
// selection of its own.
class SharedListeningSectionBar final : public QWidget {
    Q_OBJECT

public:
    using Select = std::function<void(SharedListeningSection)>;

    SharedListeningSectionBar(ui::UiContext ui, SharedListeningSection selected, Select onSelect,
                              QWidget *parent = nullptr);

    // Whether `width` makes the bar compact; a width that is not a number
    // counts as wide.
    [[nodiscard]] static bool compactFor(double width);

    [[nodiscard]] bool isCompact() const { return compact_; }
    [[nodiscard]] SharedListeningSection selected() const { return selected_; }
    [[nodiscard]] components::LirvaSegmentedControl *control() const { return control_; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void rebuild(bool compact);
    // Gives the keyboard to the segment of `section`.
    void focusSection(SharedListeningSection section);
    // The widths of the labelled and the icon-only row.
    void measure();

    ui::UiContext ui_;
    SharedListeningSection selected_;
    Select onSelect_;
    bool compact_ = false;
    int naturalWidth_ = 0;
    int minimumWidth_ = 0;
    QWidget *content_ = nullptr;
    components::LirvaSegmentedControl *control_ = nullptr;
};

} // namespace lirva::app::screens::share_link
