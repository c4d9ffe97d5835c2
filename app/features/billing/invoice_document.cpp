/*
 * Lays out a bill or an estimate as a page of widgets that looks like the printed document.
 * setDocument() stores a copy, and rebuild() discards the previous content and builds everything
 * again from that copy and the store, from the letterhead down to the signature. No amount or name
 * is updated in place, so a change in the store appears only with the next rebuild. The card
 * behind the content is painted by the widget itself.
 */
#include "features/billing/invoice_document.h"

#include "features/billing/documents_model.h"
#include "features/billing/line_draft.h"
#include "i18n/i18n.h"
#include "state/billing_bill.h"
#include "state/billing_store.h"
#include "state/demo_store.h"
#include "ui/bordered_box.h"
#include "ui/fields/field_style.h"
#include "ui/status_badge.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_radius.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tokens/format.h"
#include "ui/tr.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace billing {
namespace {

// The three number columns get these as minimum widths and may grow with their content; the item
// column takes what is left. The totals block, in contrast, has a fixed width.
constexpr int kQtyWidth = 44;
constexpr int kRateWidth = 70;
constexpr int kAmountWidth = 82;
constexpr int kTotalsWidth = 250;
constexpr int kGstinBoxWidth = 220;
constexpr int kGstinBoxHeight = 20;
constexpr int kSignatureSpace = 26;

// Shop and customer data: shown as typed, never looked up in the translations.
QLabel* dataLabel(const QString& text, const TextStyle& style, Qt::Alignment align = Qt::AlignLeft)
{
    auto* label = new QLabel;
    // Plain text keeps QLabel from reading typed data as markup: a shop name containing "<b>" is
    // shown with those characters.
    label->setTextFormat(Qt::PlainText);
    applyTextStyle(label, style);
    label->setText(text);
    label->setAlignment(align | Qt::AlignVCenter);
    // Wrapping suits names and addresses. Callers that show numbers or dates turn it off again, so
    // that a figure is not split over two lines.
    label->setWordWrap(true);
    return label;
}

// The counterpart of dataLabel() for the page's own wording, which goes through Tr and so through
// the translations.
Tr* caption(const QString& english, const TextStyle& style, Qt::Alignment align = Qt::AlignLeft)
{
    auto* label = new Tr(UiText(english), style);
    label->setAlignment(align | Qt::AlignVCenter);
    label->setWordWrap(true);
    return label;
}

// A template filled with a value, so each language puts the value where it goes: "Phone: %1",
// "For %1" (Hindi "%1 के लिए").
QLabel* labelled(const QString& english, const QString& value, const TextStyle& style)
{
    auto* label = dataLabel(QString(), style);
    // The label starts empty and gets its text in this callback. The value is captured by copy, so
    // the callback does not depend on the document it came from.
    retranslate(label, [label, english, value] { label->setText(trText(english).arg(value)); });
    return label;
}

QWidget* divider()
{
    auto* line = new QWidget;
    line->setObjectName(QStringLiteral("documentDivider"));
    line->setFixedHeight(1);
    // Needed for the colour set below: a plain QWidget does not fill itself from its palette
    // otherwise.
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, AppColors::border);
    line->setPalette(pal);
    return line;
}

// The empty box in which a customer's GSTIN can be written by hand.
class WriteInBox final : public QWidget {
public:
    WriteInBox() { setFixedSize(kGstinBoxWidth, kGstinBoxHeight); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // No brush and a radius of 0 give a square outline with the card showing through.
        paintBorderedBox(painter, rect(), Qt::NoBrush, AppColors::borderStrong, 0);
    }
};

// The shaded header band of the item table.
class Band final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), AppColors::surfaceMuted);
    }
};

QString gstRateText(double rate)
{
    // A whole rate is written without decimals and any other with one: 18 becomes "18%", 2.5
    // becomes "2.5%".
    const bool whole = rate == std::floor(rate);
    return QString::number(rate, 'f', whole ? 0 : 1) + QLatin1Char('%');
}

