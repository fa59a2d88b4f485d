#pragma once

#include "app/ui/kit_accessible.h"

#include <QtWidgets/QLabel>

namespace lirva::app::components::onboarding {

// A text that assistive technology announces as a heading.
class HeadingLabel final
    : public QLabel
    , public ui::KitAccessible {
    Q_OBJECT
public:
    explicit HeadingLabel(const QString &text = {}, QWidget *parent = nullptr);

    // Sets the text and its accessible name together.
    void setHeading(const QString &text);

    QAccessible::Role accessibleRole() const override { return QAccessible::Heading; }
};

// Tells assistive technology that `widget` changed and should be read out
// (what the web calls a live region): its name is announced.
void announceLiveRegion(QWidget *widget);

} // namespace lirva::app::components::onboarding
