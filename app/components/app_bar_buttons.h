#pragma once

#include "app/components/base_icon_button.h"
#include "app/components/share_resource_link.h"

namespace lirva::app::components {

// The gear of every app bar: opens the settings.
class SettingsIconButton final : public BaseIconButton {
    Q_OBJECT
public:
    SettingsIconButton(ui::UiContext ui, Handler openSettings, QWidget *parent = nullptr);
};

// The bell: opens the notifications.
class NotificationsIconButton final : public BaseIconButton {
    Q_OBJECT
public:
    NotificationsIconButton(ui::UiContext ui, Handler openNotifications, QWidget *parent = nullptr);
};

// Shares a link (shareResourceLinkAsync): a tap gives tap feedback, runs
// `action`, then starts the share without waiting for it.
class ShareIconButton final : public BaseIconButton {
    Q_OBJECT
public:
    ShareIconButton(ui::UiContext ui, ShareLinkRequest request, Handler action = {},
                    bool onDark = false, QWidget *parent = nullptr);
};

// Copies a resource into the user's library; `copy` runs the copy flow of
// the library feature.
class CopyResourceButton final : public BaseIconButton {
    Q_OBJECT
public:
    CopyResourceButton(ui::UiContext ui, Handler copy, bool onDark = false,
                       QWidget *parent = nullptr);
};

} // namespace lirva::app::components