// Builds a grid of four columns. Row 0 is the header, and each item then takes two grid rows, one
// for its cells and one for the divider under them, so items start at rows 1, 3, 5 and so on.
QWidget* itemTable(const DemoBill& doc)
{
    auto* table = new QWidget;
    auto* grid = new QGridLayout(table);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(AppSpacing::s8);
    grid->setVerticalSpacing(0);
    grid->setColumnStretch(0, 1);
    grid->setColumnMinimumWidth(1, kQtyWidth);
    grid->setColumnMinimumWidth(2, kRateWidth);
    grid->setColumnMinimumWidth(3, kAmountWidth);

    // The band spans the whole header row and is added before the labels that share its cells.
    // Later siblings lie on top in Qt, so adding it after them would cover the headings.
    auto* band = new Band;
    grid->addWidget(band, 0, 0, 1, 4);
    const TextStyle head = AppText::overline();
    const QMargins pad(AppSpacing::s8, AppSpacing::s6, AppSpacing::s8, AppSpacing::s6);
    const QStringList heads{trKey(QStringLiteral("ITEM")), trKey(QStringLiteral("QTY")), trKey(QStringLiteral("RATE")),
                            trKey(QStringLiteral("AMOUNT"))};
    for (int c = 0; c < heads.size(); ++c) {
        auto* label = caption(heads[c], head, c == 0 ? Qt::AlignLeft : Qt::AlignRight);
        label->setContentsMargins(pad);
        grid->addWidget(label, 0, c);
    }

    int row = 1;
    const TextStyle cell = AppText::body().withColor(AppColors::ink);
    for (const BillLine& line : doc.lines) {
        const QString name = line.name.trimmed();
        // A line without a name is left out. `row` does not advance for it, so it leaves no gap or
        // stray divider, and a document with nothing but such lines counts as empty below.
        if (name.isEmpty())
            continue;
        auto* item = new QWidget;
        auto* itemColumn = new QVBoxLayout(item);
        itemColumn->setContentsMargins(pad);
        itemColumn->setSpacing(AppSpacing::s2);
        auto* nameLabel = dataLabel(name, AppText::bodyStrong());
        nameLabel->setObjectName(QStringLiteral("documentItemName"));
        itemColumn->addWidget(nameLabel);
        // Collects the small print under the name. With a discount and GST both parts are joined
        // by a dot, with one of them it stands alone, and with neither no label is made.
        QStringList parts;
        const Money applied = line.appliedDiscount();
        if (applied > Money())
            parts.append(trText(QStringLiteral("Disc")) + QLatin1Char(' ') + formatMoney(applied));
        // The rate is shown only when the document includes GST, even if the line carries one.
        if (doc.includeGst && line.gstRate > 0)
            parts.append(trText(QStringLiteral("GST")) + QLatin1Char(' ') + gstRateText(line.gstRate));
        if (!parts.isEmpty()) {
            auto* detail = dataLabel(parts.join(QStringLiteral("  ·  ")), AppText::caption());
            detail->setObjectName(QStringLiteral("documentItemDetail"));
            itemColumn->addWidget(detail);
        }
        grid->addWidget(item, row, 0);
        // The rate as written, never rounded, so that quantity × rate reads as the line's amount.
        const QStringList numbers{formatQuantity(line.quantity), formatRate(line.rate),
                                  formatMoney(line.taxableAmount())};
        // The numbers start in grid column 1, hence c + 1, because column 0 holds the item. Index
        // 2 is the amount, the one set in bold.
        for (int c = 0; c < numbers.size(); ++c) {
            auto* label = dataLabel(numbers[c], c == 2 ? AppText::bodyStrong() : cell, Qt::AlignRight);
            label->setWordWrap(false);
            label->setContentsMargins(pad);
            label->setObjectName(QStringLiteral("documentItemNumber"));
            // Aligned to the top so that the figures stay level with the item's name when a detail
            // line or a wrapped name makes the row taller.
            grid->addWidget(label, row, c + 1, Qt::AlignTop);
        }
        grid->addWidget(divider(), row + 1, 0, 1, 4);
        row += 2;
    }
    // `row` is still at its starting value only if no item was added.
    if (row == 1) {
        auto* empty = caption(trKey(QStringLiteral("No items yet")), AppText::body().withColor(AppColors::muted),
                              Qt::AlignHCenter);
        empty->setObjectName(QStringLiteral("documentNoItems"));
        empty->setContentsMargins(0, AppSpacing::s16, 0, AppSpacing::s16);
        grid->addWidget(empty, 1, 0, 1, 4);
    }
    return table;
}

}  // namespace

