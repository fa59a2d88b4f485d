#pragma once

#include <QtWidgets/QWidget>

namespace lirva::app::components::images {

// The artwork of the "all recommendations" tile: an amber square of the
// edge (rounded down to whole pixels) with the cards' rounded corners.
class ImageAllRecommendation final : public QWidget {
    Q_OBJECT

public:
    explicit ImageAllRecommendation(qreal edge, QWidget *parent = nullptr);

    [[nodiscard]] int edge() const { return edge_; }
    [[nodiscard]] QSize sizeHint() const override { return {edge_, edge_}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int edge_;
};

} // namespace lirva::app::components::images
