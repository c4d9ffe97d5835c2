/*
 * Holds the two summary cards of a party's ledger, one for the balance and one for the party's
 * details. Each constructor builds the fixed widgets once and wraps them in a panel; showParty
 * then fills them, replacing the variable rows, and can be called again for fresh data. The
 * figures and detail lines come from the ledger page model, so the cards only lay out and colour
 * them. lines() and rows() read the contents back from the layouts.
 */
#include "features/parties/ledger_cards.h"

#include "features/parties/ledger_page_model.h"
#include "features/parties/party_list_model.h"
#include "i18n/i18n.h"
#include "state/demo_store.h"
#include "ui/app_button.h"
#include "ui/app_panel.h"
#include "ui/detail_row.h"
#include "ui/fields/field_style.h"
#include "ui/flow_layout.h"
#include "ui/inline_banner.h"
#include "ui/money_text.h"
#include "ui/status_badge.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tr.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace parties {
namespace {

constexpr qreal kDetailLabelWidth = 116;

// The switch has no default, so a compiler can warn when a new status is left out; the return
// after it covers values outside the enumerators.
QColor statusColor(PartyStatus status)
{
    switch (status) {
    case PartyStatus::owed: return AppColors::danger;
    case PartyStatus::advance: return AppColors::info;
    case PartyStatus::settled:
    case PartyStatus::fresh: return AppColors::success;
    }
    return AppColors::success;
}

// Empties a layout for refilling. Deleting an item leaves its widget alive, so the widget is dealt
// with separately, and deferring its deletion lets a widget that is still handling an event finish
// first.
void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();  // gone from the card now, deleted once the event loop is back
            widget->deleteLater();
        }
        delete item;
    }
}

// The panel as the card's only child, so the card can build the panel's body first.
void wrap(QWidget* card, AppPanel* panel)
{
    // Zero margins let the panel fill the card to its edges.
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
}

}  // namespace

BalanceCard::BalanceCard(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ledgerBalanceCard"));
    badge_ = new StatusBadge(UiText(), BadgeTone::neutral);
    badge_->setDot(true);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s6);
    headline_ = new Tr(UiText(), AppText::body().withColor(AppColors::muted));
    column->addWidget(headline_);
    MoneyTextOptions options;
    options.style = AppText::display();
    options.fixedPaise = true;
    amount_ = new MoneyText(0, options);
    amount_->setObjectName(QStringLiteral("ledgerBalance"));
    column->addWidget(amount_);
    column->addSpacing(AppSpacing::s8);
    lines_ = new QVBoxLayout;
    lines_->setSpacing(AppSpacing::s8);
    column->addLayout(lines_);
    buttonsHost_ = new QWidget;
    buttons_ = new FlowLayout(AppSpacing::s8, AppSpacing::s8, buttonsHost_);
    buttons_->setContentsMargins(0, AppSpacing::s12, 0, 0);
    column->addWidget(buttonsHost_);
    // A hidden host takes no space in the column, so its top margin leaves no gap until setButtons
    // provides some buttons.
    buttonsHost_->hide();
    // The stretch takes up spare height, keeping the contents at the top when the card is taller
    // than they need.
    column->addStretch(1);
    panel_ = new AppPanel(u"Balance", body);
    panel_->setTrailing(badge_);
    wrap(this, panel_);
}

void BalanceCard::showParty(const DemoStore& store, const Party& party)
{
    const BalanceSummary summary = balanceSummary(store, party);
    badge_->setLabel(statusLabel(party.kind, summary.status));
    badge_->setTone(statusTone(summary.status));
    headline_->setText(UiText(summary.headline));
    // Starts from the current options, so the large type and fixedPaise set in the constructor
    // survive and only the colour changes.
    MoneyTextOptions options = amount_->options();
    options.color = statusColor(summary.status);
    amount_->setOptions(options);
    amount_->setValue(shownBalance(summary.balance));

    clearLayout(lines_);
    for (const DetailLine& line : summary.lines) {
        auto* row = new QWidget;
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(AppSpacing::s12);
        // The label is a translation key and goes through Tr, while the value is already finished
        // text and goes into a plain label.
        auto* label = new Tr(UiText(line.label), AppText::body());
        // lines() finds the two widgets of a row by these object names, so they must change
        // together.
        label->setObjectName(QStringLiteral("balanceLineLabel"));
        h->addWidget(label, 1);
        auto* value = new QLabel(line.value);
        value->setObjectName(QStringLiteral("balanceLineValue"));
        value->setTextFormat(Qt::PlainText);
        applyTextStyle(value, AppText::bodyStrong());
        h->addWidget(value, 0, Qt::AlignRight);
        lines_->addWidget(row);
    }
}

