/*
 * Wraps a line edit in a themed, rounded frame with a clear button and an optional trailing
 * button, and reports edits to the owner through callbacks. User edits and submissions pass
 * through accept(), which decides whether the text counts and which handler hears of it.
 * inputText_ holds the last accepted text and can differ from what the field shows. Code that
 * changes the field on the owner's behalf must update inputText_ first, because the textChanged
 * handler treats any difference as a user edit.
 */
#include "app/components/input_base.h"

#include "app/components/base_icon_button.h"
#include "app/l10n/custom_localization.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"
#include "app/ui/theme/ui_kit_styles.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>

namespace lirva::app::components {

namespace kit = ui::theme::kit;
using ui::theme::faded;

// inputText_ reads the member options_, not the moved-from parameter. This relies on options_
// being declared before inputText_ in the class.
InputBase::InputBase(ui::UiContext ui, InputBaseOptions options, QWidget *parent)
    : QWidget(parent), ui_(ui), options_(std::move(options)), inputText_(options_.initialText) {
    auto *row = new QHBoxLayout(this);
    // With a fixed height and a single line the vertical padding is dropped, leaving the whole
    // height to the field.
    const bool tight = options_.height.has_value() && options_.lineLimit == 1;
    const int vertical = tight ? 0 : kit::input.padding;
    row->setContentsMargins(kit::input.padding, vertical, kit::input.suffixGap, vertical);
    row->setSpacing(0);
    field_ = new QLineEdit(this);
    field_->setObjectName(options_.fieldName);
    field_->setFrame(false);
    field_->setText(options_.initialText);
    // A long initial text shows its start.
    field_->setCursorPosition(0);
    field_->setPlaceholderText(options_.hint);
    field_->setReadOnly(options_.readOnly);
    field_->setAccessibleName(options_.accessibleName.isEmpty() ? options_.hint
                                                                : options_.accessibleName);
    if (options_.fixedLength) {
        field_->setMaxLength(*options_.fixedLength);
    }
    // The frame is painted by this widget, not by the field, so it has to watch the field's focus
    // events to know when to draw the ring.
    field_->installEventFilter(this);
    row->addWidget(field_, 1);
    const auto hint = ui_.theme.theme().hint;
    clear_ = new BaseIconButton(ui_, Glyph::clear, l10n::CustomLocalization().clearText(),
                                {.action = [this] { clearAction(); },
                                 .color = hint,
                                 .key = options_.clearButtonKey,
                                 .showShadow = false,
                                 .showTooltip = false,
                                 .size = kit::input.suffixGlyph},
                                this);
    row->addWidget(clear_);
    clear_->setVisible(!inputText_.isEmpty());
    if (options_.trailingGlyph) {
        // Submits the last accepted text, whereas Return below submits what the field shows. The
        // two differ while a partial fixed-length entry is being typed.
        trailing_ = new BaseIconButton(ui_, *options_.trailingGlyph, options_.trailingLabel,
                                       {.action = [this] { accept(inputText_, true); },
                                        .color = hint,
                                        .showShadow = false,
                                        .showTooltip = false,
                                        .size = kit::input.suffixGlyph},
                                       this);
        row->addWidget(trailing_);
    }
    if (options_.height) {
        setFixedHeight(*options_.height);
    }
    // Every change that is not the owner's own is the user's: typed, pasted,
    // or set by a screen reader, which edits the text without key presses.
    // The owner's changes set inputText_ first, so they are not reported back.
    connect(field_, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text != inputText_) {
            accept(text, false);
        }
    });
    connect(field_, &QLineEdit::returnPressed, this, [this] { accept(field_->text(), true); });
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { applyTheme(); });
    // Must come after the buttons are created, since applyTheme uses clear_ without a check.
    applyTheme();
    if (options_.autofocus) {
        // Waits for the next turn of the event loop, so the focus is set after the caller has
        // finished building. With field_ as the context, the call is dropped if the field is
        // destroyed first.
        QTimer::singleShot(0, field_, [f = field_] { f->setFocus(Qt::OtherFocusReason); });
    }
}

QSize InputBase::sizeHint() const {
    const int h = options_.height.value_or(field_->sizeHint().height() + 2 * kit::input.padding);
    return {240, h};
}

