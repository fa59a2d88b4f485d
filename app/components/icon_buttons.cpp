#include "app/components/icon_buttons.h"

#include <QtCore/QEvent>

#include "app/l10n/custom_localization.h"

namespace lirva::app::components {

CloseIconButton::CloseIconButton(ui::UiContext ui, Handler action, QString semanticLabel,
                                 QString key, QWidget *parent)
    : BaseIconButton(ui, Glyph::clear,
                     semanticLabel.isEmpty() ? QStringLiteral("Close") : semanticLabel,
                     {.action = std::move(action), .key = std::move(key)}, parent) {}

BackIconButton::BackIconButton(ui::UiContext ui, Handler action, bool onDark, bool popAfterAction,
                               QWidget *parent)
    : BaseIconButton(ui, Glyph::back, l10n::CustomLocalization().back(),
                     {.action = action || popAfterAction ? Handler([this, action]() {
                          // Pressed by a key, the Back lets go of the keyboard
                          // before it leads back: the page it uncovers gives the
                          // keyboard to what it was left from, as on Esc. Kept on
                          // a Back beside the pages, the keyboard went wherever
                          // the focus chain led once the bar was made anew (the
                          // side bar's handle).
                          if (hasFocus()) {
                              clearFocus();
                          }
                          if (action) {
                              action();
                          }
                      })
                                                         : Handler(),
                      .onDark = onDark,
                      .popAfterAction = popAfterAction},
                     parent) {
    applyDirection();
}

void BackIconButton::changeEvent(QEvent *event) {
    BaseIconButton::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        applyDirection();
    }
}

void BackIconButton::applyDirection() {
    // The glyph view turns the back arrow round itself in a right-to-left
    // layout; swapping in the forward arrow as well turned it round twice.
    glyphView()->setGlyph(Glyph::back);
}

HomeIconButton::HomeIconButton(ui::UiContext ui, QWidget *parent)
    : BaseIconButton(ui, Glyph::home, QStringLiteral("Home"),
                     {.action =
                          [] {
                              if (IconButtonHooks::shared().openHome) {
                                  IconButtonHooks::shared().openHome();
                              }
                          },
                      .onDark = true},
                     parent) {}

RotateIconButton::RotateIconButton(ui::UiContext ui, Handler action, QWidget *parent)
    : BaseIconButton(ui, Glyph::rotate, QStringLiteral("Rotate"), {.action = std::move(action)},
                     parent) {}

FollowIconButton::FollowIconButton(ui::UiContext ui, Handler action, QColor color, QWidget *parent)
    : BaseIconButton(ui, Glyph::followArtist, QStringLiteral("Follow"),
                     {.action = std::move(action), .color = color, .showShadow = false}, parent) {}

UnFollowIconButton::UnFollowIconButton(ui::UiContext ui, Handler action, QColor color,
                                       QWidget *parent)
    : BaseIconButton(ui, Glyph::unfollowArtist, QStringLiteral("UnFollow"),
                     {.action = std::move(action), .color = color, .showShadow = false}, parent) {}

InfoIconButton::InfoIconButton(ui::UiContext ui, QString artistName, QUrl searchEngine,
                               std::optional<QColor> color, QWidget *parent)
    : BaseIconButton(ui, Glyph::info, QStringLiteral("Info"),
                     {.color = color, .key = QStringLiteral("info_button")}, parent) {
    setExtraTapAction([url = artistSearchUrl(searchEngine, artistName)] {
        if (IconButtonHooks::shared().openUrl) {
            IconButtonHooks::shared().openUrl(url);
        }
    });
}

QUrl InfoIconButton::artistSearchUrl(const QUrl &searchEngine, const QString &artistName) {
    QUrl url = searchEngine;
    url.setPath(QStringLiteral("/search"));
    // Every reserved character of the name is encoded, so a name can add no
    // parameter of its own ("&", "=", "#").
    const QByteArray q = QUrl::toPercentEncoding(QStringLiteral("artist: ") + artistName);
    url.setQuery(QStringLiteral("source=lirvaapp&q=") + QString::fromLatin1(q), QUrl::StrictMode);
    return url;
}

FilterIconButton::FilterIconButton(ui::UiContext ui, Glyph glyph, bool onDark, QString key,
                                   QWidget *parent)
    : BaseIconButton(ui, glyph, l10n::CustomLocalization().filter_title(),
                     {.key = std::move(key), .onDark = onDark}, parent) {
    setExtraTapAction([this] {
        if (IconButtonHooks::shared().openFilter) {
            IconButtonHooks::shared().openFilter(this);
        }
    });
}

AirplayIconButton::AirplayIconButton(QWidget *parent) : QWidget(parent) {
    setFixedSize(0, 0);
}

} // namespace lirva::app::components
