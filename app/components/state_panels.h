#pragma once

#include "app/components/glyph.h"
#include "app/ui/ui_context.h"

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;

namespace lirva::app::components {

// A glyph on a rounded gradient tile; with emphasis the brand gradient.
class ModernIconBadge final : public QWidget {
    Q_OBJECT
public:
    ModernIconBadge(ui::UiContext ui, Glyph glyph, int size, std::optional<QColor> color = {},
                    std::optional<int> glyphSize = {}, bool emphasis = false,
                    QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ui::UiContext ui_;
    Glyph glyph_;
    int size_;
    std::optional<QColor> color_;
    std::optional<int> glyphSize_;
    bool emphasis_;
};

// The card of sign-in prompts, empty lists and connection states.
class ModernStatePanel final : public QWidget {
    Q_OBJECT
public:
    ModernStatePanel(ui::UiContext ui, Glyph glyph, const QString &title,
                     const QString &message = {}, QWidget *extra = nullptr,
                     std::vector<QWidget *> actions = {}, bool compact = false,
                     QWidget *parent = nullptr);
    [[nodiscard]] QLabel *messageLabel() const { return message_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyTheme();

    ui::UiContext ui_;
    bool compact_;
    QLabel *title_ = nullptr;
    QLabel *message_ = nullptr;
};

// The error state of a view: the error glyph and the message, and, when
// the view can try again, a "Please try again" button that does (key
// "error_retry_button"). Without a retry action there is no button.
[[nodiscard]] ModernStatePanel *errorStatePanel(ui::UiContext ui, const QString &message,
                                                std::function<void()> onRetry,
                                                QWidget *parent = nullptr);

// Centres its child in the viewport, at most 780 wide, scrolling when taller.
class ModernStateView final : public QWidget {
    Q_OBJECT
public:
    ModernStateView(const ui::theme::CustomTheme &theme, QWidget *child, QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *child_;
};

// A tinted one-line notice in the primary or the error tone.
class ModernInlineNotice final : public QWidget {
    Q_OBJECT
public:
    ModernInlineNotice(ui::UiContext ui, const QString &text, Glyph glyph, bool error = false,
                       QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyTheme();

    ui::UiContext ui_;
    bool error_;
    QLabel *text_ = nullptr;
    class LirvaIcon *glyph_ = nullptr;
};

} // namespace lirva::app::components
