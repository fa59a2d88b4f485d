#include "app/components/scaffold/back_keys.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QWidget>

namespace lirva::app::components::scaffold {

namespace {

// Text fields (line edits, text edits, editable spin and combo boxes) take
// typed text through the input method.
bool backKeysTextField(const QWidget *focus) {
    return focus != nullptr && focus->testAttribute(Qt::WA_InputMethodEnabled);
}

} // namespace

bool isBackKey(const QKeyEvent &event, const QWidget *focus) {
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    switch (event.key()) {
    case Qt::Key_Backspace:
        // Checked first: on some desktops it is also the platform's Back.
        return modifiers == Qt::NoModifier && !backKeysTextField(focus);
    case Qt::Key_Back:
        return true;
    case Qt::Key_Escape:
        return modifiers == Qt::NoModifier;
    case Qt::Key_Left:
        if (modifiers == Qt::AltModifier) {
            return true;
        }
        break;
    default:
        break;
    }
    return event.matches(QKeySequence::Back);
}

} // namespace lirva::app::components::scaffold