// Leaves the page without content until setDocument() is called. The store must not be null, since
// rebuild() dereferences it without a check.
InvoiceDocument::InvoiceDocument(std::shared_ptr<DemoStore> store, bool showStatus, QWidget* parent)
    : QWidget(parent), store_(std::move(store)), showStatus_(showStatus), column_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("invoiceDocument"));
    column_->setContentsMargins(AppSpacing::s24, AppSpacing::s24, AppSpacing::s24, AppSpacing::s24);
    column_->setSpacing(0);
    // With a vertical policy of Minimum the size hint is the least height, so a layout does not
    // squeeze the page below what its content needs.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

void InvoiceDocument::setDocument(const DemoBill& document)
{
    // A copy is kept because rebuild() reads document_; the caller's object need not outlive this
    // call.
    document_ = document;
    rebuild();
}

void InvoiceDocument::rebuild()
{
    // Empty before the first build. Later the old content is deleted at once, taking its labels
    // and layouts with it, so two versions of the page never stand in the layout together.
    if (content_) {
        column_->removeWidget(content_);
        delete content_;
    }
    content_ = new QWidget(this);
    auto* col = new QVBoxLayout(content_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(AppSpacing::s14);
    const DemoBill& doc = document_;
    const DemoStore& store = *store_;
    // An issued document keeps the seller it was issued by; e-mail and terms are the shop's now.
    const DocumentSeller seller = BillingStore::sellerOf(store, doc);
    const TextStyle small = AppText::caption().withColor(AppColors::inkSoft);

    // Letterhead.
    auto* letterhead = new QHBoxLayout;
    auto* shop = new QVBoxLayout;
    shop->setSpacing(AppSpacing::s2);
    auto* shopName = dataLabel(seller.name, AppText::panelTitle());
    shopName->setObjectName(QStringLiteral("documentShopName"));
    shop->addWidget(shopName);
    shop->addWidget(labelled(trKey(QStringLiteral("Phone: %1")), seller.phone, small));
    // Address, e-mail and GSTIN get a line only when there is something to show, so an empty one
    // leaves no bare caption.
    if (!seller.address.isEmpty())
        shop->addWidget(dataLabel(seller.address, small));
    if (!store.email().isEmpty())
        shop->addWidget(labelled(trKey(QStringLiteral("Email: %1")), store.email(), small));
    if (!seller.gstin.isEmpty())
        shop->addWidget(labelled(trKey(QStringLiteral("GSTIN: %1")), seller.gstin, small));
    if (doc.includeGst)
        shop->addWidget(labelled(trKey(QStringLiteral("State: %1")), seller.state, small));
    letterhead->addLayout(shop, 1);
    auto* titleColumn = new QVBoxLayout;
    titleColumn->setSpacing(AppSpacing::s6);
    // Being an estimate comes first: one that includes GST is still titled "ESTIMATE". GST only
    // decides between "TAX INVOICE" and "INVOICE".
    const QString title = doc.isEstimate
        ? trKey(QStringLiteral("ESTIMATE"))
        : (doc.includeGst ? trKey(QStringLiteral("TAX INVOICE")) : trKey(QStringLiteral("INVOICE")));
    auto* titleLabel = caption(title, AppText::overline().withColor(AppColors::brand), Qt::AlignRight);
    titleLabel->setObjectName(QStringLiteral("documentTitle"));
    titleColumn->addWidget(titleLabel, 0, Qt::AlignRight);
    if (showStatus_) {
        // The badge's text and its tone come from the same status string, so the two cannot
        // disagree.
        const QString shown = BillingBill(doc).displayStatus();
        auto* badge = new StatusBadge(UiText(shown), toneForStatus(shown));
        badge->setObjectName(QStringLiteral("documentStatus"));
        titleColumn->addWidget(badge, 0, Qt::AlignRight);
    }
    // Takes up the height left beside a taller shop column, so the title and badge stay at the
    // top.
    titleColumn->addStretch(1);
    letterhead->addLayout(titleColumn);
    col->addLayout(letterhead);
    col->addWidget(divider());

    // Party and numbers.
    // The party as the store holds it; once deleted, the buyer the document kept.
    const std::optional<DocumentBuyer> party = BillingStore::buyerOf(store, doc);
    // The GSTIN on the document wins over the party's. Both are trimmed first, so a document value
    // of blanks only falls back to the party's. If the result is empty, the write-in box further
    // down takes the place of the GSTIN line.
    const QString customerGstin = !doc.customerGstin.trimmed().isEmpty() ? doc.customerGstin.trimmed()
                                                                         : (party ? party->gstin.trimmed() : QString());
    auto* partyRow = new QHBoxLayout;
    auto* billTo = new QVBoxLayout;
    billTo->setSpacing(AppSpacing::s2);
    billTo->addWidget(caption(trKey(QStringLiteral("BILL TO")), AppText::overline()));
    // The word for a nameless party is translated here, because dataLabel() shows its text as it
    // is.
    auto* partyName = dataLabel(hasNoPartyName(store, doc) ? trText(QStringLiteral("Customer"))
                                                           : BillingStore::billPartyName(store, doc),
                                AppText::bodyStrong());
    partyName->setObjectName(QStringLiteral("documentPartyName"));
    billTo->addWidget(partyName);
    if (party && !party->phone.isEmpty())
        billTo->addWidget(dataLabel(party->phone, small));
    if (party && !party->address.trimmed().isEmpty())
        billTo->addWidget(dataLabel(party->address.trimmed(), small));
    if (!customerGstin.isEmpty()) {
        auto* gstin = labelled(trKey(QStringLiteral("GSTIN: %1")), customerGstin, small);
        gstin->setObjectName(QStringLiteral("documentCustomerGstin"));
        billTo->addWidget(gstin);
    }
    if (doc.includeGst)
        billTo->addWidget(labelled(trKey(QStringLiteral("Place of supply: %1")), doc.placeOfSupply, small));
    partyRow->addLayout(billTo, 1);
    auto* numbers = new QVBoxLayout;
    numbers->setSpacing(AppSpacing::s2);
    // Adds one caption and value, pushed to the right by the leading stretch. Lines appear in the
    // order of the calls.
    const auto numberLine = [&](const QString& english, const QString& value) {
        auto* line = new QHBoxLayout;
        line->setSpacing(AppSpacing::s8);
        line->addStretch(1);
        line->addWidget(caption(english, AppText::caption()));
        auto* shown = dataLabel(value, AppText::bodyStrong(), Qt::AlignRight);
        shown->setWordWrap(false);
        line->addWidget(shown);
        numbers->addLayout(line);
    };
    numberLine(doc.isEstimate ? trKey(QStringLiteral("Estimate no.")) : trKey(QStringLiteral("Invoice no.")),
               doc.number);
    numberLine(trKey(QStringLiteral("Date")), formatDate(doc.date));
    // A due date belongs to a bill and a validity date to an estimate, so at most one of the two
    // lines appears, and only if its date is set.
    if (!doc.isEstimate && doc.dueDate)
        numberLine(trKey(QStringLiteral("Due date")), formatDate(*doc.dueDate));
    if (doc.isEstimate && doc.validUntil)
        numberLine(trKey(QStringLiteral("Valid till")), formatDate(*doc.validUntil));
    numbers->addStretch(1);
    partyRow->addLayout(numbers);
    col->addLayout(partyRow);

    // Shown only when neither the document nor the party gave a GSTIN, so the box never appears
    // together with a printed number.
    if (customerGstin.isEmpty()) {
        auto* writeIn = new QHBoxLayout;
        writeIn->setSpacing(AppSpacing::s8);
        auto* label = caption(trKey(QStringLiteral("Customer GSTIN:")), AppText::caption());
        label->setObjectName(QStringLiteral("documentGstinWriteIn"));
        writeIn->addWidget(label);
        writeIn->addWidget(new WriteInBox);
        writeIn->addStretch(1);
        col->addLayout(writeIn);
    }

    col->addWidget(itemTable(doc));

    // Totals.
    auto* totals = new QWidget;
    totals->setObjectName(QStringLiteral("documentTotals"));
    totals->setFixedWidth(kTotalsWidth);
    auto* totalRows = new QVBoxLayout(totals);
    totalRows->setContentsMargins(0, 0, 0, 0);
    totalRows->setSpacing(AppSpacing::s4);
    // Adds one line to the totals. `colour` affects the amount only and the caption keeps `style`;
    // `name` becomes the amount's object name.
    const auto totalRow = [&](const QString& english, Money amount, const TextStyle& style, const char* name,
                              std::optional<QColor> colour = std::nullopt) {
        auto* line = new QHBoxLayout;
        line->addWidget(caption(english, style));
        line->addStretch(1);
        auto* value = dataLabel(formatMoney(amount, true), colour ? style.withColor(*colour) : style, Qt::AlignRight);
        value->setWordWrap(false);
        value->setObjectName(QString::fromLatin1(name));
        line->addWidget(value);
        totalRows->addLayout(line);
    };
    const TextStyle plain = AppText::body().withColor(AppColors::inkSoft);
    const TextStyle strong = AppText::bodyStrong();
    // A copy that may be changed, since the round-off is adjusted below before it is shown.
    DocumentSums sums = doc.sums();
    // A document stored under an earlier rule keeps its total; its round-off row carries the
    // difference from today's rows, so they add up to it (as the service's PDF prints it).
    const Money total = doc.total();
    // If today's rows give 118.00 and the document's total is 120.00, the difference of 2.00 is
    // added, and a round-off of 0.30 becomes 2.30. When the two totals agree, this adds zero.
    sums.roundOff += total - sums.total();
    totalRow(trKey(QStringLiteral("Subtotal")), sums.subtotal, plain, "totalSubtotal");
    if (sums.discountTotal > Money())
        totalRow(trKey(QStringLiteral("Item discounts")), -sums.discountTotal, plain, "totalItemDiscounts");
    // Supply between states shows IGST alone, supply within a state CGST and SGST. Without GST no
    // tax row is added.
    if (doc.includeGst && doc.interState) {
        totalRow(trKey(QStringLiteral("IGST")), sums.igst, plain, "totalIgst");
    } else if (doc.includeGst) {
        totalRow(trKey(QStringLiteral("CGST")), sums.cgst, plain, "totalCgst");
        totalRow(trKey(QStringLiteral("SGST")), sums.sgst, plain, "totalSgst");
    }
    if (sums.billDiscount > Money())
        totalRow(trKey(QStringLiteral("Discount")), -sums.billDiscount, plain, "totalDiscount");
    // Tested after the adjustment above, so the row also appears when the document had no
    // round-off of its own but its total differs from today's rows.
    if (!sums.roundOff.isZero())
        totalRow(trKey(QStringLiteral("Round off")), sums.roundOff, plain, "totalRoundOff");
    totalRows->addWidget(divider());
    totalRow(trKey(QStringLiteral("Total")), total, strong, "totalTotal");
    const BillingBill money(doc);
    // Payments are shown only for a bill that has received something. What was received is shown
    // as a negative amount below the total, and the balance follows it.
    if (!doc.isEstimate && money.received() > Money()) {
        totalRow(trKey(QStringLiteral("Received")), -money.received(), plain, "totalReceived", AppColors::success);
        const Money due = money.balanceDue();
        // Only a balance above zero gets the danger colour. Zero or less counts as settled and
        // gets the success colour.
        totalRow(trKey(QStringLiteral("Balance due")), due, strong, "totalBalanceDue",
                 due > Money() ? AppColors::danger : AppColors::success);
    }
    col->addWidget(totals, 0, Qt::AlignRight);

    if (!doc.notes.trimmed().isEmpty()) {
        col->addWidget(caption(trKey(QStringLiteral("NOTES")), AppText::overline()));
        auto* notes = dataLabel(doc.notes.trimmed(), small);
        notes->setObjectName(QStringLiteral("documentNotes"));
        col->addWidget(notes);
    }
    // Terms written on the document replace the shop's, they are not added to them. If both are
    // empty, the heading is left out too.
    const QString ownTerms = doc.termsAndConditions.trimmed();
    if (!ownTerms.isEmpty() || !store.termsAndConditions().isEmpty()) {
        col->addWidget(caption(trKey(QStringLiteral("TERMS & CONDITIONS")), AppText::overline()));
        auto* terms = dataLabel(ownTerms.isEmpty() ? store.termsAndConditions() : ownTerms, small);
        terms->setObjectName(QStringLiteral("documentTerms"));
        col->addWidget(terms);
    }
    col->addWidget(caption(trKey(QStringLiteral("AMOUNT IN WORDS")), AppText::overline()));
    // Words of the document itself, like its number: the same in every language.
    auto* words = dataLabel(amountInWords(total), AppText::bodyStrong());
    words->setObjectName(QStringLiteral("documentAmountInWords"));
    col->addWidget(words);
    if (doc.isEstimate) {
        auto* note = caption(trKey(QStringLiteral("This is an estimate, not a tax invoice.")), AppText::caption());
        note->setObjectName(QStringLiteral("documentEstimateNote"));
        col->addWidget(note);
    }

    col->addWidget(divider());
    auto* footer = new QHBoxLayout;
    auto* brand = new QVBoxLayout;
    brand->setSpacing(AppSpacing::s2);
    brand->addWidget(caption(trKey(QStringLiteral("By Mintora")), AppText::bodyStrong().withColor(AppColors::brand)));
    brand->addWidget(caption(doc.isEstimate
                                 ? trKey(QStringLiteral("This is Computer Generated Estimate, signature not required"))
                                 : trKey(QStringLiteral("This is Computer Generated Invoice, signature not required")),
                             AppText::caption()));
    footer->addLayout(brand, 1);
    auto* sign = new QVBoxLayout;
    sign->setSpacing(0);
    // The same seller name as in the letterhead, so an issued document is signed for by the seller
    // it was issued by.
    sign->addWidget(labelled(trKey(QStringLiteral("For %1")), seller.name, AppText::bodyStrong()), 0, Qt::AlignRight);
    // Keeps an empty space between the shop's name and the caption for a signature.
    sign->addSpacing(kSignatureSpace);
    sign->addWidget(caption(trKey(QStringLiteral("Authorized Signatory")), AppText::caption(), Qt::AlignRight), 0,
                    Qt::AlignRight);
    footer->addLayout(sign);
    col->addLayout(footer);

    // The content joins the page's layout only now that it is complete.
    column_->addWidget(content_);
    // A child created after its parent became visible starts out hidden in Qt, which is the case
    // on every rebuild of a page already on screen.
    content_->show();
    // Tells the surrounding layout that the size hint may have changed, since another document can
    // be taller or shorter.
    updateGeometry();
}

// Paints the card that the content lies on; Qt draws the child widgets afterwards, on top of it.
void InvoiceDocument::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A soft shadow one pixel under the card, then the white card with its thin border.
    QColor shade = AppColors::border;
    shade.setAlphaF(0.6);
    // Smooths the rounded corners of the shadow.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(shade);
    // The shadow starts one pixel lower and the card ends one pixel higher. At a height of 100 the
    // card covers the first 99 pixels and the shadow shows in the last one. The shadow has to be
    // drawn first, or it would cover the card.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0, 1, 0, 0), AppRadius::brLg, AppRadius::brLg);
    paintBorderedBox(painter, rect().adjusted(0, 0, 0, -1), AppColors::surface, AppColors::border, AppRadius::brLg);
}

}  // namespace billing
