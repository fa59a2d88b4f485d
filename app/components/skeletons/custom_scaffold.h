#pragma once

#include <QtWidgets/QWidget>

namespace lirva::app::ui::theme {
class CustomTheme;
}
namespace lirva::app::ui {
class AnimationClock;
}

namespace lirva::app::components::skeletons {

class CustomScaffoldBloc;

// Lays the loader over the content while its bloc is loading: the tinted
// backdrop with the heart, which also keeps clicks off the content below;
// nothing otherwise. A loader that goes away while its bloc still runs ends
// the loading, so the next screen does not inherit the overlay.
class CustomScaffoldLoader final : public QWidget {
    Q_OBJECT

public:
    CustomScaffoldLoader(const ui::theme::CustomTheme &theme, CustomScaffoldBloc &bloc,
                         QWidget *parent = nullptr, ui::AnimationClock *clock = nullptr);
    ~CustomScaffoldLoader() override;

    [[nodiscard]] bool isShowingLoader() const;

private:
    void render();

    CustomScaffoldBloc &m_bloc;
    QWidget *m_loader = nullptr;
};

// A page body: the content with the scaffold loader of the named bloc
// (the unnamed one by default) stacked over it.
class CustomScaffold final : public QWidget {
    Q_OBJECT

public:
    CustomScaffold(const ui::theme::CustomTheme &theme, QWidget *content,
                   CustomScaffoldBloc *bloc = nullptr, QWidget *parent = nullptr,
                   ui::AnimationClock *clock = nullptr);

    [[nodiscard]] CustomScaffoldLoader *loader() const { return m_loader; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    CustomScaffoldLoader *m_loader;
};

} // namespace lirva::app::components::skeletons
