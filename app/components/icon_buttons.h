#pragma once

#include "app/components/base_icon_button.h"

namespace lirva::app::components {

// The named icon buttons. Every label is also the tooltip.
class CloseIconButton final : public BaseIconButton {
    Q_OBJECT
public:
    CloseIconButton(ui::UiContext ui, Handler action, QString semanticLabel = {}, QString key = {},
                    QWidget *parent = nullptr);
};

// The arrow back to where the user came from: it points to the leading
// edge, so it is mirrored in right-to-left layouts.
class BackIconButton final : public BaseIconButton {
    Q_OBJECT
public:
    BackIconButton(ui::UiContext ui, Handler action = {}, bool onDark = false,
                   bool popAfterAction = true, QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyDirection();
};

class HomeIconButton final : public BaseIconButton {
    Q_OBJECT
public:
    explicit HomeIconButton(ui::UiContext ui, QWidget *parent = nullptr);
};

class RotateIconButton final : public BaseIconButton {
    Q_OBJECT
public:
    RotateIconButton(ui::UiContext ui, Handler action, QWidget *parent = nullptr);
};

class FollowIconButton final : public BaseIconButton {
    Q_OBJECT
public:
    FollowIconButton(ui::UiContext ui, Handler action, QColor color, QWidget *parent = nullptr);
};

class UnFollowIconButton final : public BaseIconButton {
    Q_OBJECT
public:
    UnFollowIconButton(ui::UiContext ui, Handler action, QColor color, QWidget *parent = nullptr);
};

// Searches the web for the artist.
class InfoIconButton final : public BaseIconButton {
    Q_OBJECT
public:
    InfoIconButton(ui::UiContext ui, QString artistName, QUrl searchEngine,
                   std::optional<QColor> color = {}, QWidget *parent = nullptr);

    // "<engine>/search?source=lirvaapp&q=artist: <name>", the query encoded.
    [[nodiscard]] static QUrl artistSearchUrl(const QUrl &searchEngine, const QString &artistName);
};

// Opens the listening filters as an adaptive modal page.
class FilterIconButton final : public BaseIconButton {
    Q_OBJECT
public:
    FilterIconButton(ui::UiContext ui, Glyph glyph, bool onDark, QString key = {},
                     QWidget *parent = nullptr);
};

// There is no system output picker here: an empty box of no size.
class AirplayIconButton final : public QWidget {
    Q_OBJECT
public:
    explicit AirplayIconButton(QWidget *parent = nullptr);
};

} // namespace lirva::app::components
