#pragma once

#include "i18n/ui_text.h"
#include "state/records.h"
#include "ui/app_card.h"

#include <QString>

#include <functional>

class AvatarInitials;
class QLabel;
class QStackedLayout;
class Tr;

// The party a payment or reminder form is about, as a tappable card: the avatar (or a grey
// person-add circle), three lines (`caption` or, without a party, `placeholder`; the name or "No
// party selected"; "Customer - <phone>" or "Supplier - <phone>" only with a party), and "Select"
// or "Change" with a chevron. Tapping anywhere on it runs `onTap`, which usually opens the picker:
//
//   card_ = new PartyCard(nullptr, u"Received from", u"Select a customer or supplier",
//                         UiGuard(this).bind([](PaymentForm& form) { runDetached(form.pickParty(), "pick party"); }));
//   ...
//   card_->setParty(store->partyFor(draft.partyId));   // after the picker, and on every store change
class PartyCard : public AppCard {
    Q_OBJECT
public:
    PartyCard(PartyPtr party, const UiText& caption, const UiText& placeholder, std::function<void()> onTap,
              QWidget* parent = nullptr);

    void setParty(PartyPtr party);
    // The first line while a party is chosen (a form whose direction changes says "Paying to").
    void setCaption(const UiText& caption);
    const PartyPtr& party() const { return party_; }

    Tr* captionLabel() const { return caption_; }
    Tr* nameLabel() const { return name_; }
    // Hidden without a party.
    QLabel* detailLabel() const { return detail_; }
    Tr* actionLabel() const { return action_; }

private:
    void refresh();

    PartyPtr party_;
    UiText captionText_;
    UiText placeholderText_;
    QStackedLayout* lead_;
    AvatarInitials* avatar_;
    QWidget* emptyLead_;
    Tr* caption_;
    Tr* name_;
    QLabel* detail_;
    Tr* action_;
};
