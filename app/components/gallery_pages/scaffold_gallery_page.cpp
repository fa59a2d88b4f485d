#include "app/components/gallery_pages/navigation_gallery_pages.h"
#include "app/components/scaffold/adaptive_scaffold.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::components::gallery_pages {

namespace {

// The frame around a sample page; its width follows the gallery window, so
// resizing the gallery walks through the drawer, the rail and the side bar.
class ScaffoldGalleryFrame final : public QWidget {
public:
    ScaffoldGalleryFrame(ui::UiContext ui, QWidget *parent) : QWidget(parent) {
        setFixedHeight(560);
        auto *content = new QLabel(QStringLiteral("Page content"));
        content->setAlignment(Qt::AlignCenter);
        scaffold::AdaptiveScaffold::Options options;
        scaffold_ =
            new scaffold::AdaptiveScaffold(ui, preferences_, {}, {}, content, options, this);
        scaffold_->setRoute(QStringLiteral("/current"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(scaffold_);
    }

private:
    scaffold::MemoryNavigationPreferences preferences_;
    scaffold::AdaptiveScaffold *scaffold_ = nullptr;
};

} // namespace

void addScaffoldGalleryPage(QWidget *host, ui::UiContext ui) {
    qobject_cast<QVBoxLayout *>(host->layout())->addWidget(new ScaffoldGalleryFrame(ui, host));
}

} // namespace lirva::app::components::gallery_pages
