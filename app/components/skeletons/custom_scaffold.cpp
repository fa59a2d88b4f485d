/*
 * Stacks a loading overlay over a page's content. The content sits in the scaffold's layout, while
 * the loader is a sibling outside it whose geometry the scaffold sets by hand. The loader's
 * visibility follows its bloc's state, and its destructor sends that bloc a finish event.
 */
#include "app/components/skeletons/custom_scaffold.h"

#include "app/components/skeletons/custom_scaffold_bloc.h"
#include "app/components/skeletons/loading_heart.h"
#include "app/ui/theme/ui_kit_roles_b.h"

#include <QtWidgets/QVBoxLayout>

namespace lirva::app::components::skeletons {

using ui::theme::UiKitRolesB;

CustomScaffoldLoader::CustomScaffoldLoader(const ui::theme::CustomTheme &theme,
                                           CustomScaffoldBloc &bloc, QWidget *parent,
                                           ui::AnimationClock *clock)
    : QWidget(parent), m_bloc(bloc) {
    setObjectName(QStringLiteral("custom_scaffold_loader"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, UiKitRolesB::kGap);
    column->setSpacing(0);
    m_loader = new CustomLoader(theme, std::nullopt, this, clock);
    column->addWidget(m_loader);
    // The direct call sets the starting visibility from the current state, without waiting for a
    // change.
    m_bloc.listen(this, [this](const CustomScaffoldState &) { render(); });
    render();
}

CustomScaffoldLoader::~CustomScaffoldLoader() {
    // The bloc is held by plain reference, so it must outlive this destructor. The event goes out
    // whether or not loading is on, and also ends it for other loaders on the same bloc.
    if (!m_bloc.isClosed()) {
        m_bloc.emplace<FinishCustomScaffoldEvent>(QString());
    }
}

bool CustomScaffoldLoader::isShowingLoader() const {
    // isHidden() reads this widget's own flag, so the answer holds even before the window is
    // shown; isVisible() would be false then.
    return !isHidden();
}

void CustomScaffoldLoader::render() {
    setHidden(!m_bloc.state().isLoading());
    if (!isHidden()) {
        // Siblings added after the loader would otherwise cover it.
        raise();
    }
}

CustomScaffold::CustomScaffold(const ui::theme::CustomTheme &theme, QWidget *content,
                               CustomScaffoldBloc *bloc, QWidget *parent, ui::AnimationClock *clock)
    : QWidget(parent) {
    setObjectName(QStringLiteral("custom_scaffold"));
    auto *body = new QVBoxLayout(this);
    body->setContentsMargins(0, 0, 0, 0);
    body->addWidget(content);
    // The loader floats over the content, outside the layout.
    m_loader = new CustomScaffoldLoader(theme, bloc != nullptr ? *bloc : CustomScaffoldDi::bloc(),
                                        this, clock);
    m_loader->setGeometry(rect());
}

void CustomScaffold::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // No layout manages the loader, so without this it would keep its old size.
    m_loader->setGeometry(rect());
}

} // namespace lirva::app::components::skeletons
