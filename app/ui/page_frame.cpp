/*
 * Stores a page's frame in a named child object of the page and finds it again by that name, so a
 * page needs no field or base class for it.
 */
#include "app/ui/page_frame.h"

#include <QtWidgets/QWidget>

namespace lirva::app::ui {

namespace {

constexpr auto kPageFrameHolderName = "lirva_page_frame";

// Carries a page's frame as a child of the page, so it lives and dies with
// the page.
class PageFrameHolder final : public QObject {
public:
    PageFrameHolder(PageFrame frame, QObject *parent) : QObject(parent), frame_(std::move(frame)) {
        setObjectName(QString::fromLatin1(kPageFrameHolderName));
    }
    [[nodiscard]] const PageFrame &frame() const { return frame_; }

private:
    PageFrame frame_;
};

PageFrameHolder *pageFrameHolderOf(const QWidget &page) {
    // Direct children only, so a page nested inside this one does not lend it its frame.
    return dynamic_cast<PageFrameHolder *>(page.findChild<QObject *>(
        QString::fromLatin1(kPageFrameHolderName), Qt::FindDirectChildrenOnly));
}

} // namespace

void PageFrame::attach(QWidget &page, PageFrame frame) {
    // The old holder goes first, so a lookup finds one holder at most; pointers that of() returned
    // before are invalid from here on.
    delete pageFrameHolderOf(page);
    new PageFrameHolder(std::move(frame), &page);
}

const PageFrame *PageFrame::of(const QWidget *page) {
    if (page == nullptr) {
        return nullptr;
    }
    const PageFrameHolder *holder = pageFrameHolderOf(*page);
    return holder != nullptr ? &holder->frame() : nullptr;
}

} // namespace lirva::app::ui
