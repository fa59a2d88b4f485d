/*
 * Turns a snapshot of inputs into the widgets of one section, replacing the old ones wholesale
 * rather than patching them. A new snapshot, a new session panel and a friend card being opened or
 * closed all end in the same rebuild, which empties the column, has the section's cards made and
 * then picks what goes under the intro. What outlives a rebuild is the frame built in the
 * constructor, the set of open friend cards and the session panel.
 */
#include "app/screens/relationships/relationships_content.h"

#include "app/components/onboarding/busy_indicator.h"
#include "app/components/state_panels.h"
#include "app/screens/relationships/relationship_cards.h"
#include "app/screens/relationships/relationships_style.h"
#include "app/screens/share_link/share_tab_parts.h"
#include "app/ui/custom_refresher.h"
#include "app/ui/theme/custom_theme.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QScrollArea>

namespace lirva::app::screens::relationships {

namespace {

using app::share_link::RelationshipKind;

// Keeps everything after the first dot, so a text shaped like "Kind.family" gives "family"; a text
// without a dot gives an empty string.
QString sectionName(RelationshipsSection section) {
    return app::share_link::relationships::toString(section).section(QLatin1Char('.'), 1);
}

// A missing id becomes an empty string, so records without an id share one key in the busy, open
// and library lookups.
QString trimmedId(const std::optional<QString> &id) {
    return id.value_or(QString()).trimmed();
}

// An id-taking action bound to one id; nothing when the action is missing.
std::function<void()> bound(const std::function<void(const QString &)> &action, QString id) {
    // A lambda wrapped round an empty function would test as present and throw
    // std::bad_function_call when run, so the emptiness is passed on instead.
    if (!action) {
        return {};
    }
    return [action, id = std::move(id)]() { action(id); };
}

} // namespace

RelationshipsContent::RelationshipsContent(ui::UiContext ui, RelationshipsContentActions actions,
                                           QWidget *parent)
    : QWidget(parent), ui_(ui), actions_(std::move(actions)) {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *page = new QWidget;
    page->setAutoFillBackground(false);
    auto *row = new QHBoxLayout(page);
    row->setContentsMargins(kRelationships.pageMargin, kRelationships.pageMargin,
                            kRelationships.pageMargin, kRelationships.pageMargin);
    auto *columnBox = new QWidget(page);
    columnBox->setMaximumWidth(kRelationships.columnMaxWidth);
    column_ = new QVBoxLayout(columnBox);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    // The column has the stretch factor and takes the width first, up to its maximum; the two
    // spacers share what is left. In a viewport 1000 wide, margins of 16 leave 968, the column
    // takes 780 and 94 stays on either side.
    row->addStretch(0);
    row->addWidget(columnBox, 1);
    row->addStretch(0);
    scroll_->setWidget(page);
    scroll_->viewport()->setAutoFillBackground(false);
    refresher_ = new ui::CustomRefresher(
        ui_, scroll_,
        [this]() {
            if (actions_.onRefresh) {
                actions_.onRefresh();
            }
        },
        {}, this);
    outer->addWidget(refresher_);
    rebuild();
}

RelationshipsContent::~RelationshipsContent() = default;

// The first call builds even if its inputs equal the defaults the constructor showed; after that,
// equal inputs end here.
void RelationshipsContent::render(const RelationshipsContentInputs &inputs) {
    if (rendered_ && inputs == inputs_) {
        return;
    }
    rendered_ = true;
    inputs_ = inputs;
    rebuild();
}

// Hides the old panel at once but deletes it from the event loop, so code of it that is still
// running can finish. panel_ must point to the new one before rebuild(), which places it.
void RelationshipsContent::setSessionPanel(QWidget *panel) {
    if (panel_ == panel) {
        return;
    }
    if (panel_) {
        panel_->hide();
        panel_->deleteLater();
    }
    panel_ = panel;
    if (panel_) {
        panel_->setParent(column_->parentWidget());
    }
    rebuild();
}

// The cards are children of `parent` but in no layout yet: the caller must add or delete them, or
// they would linger in the parent until it goes.
std::vector<QWidget *> RelationshipsContent::makeCards(QWidget *parent) {
    std::vector<QWidget *> cards;
    switch (inputs_.section) {
    case RelationshipsSection::requests:
        for (const auto &invite : inputs_.invites) {
            const QString key = trimmedId(invite.id);
            cards.push_back(new InviteCard(ui_, invite, inputs_.busyIds.contains(key),
                                           bound(actions_.onRevokeInvite, key), parent));
        }
        break;
    case RelationshipsSection::friends:
        for (const auto &relationship : inputs_.relationships) {
            // Family members get a friend card too; a record is left out only when its kind is
            // missing.
            if (!relationship.kind) {
                continue;
            }
            const QString key = trimmedId(relationship.id);
            FriendCard::Inputs card;
            card.relationship = relationship;
            const auto library = inputs_.libraries.find(key);
            if (library != inputs_.libraries.end()) {
                card.library = library->second;
            }
            card.busy = inputs_.busyIds.contains(key);
            card.expanded = expanded_.contains(key);
            FriendCard::Actions actions;
            QPointer<RelationshipsContent> self(this);
            actions.onToggle = [self, key](bool open) {
                if (!self) {
                    return;
                }
                // The set changes before rebuild(), because makeCards() reads it to decide whether
                // the new card is open. The card that was clicked is replaced by this very call,
                // and the library is asked for after it.
                if (open) {
                    self->expanded_.insert(key);
                } else {
                    self->expanded_.remove(key);
                }
                self->rebuild();
                if (open && self->actions_.onLoadLibrary) {
                    self->actions_.onLoadLibrary(key);
                }
            };
            actions.onRemove = bound(actions_.onRemove, key);
            cards.push_back(new FriendCard(ui_, card, std::move(actions), parent));
        }
        break;
    case RelationshipsSection::family:
        for (const auto &relationship : inputs_.relationships) {
            if (relationship.kind != RelationshipKind::Family) {
                continue;
            }
            const QString key = trimmedId(relationship.id);
            FamilyCard::Inputs card;
            card.relationship = relationship;
            const auto devices = inputs_.familyDevices.find(key);
            if (devices != inputs_.familyDevices.end()) {
                card.devices = devices->second;
            }
            card.busyIds = inputs_.busyIds;
            card.activeFamilyRelationshipId = inputs_.activeFamilyRelationshipId;
            card.activeFamilyDeviceId = inputs_.activeFamilyDeviceId;
            FamilyCard::Actions actions;
            if (actions_.onConnectDevice) {
                actions.onConnect = [connect = actions_.onConnectDevice,
                                     key](const QString &deviceId) { connect(key, deviceId); };
            }
            actions.onDowngrade = bound(actions_.onDowngrade, key);
            actions.onRemove = bound(actions_.onRemove, key);
            cards.push_back(new FamilyCard(ui_, card, std::move(actions), parent));
        }
        break;
    }
    return cards;
}

void RelationshipsContent::rebuild() {
    // Old views go after the current event: a tap that led here may still
    // be running in one of them.
    for (const QPointer<QWidget> &old : shown_) {
        if (old) {
            column_->removeWidget(old);
            old->hide();
            old->deleteLater();
        }
    }
    shown_.clear();
    // The panel is lifted out, not deleted: it belongs to the content across rebuilds and keeps
    // its state.
    if (panel_) {
        column_->removeWidget(panel_);
    }
    // What is left are the gaps and the stretch; takeAt() hands over the layout item, which must
    // be deleted here.
    while (column_->count() > 0) {
        delete column_->takeAt(0);
    }
    QWidget *host = column_->parentWidget();
    const RelationshipsSection section = inputs_.section;
    scroll_->setObjectName(QStringLiteral("relationships_") + sectionName(section) +
                           QStringLiteral("_list"));
    auto add = [this](QWidget *widget) {
        column_->addWidget(widget);
        shown_.emplace_back(widget);
    };

    // The cards come before the intro, which needs to know whether there are any. Counting cards
    // rather than records matters: two relationships without a kind make no card, and the page
    // then counts as empty.
    std::vector<QWidget *> cards = makeCards(host);
    const bool hasItems = !cards.empty();
    add(new RelationshipsIntro(ui_, section, hasItems && !inputs_.accountRequired,
                               {.onInvite = actions_.onInvite,
                                .onEnterCode = actions_.onEnterCode,
                                .onRefresh = actions_.onRefresh},
                               host));
    column_->addSpacing(kRelationships.introGap);
    if (section == RelationshipsSection::family && panel_) {
        column_->addWidget(panel_);
        panel_->show();
        column_->addSpacing(kRelationships.panelGap);
    } else if (panel_) {
        panel_->hide();
    }
    // Loading comes first, so an empty page shows progress even while an account is required; with
    // cards at hand the sign-in state wins over them.
    if (inputs_.loading && !hasItems) {
        auto *box = new QWidget(host);
        box->setObjectName(QStringLiteral("relationships_loading"));
        auto *line = new QHBoxLayout(box);
        line->setContentsMargins(0, kRelationships.pageMargin, 0, kRelationships.pageMargin);
        line->addStretch(1);
        auto *busy = new components::onboarding::BusyIndicator(ui_, box);
        line->addWidget(busy);
        line->addStretch(1);
        add(box);
        for (QWidget *card : cards) {
            card->hide();
            card->deleteLater();
        }
    } else if (inputs_.accountRequired) {
        add(relationshipsSignInState(ui_, section, inputs_.signingIn, actions_.onSignIn,
                                     inputs_.error, host));
        // These cards already hang on the host without a place in the layout or in shown_, so no
        // later rebuild would remove them.
        for (QWidget *card : cards) {
            card->hide();
            card->deleteLater();
        }
    } else if (!hasItems) {
        add(emptyRelationships(ui_, section, actions_.onInvite, actions_.onEnterCode, host));
    } else {
        for (QWidget *card : cards) {
            add(card);
            column_->addSpacing(kRelationships.cardGap);
        }
    }
    if (inputs_.loading && hasItems) {
        add(share_link::shareTabLoadingBar(ui_, QStringLiteral("relationships_reloading"), host));
    }
    // When an account is required, the error has been handed to the sign-in panel instead.
    if (inputs_.error && !inputs_.accountRequired) {
        column_->addSpacing(kRelationships.errorGap);
        auto *notice = new components::ModernInlineNotice(ui_, *inputs_.error,
                                                          components::Glyph::error, true, host);
        notice->setObjectName(QStringLiteral("relationships_error"));
        add(notice);
    }
    column_->addStretch(1);
}

} // namespace lirva::app::screens::relationships