void InputBase::applyTheme() {
    const auto &t = ui_.theme.theme();
    const bool single = options_.lineLimit == 1;
    field_->setFont(t.font(single ? t.text.bodySmall : t.text.bodyMedium));
    QPalette p = field_->palette();
    // The field's own background is transparent, so the rounded fill from paintEvent shows
    // through.
    p.setColor(QPalette::Base, Qt::transparent);
    p.setColor(QPalette::Text, t.colors.onSurface);
    p.setColor(QPalette::PlaceholderText, t.placeholder);
    p.setColor(QPalette::Highlight, faded(ui::theme::UiKitColors::of(t.brightness).brand, 0.32));
    p.setColor(QPalette::HighlightedText, t.colors.onSurface);
    field_->setPalette(p);
    clear_->setGlyphColor(t.hint);
    if (trailing_ != nullptr) {
        trailing_->setGlyphColor(t.hint);
    }
    update();
}

void InputBase::accept(const QString &text, bool submit) {
    // With a length of 4, typing "1" to "123" into an empty field reports nothing and "1234" is
    // accepted. Deleting back to "123" is shorter than the accepted text, so it is accepted and
    // reported as a change. Submitting "123" is ignored.
    if (options_.fixedLength && text.size() < *options_.fixedLength) {
        // A partial entry is not a value yet. A deletion is reported,
        // though: the owner must not keep the complete value the field no
        // longer shows.
        if (text.size() >= inputText_.size() || submit) {
            return;
        }
    }
    inputText_ = text;
    clear_->setVisible(!inputText_.isEmpty());
    // Applies to an empty submission as well. The change and submit handlers are then skipped,
    // even when no clear handler is set.
    if (text.isEmpty() && options_.clearOnEmpty) {
        if (options_.onCleared) {
            options_.onCleared();
        }
        return;
    }
    const auto &handler = submit ? options_.onSubmitted : options_.onChanged;
    if (handler) {
        handler(text);
    }
}

void InputBase::clearAction() {
    // Emptied before the field, so the textChanged handler sees no difference and the owner hears
    // only the one onCleared call below.
    inputText_.clear();
    field_->clear();
    clear_->setVisible(false);
    field_->setFocus(Qt::OtherFocusReason);
    if (options_.onCleared) {
        options_.onCleared();
    }
}

void InputBase::setInitialText(const QString &text) {
    // Compared with the previous initial text, not with the field: an owner that passes the same
    // value again does not wipe what the user has typed since.
    if (text == options_.initialText) {
        return;
    }
    options_.initialText = text;
    // The owner is handing back what was just accepted. Leaving the field alone keeps the user's
    // cursor where it is.
    if (text == inputText_) {
        return;
    }
    // Set before the field changes, so the owner's own text is not reported back through
    // onChanged.
    inputText_ = text;
    field_->setText(text);
    field_->setCursorPosition(static_cast<int>(text.size()));
    clear_->setVisible(!inputText_.isEmpty());
}

void InputBase::setReadOnly(bool readOnly) {
    field_->setReadOnly(readOnly);
}

void InputBase::setError(bool error) {
    error_ = error;
    update();
}

bool InputBase::eventFilter(QObject *watched, QEvent *event) {
    if (watched == field_ &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // Kept from the events: an inactive window reports no focus widget,
        // yet the field that will type is the one the user last entered.
        focused_ = event->type() == QEvent::FocusIn;
        update();
    }
    // The event is only observed, and the field still receives it.
    return QWidget::eventFilter(watched, event);
}

void InputBase::paintEvent(QPaintEvent *) {
    const auto &t = ui_.theme.theme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = focused_ ? kit::input.focusedBorder : kit::input.border;
    // A pen is centred on its path, so the box is inset by half the border width; otherwise the
    // outer half of the line would be cut off at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2);
    // Capped at half the height, so a large radius gives fully round ends.
    const double r = std::min(options_.radius.value_or(kit::input.radius), box.height() / 2);
    QPainterPath path;
    path.addRoundedRect(box, r, r);
    p.fillPath(path, t.colors.surfaceContainer);
    QColor border = t.colors.outlineVariant;
    // An error takes precedence over focus for the colour, while the border width still shows the
    // focus.
    if (error_) {
        border = t.colors.error;
    } else if (focused_) {
        border = t.focusRing;
    }
    p.setPen(QPen(border, w));
    p.drawPath(path);
}

} // namespace lirva::app::components