QList<QPair<QString, QString>> BalanceCard::lines() const
{
    QList<QPair<QString, QString>> result;
    // Walks the layout rather than the card's children, because rows removed by clearLayout remain
    // children until the event loop deletes them.
    for (int i = 0; i < lines_->count(); ++i) {
        QWidget* row = lines_->itemAt(i)->widget();
        if (!row)
            continue;
        auto* label = row->findChild<Tr*>(QStringLiteral("balanceLineLabel"));
        auto* value = row->findChild<QLabel*>(QStringLiteral("balanceLineValue"));
        // Gives the label's English text, whatever language is on screen, next to the value as
        // displayed. Both widgets are used unchecked, so each row must contain the two named
        // children.
        result.append({label->english(), value->text()});
    }
    return result;
}

// The previous buttons are scheduled for deletion, so the caller must pass new ones each time; a
// button already in the card would be deleted even after being added again.
void BalanceCard::setButtons(const QList<AppButton*>& buttons)
{
    clearLayout(buttons_);
    for (AppButton* button : buttons)
        buttons_->addWidget(button);
    buttonsHost_->setVisible(!buttons.isEmpty());
}

DetailsCard::DetailsCard(std::function<void()> onEdit, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ledgerDetailsCard"));
    auto* edit = new AppButton(u"Edit", AppButtonVariant::ghost, AppButtonSize::sm);
    edit->setObjectName(QStringLiteral("ledgerDetailsEdit"));
    edit->setIcon(AppIcon("edit", IconStyle::outlined));
    edit->setOnPressed(std::move(onEdit));

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s10);

    notice_ = new InlineBanner(UiText(), BadgeTone::danger, AppIcon("shield"));
    notice_->setObjectName(QStringLiteral("ledgerDefaulterNotice"));
    notice_->hide();
    column->addWidget(notice_);

    rows_ = new QVBoxLayout;
    rows_->setSpacing(AppSpacing::s8);
    column->addLayout(rows_);

    notesLabel_ = new Tr(UiText(), AppText::label().withColor(AppColors::muted));
    notes_ = new QLabel;
    notes_->setObjectName(QStringLiteral("ledgerNotes"));
    notes_->setTextFormat(Qt::PlainText);
    notes_->setWordWrap(true);
    applyTextStyle(notes_, AppText::body());
    column->addSpacing(AppSpacing::s4);
    column->addWidget(notesLabel_);
    column->addWidget(notes_);
    column->addStretch(1);
    // The title stays empty until showParty knows whether this is a customer or a supplier.
    panel_ = new AppPanel(UiText(), body);
    panel_->setTrailing(edit);
    wrap(this, panel_);
}

void DetailsCard::showParty(const Party& party, const DefaulterPtr& activeReport)
{
    const bool customer = party.kind == PartyKind::customer;
    panel_->titleLabel()->setText(customer ? UiText(u"Customer details") : UiText(u"Supplier details"));
    notice_->setVisible(activeReport != nullptr);
    // The report is dereferenced only when there is one; without it the notice is hidden and its
    // old message no longer matters.
    if (activeReport)
        notice_->setMessage(defaulterNotice(*activeReport));

    clearLayout(rows_);
    // Only the label is a text to translate; the value is the party's own data and is shown as it
    // is.
    for (const DetailLine& line : partyDetailLines(party))
        rows_->addWidget(new DetailRow(UiText(line.label), UiText::asIs(line.value), kDetailLabelWidth));

    // Trimming serves this test only: notes made of spaces hide both the heading and the text,
    // while real notes are shown with their spacing intact.
    const bool hasNotes = !party.notes.trimmed().isEmpty();
    notesLabel_->setText(customer ? UiText(u"Notes") : UiText(u"Internal notes"));
    notes_->setText(party.notes);
    notesLabel_->setVisible(hasNotes);
    notes_->setVisible(hasNotes);
}

QList<QPair<QString, QString>> DetailsCard::rows() const
{
    QList<QPair<QString, QString>> result;
    for (int i = 0; i < rows_->count(); ++i) {
        auto* row = qobject_cast<DetailRow*>(rows_->itemAt(i)->widget());
        if (row)
            result.append({row->labelWidget()->english(), row->valueWidget()->text()});
    }
    return result;
}

}  // namespace parties
