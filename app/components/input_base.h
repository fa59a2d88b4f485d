#pragma once

#include "app/components/glyph.h"
#include "app/ui/ui_context.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLineEdit;

namespace lirva::app::components {

class BaseIconButton;

struct InputBaseOptions {
    std::function<void(const QString &)> onChanged{};
    std::function<void(const QString &)> onSubmitted{};
    std::function<void()> onCleared{};
    QString hint{};
    // What a reader calls the field; the hint when empty. A hint that is a
    // sample value ("1900", "∞") is no name.
    QString accessibleName{};
    QString initialText{};
    bool readOnly = false;
    // Pressing it submits the last accepted text.
    std::optional<Glyph> trailingGlyph{};
    QString trailingLabel{};
    std::optional<double> radius{};
    // Exactly this high when given.
    std::optional<int> height{};
    // At most this many characters; a shorter text is reported only when it
    // came from deleting (see InputBase::accept).
    std::optional<int> fixedLength{};
    std::optional<int> lineLimit{};
    // The view key of the inner text field.
    QString fieldName{};
    bool autofocus = false;
    QString clearButtonKey{};
    // Emptying the field by typing calls the clear handler, not the change handler.
    bool clearOnEmpty = false;
};

// The kit's styled single-line text field with a clear button, an optional
// trailing action and an optional fixed length. It does not interpret the
// text; it only decides when the owner hears about it.
class InputBase final : public QWidget {
    Q_OBJECT

public:
    InputBase(ui::UiContext ui, InputBaseOptions options, QWidget *parent = nullptr);

    // The owner's new initial text replaces the field's text when it differs
    // from the previous one and from what was last accepted.
    void setInitialText(const QString &text);
    void setReadOnly(bool readOnly);
    void setError(bool error);

    [[nodiscard]] QLineEdit *field() const { return field_; }
    [[nodiscard]] const QString &inputText() const { return inputText_; }
    [[nodiscard]] BaseIconButton *clearButton() const { return clear_; }
    [[nodiscard]] BaseIconButton *trailingButton() const { return trailing_; }
    // Whether the field shows the focus ring (in the error colour when it
    // has an error).
    [[nodiscard]] bool isFocusRingShown() const { return focused_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void accept(const QString &text, bool submit);
    void clearAction();
    void applyTheme();

    ui::UiContext ui_;
    InputBaseOptions options_;
    QLineEdit *field_ = nullptr;
    BaseIconButton *clear_ = nullptr;
    BaseIconButton *trailing_ = nullptr;
    QString inputText_;
    bool error_ = false;
    bool focused_ = false;
};

} // namespace lirva::app::components
