#pragma once

#include <QtWidgets/QLayout>

#include <vector>

namespace lirva::app::components {

// Items in rows that wrap at the available width, `gap` apart both ways,
// from the leading edge (the right one in a right-to-left layout).
class PillFlowLayout final : public QLayout {
public:
    explicit PillFlowLayout(int gap, QWidget *parent = nullptr);
    ~PillFlowLayout() override;
    PillFlowLayout(const PillFlowLayout &) = delete;
    PillFlowLayout &operator=(const PillFlowLayout &) = delete;

    void addItem(QLayoutItem *item) override;
    [[nodiscard]] int count() const override { return static_cast<int>(items_.size()); }
    [[nodiscard]] QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    [[nodiscard]] Qt::Orientations expandingDirections() const override { return {}; }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    int place(const QRect &rect, bool apply) const;

    int gap_;
    std::vector<QLayoutItem *> items_;
};

} // namespace lirva::app::components
