#pragma once

#include "app/components/glyph.h"
#include "app/ui/kit_accessible.h"
#include "app/ui/motion.h"
#include "app/ui/ui_context.h"

#include <QtCore/QVariant>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>
#include <vector>

class QHBoxLayout;
class QStackedWidget;

namespace lirva::app::components {

// One segment: compared with the selected value by equality.
struct LirvaSegment {
    QVariant value{};
    QString label{};
    Glyph icon = Glyph::musicNote;
    // The segment's view key (objectName of its animated box).
    QString key{};
    bool enabled = true;
    bool showLabel = true;
    // A tab may have no icon: then the label stands alone, without the gap.
    bool showIcon = true;
};

// One painted segment: a box that animates into the selection look.
class LirvaSegmentButton final
    : public QWidget
    , public ui::KitAccessible {
    Q_OBJECT

public:
    LirvaSegmentButton(ui::UiContext ui, LirvaSegment segment, QColor accent,
                       std::optional<QString> trailing, QWidget *parent = nullptr);

    void setSelected(bool selected, bool animate = true);
    // Whether a label that does not fit is cut with an ellipsis. A control
    // that is as wide as its segments never cuts one: it asks for the room.
    void setElidesLabel(bool elides);
    // The label as painted at the current width.
    [[nodiscard]] QString shownLabel() const;
    void setOnTap(std::function<void()> handler) { onTap_ = std::move(handler); }
    [[nodiscard]] bool isSelected() const { return selected_; }
    [[nodiscard]] const LirvaSegment &segment() const { return segment_; }
    [[nodiscard]] qreal selectionProgress() const { return selection_.value(); }
    [[nodiscard]] bool isTappable() const { return segment_.enabled && !selected_ && onTap_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // A tab bar's segment is read as a tab of its list, the shown one
    // selected, and offers the press also while shown (it stays shown).
    void setAccessibleTab(bool tab) { tab_ = tab; }
    QAccessible::Role accessibleRole() const override {
        return tab_ ? QAccessible::PageTab : QAccessible::Button;
    }
    void accessibleState(QAccessible::State &state) const override;
    bool accessiblePressable() const override {
        return tab_ ? segment_.enabled && static_cast<bool>(onTap_) : isTappable();
    }
    void accessiblePress() override { tap(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void tap();
    bool moveAmongTabs(int key);
    // The glyph, label and trailing text side by side, without the insets.
    [[nodiscard]] int contentWidth(const QFont &font, const QString &label) const;

    ui::UiContext ui_;
    LirvaSegment segment_;
    QColor accent_;
    std::optional<QString> trailing_;
    std::function<void()> onTap_;
    bool selected_ = false;
    bool hovered_ = false;
    bool focused_ = false;
    bool pressed_ = false;
    bool elides_ = true;
    bool tab_ = false;
    ui::Motion selection_;
};

// Paints the shared track of the segmented control and tab bar.
class LirvaSegmentedTrack
    : public QWidget
    , public ui::KitAccessible {
    Q_OBJECT
public:
    explicit LirvaSegmentedTrack(ui::UiContext ui, QWidget *parent = nullptr);
    // A tab bar is the list of its tabs; a segmented control stays a plain
    // container of its buttons.
    QAccessible::Role accessibleRole() const override {
        return tabs_ ? QAccessible::PageTabList : QAccessible::Client;
    }

protected:
    void paintEvent(QPaintEvent *event) override;
    [[nodiscard]] const ui::UiContext &ui() const { return ui_; }
    QHBoxLayout *row_ = nullptr;
    bool tabs_ = false;

private:
    ui::UiContext ui_;
};

// Switches between a handful of values. It keeps no selection of its own:
// the owner passes the selected value and sets it again after a change.
class LirvaSegmentedControl final : public LirvaSegmentedTrack {
    Q_OBJECT

public:
    LirvaSegmentedControl(ui::UiContext ui, std::vector<LirvaSegment> segments, QVariant selected,
                          std::function<void(const QVariant &)> onChanged,
                          std::optional<QColor> accent = {}, bool fillWidth = false,
                          QWidget *parent = nullptr);

    void setSelected(const QVariant &selected);
    [[nodiscard]] const std::vector<LirvaSegmentButton *> &buttons() const { return buttons_; }
    // A control that switches between pages (a section bar) is read as a
    // list of page tabs, the shown one selected, as a tab bar is.
    void setAccessibleTabs(bool tabs);

private:
    std::vector<LirvaSegmentButton *> buttons_;
    std::function<void(const QVariant &)> onChanged_;
};

// The selected tab of a tab bar and its pages.
class TabController final : public QObject {
    Q_OBJECT
public:
    explicit TabController(int length, QObject *parent = nullptr)
        : QObject(parent), length_(length) {}
    [[nodiscard]] int index() const { return index_; }
    [[nodiscard]] int length() const { return length_; }
    void setIndex(int index);
signals:
    void indexChanged(int index);

private:
    int length_;
    int index_ = 0;
};

struct LirvaSegmentTab {
    QString text{};
    std::optional<Glyph> icon{};
    // A count or similar after the text.
    std::optional<QString> trailing{};
};

// The segmented look bound to a tab controller.
class LirvaSegmentedTabBar final : public LirvaSegmentedTrack {
    Q_OBJECT
public:
    LirvaSegmentedTabBar(ui::UiContext ui, std::vector<LirvaSegmentTab> tabs,
                         TabController &controller, std::optional<QColor> accent = {},
                         QWidget *parent = nullptr);
    [[nodiscard]] const std::vector<LirvaSegmentButton *> &buttons() const { return buttons_; }

private:
    std::vector<LirvaSegmentButton *> buttons_;
};

// The tab bar above the pages; owns its controller.
class TabsWrapper final : public QWidget {
    Q_OBJECT
public:
    TabsWrapper(ui::UiContext ui, std::vector<LirvaSegmentTab> tabs, std::vector<QWidget *> pages,
                QWidget *parent = nullptr);
    [[nodiscard]] TabController &controller() { return *controller_; }
    [[nodiscard]] LirvaSegmentedTabBar *tabBar() const { return bar_; }
    [[nodiscard]] QStackedWidget *pages() const { return pages_; }

private:
    TabController *controller_;
    LirvaSegmentedTabBar *bar_;
    QStackedWidget *pages_;
};

} // namespace lirva::app::components
