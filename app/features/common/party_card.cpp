/*
 * Shows one party, or an invitation to choose one, as a single tappable row. The constructor
 * builds the child widgets with empty texts; party_, captionText_ and placeholderText_ hold the
 * state. setParty(), setCaption() and the language-change callback all go through refresh(), which
 * derives every visible text from that state, so a new piece of state needs a line there and a
 * call to it.
 */
#include "features/common/party_card.h"

#include "i18n/i18n.h"
#include "ui/avatar_initials.h"
#include "ui/fields/field_style.h"
#include "ui/fields/glyph.h"
#include "ui/icon_bubble.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tr.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

constexpr int kLead = 40;

}  // namespace

PartyCard::PartyCard(PartyPtr party, const UiText& caption, const UiText& placeholder, std::function<void()> onTap,
                     QWidget* parent)
    : AppCard(nullptr, QMargins(AppSpacing::s14, AppSpacing::s12, AppSpacing::s14, AppSpacing::s12), parent),
      captionText_(caption),
      placeholderText_(placeholder)
{
    setObjectName(QStringLiteral("partyCard"));
    auto* content = new QWidget;
    // Mouse events pass through the content and its children to the card below, so a click on a
    // label or the chevron still counts as a tap on the card.
    content->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* leadBox = new QWidget(content);
    leadBox->setFixedSize(kLead, kLead);
    // Only one page of the stack shows at a time. Both pages are made for kLead, so swapping them
    // does not shift the text beside them.
    lead_ = new QStackedLayout(leadBox);
    avatar_ = new AvatarInitials(QString(), kLead);
    emptyLead_ = new IconBubble(AppIcon("person_add"), AppColors::muted, kLead);
    lead_->addWidget(avatar_);
    lead_->addWidget(emptyLead_);

    caption_ = new Tr(UiText(), AppText::caption(), content);
    caption_->setObjectName(QStringLiteral("partyCardCaption"));
    name_ = new Tr(UiText(), AppText::bodyStrong(), content);
    name_->setObjectName(QStringLiteral("partyCardName"));
    name_->setElideMode(Qt::ElideRight);
    detail_ = new QLabel(content);
    detail_->setObjectName(QStringLiteral("partyCardDetail"));
    // The phone is stored data: with QLabel's default automatic format, text that looks like
    // markup would be rendered as rich text.
    detail_->setTextFormat(Qt::PlainText);
    applyTextStyle(detail_, AppText::caption());

    auto* lines = new QVBoxLayout;
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(AppSpacing::s2);
    lines->addWidget(caption_);
    lines->addWidget(name_);
    lines->addWidget(detail_);

    action_ = new Tr(UiText(), AppText::label().withColor(AppColors::brand).withWeight(600), content);
    action_->setObjectName(QStringLiteral("partyCardAction"));
    auto* chevron = new Glyph(AppIcon("chevron_right"), 18, AppColors::muted, content);

    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(AppSpacing::s12);
    row->addWidget(leadBox, 0, Qt::AlignVCenter);
    // The stretch of 1 gives the lines all spare width, which pushes the action and chevron to the
    // trailing edge.
    row->addLayout(lines, 1);
    auto* trailing = new QHBoxLayout;
    trailing->setContentsMargins(0, 0, 0, 0);
    trailing->setSpacing(AppSpacing::s2);
    trailing->addWidget(action_, 0, Qt::AlignVCenter);
    trailing->addWidget(chevron, 0, Qt::AlignVCenter);
    row->addLayout(trailing);
    setChild(content);

    setOnTap(std::move(onTap));
    // Stored before the callback below is registered, because refresh() reads party_.
    party_ = std::move(party);
    // The third line is built from a translated piece: rebuilt when the language changes.
    retranslate(this, [this] { refresh(); });
}

void PartyCard::setParty(PartyPtr party)
{
    party_ = std::move(party);
    refresh();
}

void PartyCard::setCaption(const UiText& caption)
{
    captionText_ = caption;
    refresh();
}

void PartyCard::refresh()
{
    if (party_) {
        avatar_->setName(party_->name);
        lead_->setCurrentWidget(avatar_);
    } else {
        lead_->setCurrentWidget(emptyLead_);
    }
    caption_->setText(party_ ? captionText_ : placeholderText_);
    name_->setText(party_ ? UiText::asIs(party_->name) : UiText(u"No party selected"));
    action_->setText(party_ ? UiText(u"Change") : UiText(u"Select"));
    // Without a party the label keeps its previous text but is hidden, so a former party's phone
    // does not show.
    detail_->setVisible(static_cast<bool>(party_));
    if (party_) {
        // Built from pieces: the kind translated, the phone as stored (" - " stays when it is empty).
        const QString kind = party_->kind == PartyKind::customer ? trText(QStringLiteral("Customer"))
                                                                 : trText(QStringLiteral("Supplier"));
        detail_->setText(kind + QStringLiteral(" - ") + party_->phone);
    }
    // Runs last because it reads the name line back: the label becomes the party's name, or the
    // "No party selected" text.
    setSemanticLabel(name_->text());
}
