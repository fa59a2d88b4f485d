#pragma once

#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <exception>
#include <functional>

class QLabel;

namespace lirva::app::components::skeletons {

class ProgressBloc;

// The latest progress text of a long lookup, in body medium with 8 pixels
// around it; nothing while there is no text. Progress arrives with the state
// still loading, and the text shows then too: a progress line that stayed
// blank until the work ended would tell the user nothing. A failed state
// shows the app's error panel for its error.
class ProgressScreen final : public QWidget {
    Q_OBJECT

public:
    // Makes the app's shared error panel for an error.
    using ErrorPanel = std::function<QWidget *(std::exception_ptr, QWidget *parent)>;

    ProgressScreen(ui::UiContext ui, ProgressBloc &bloc, ErrorPanel errorPanel = {},
                   QWidget *parent = nullptr);

    // The text shown now (empty when none).
    [[nodiscard]] QString shownText() const;
    [[nodiscard]] QWidget *errorView() const { return m_error; }

private:
    void render();

    ui::UiContext m_ui;
    ProgressBloc &m_bloc;
    ErrorPanel m_errorPanel;
    QLabel *m_text = nullptr;
    QWidget *m_error = nullptr;
};

} // namespace lirva::app::components::skeletons
