/*
 * Defines the columns of the payments table, its row actions and two buttons that are painted into
 * cells, not made as widgets. The cells look parties up in the index behind parties_, which
 * setParties refills, so it must be set before the rows it describes. paintButtons records in
 * drawn_ where each payment's buttons went; buttonAt reads those rectangles for the mouse, and
 * eventFilter turns a release on one into the complete or cancel action. A button therefore
 * answers only after it has been painted.
 */
#include "features/payments/payments_table.h"

#include "features/payments/payment_rules.h"
#include "i18n/i18n.h"
#include "state/payment_meta.h"
#include "ui/app_button.h"
#include "ui/money_text.h"
#include "ui/table/table_view.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_radius.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tokens/format.h"

#include <QMouseEvent>
#include <QPainter>

namespace payments {
namespace {

constexpr int kAvatar = 30;
constexpr qreal kStatusWidth = 116;
constexpr qreal kAmountWidth = 104;
constexpr qreal kButtonsWidth = 150;

// The order must match the appends in columns(), because the constructor passes dateColumn as a
// column index: it is 2, and the date is appended third.
enum Column { partyColumn, methodColumn, dateColumn, referenceColumn, statusColumn, amountColumn, buttonsColumn };

// Decides both whether buttons are painted and whether a click can find them, so the two cannot
// disagree.
bool scheduled(const PaymentPtr& payment)
{
    return payment->status == QLatin1String("Scheduled");
}

// Direction and kind are read apart, so money back from a supplier gives "Received from supplier".
// A removed party is null and reads as a customer.
QString partyCaption(const DemoPayment& payment, const PartyPtr& party)
{
    const bool supplier = party && party->kind == PartyKind::supplier;
    if (payment.direction == QLatin1String("Received"))
        return supplier ? trText(QStringLiteral("Received from supplier"))
                        : trText(QStringLiteral("Received from customer"));
    return supplier ? trText(QStringLiteral("Paid to supplier")) : trText(QStringLiteral("Paid to customer"));
}

// A small button drawn in the table's cell, in the look the kit's button has at rest.
void paintButton(QPainter& painter, const QRect& rect, const QString& label, AppButtonVariant variant,
                 const QFont& font)
{
    const AppButton::Look look = AppButton::lookFor(variant, AppButton::State{.hasAction = true});
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(look.border.alpha() > 0 ? QPen(look.border, look.borderWidth) : Qt::NoPen);
    painter.setBrush(look.fill);
    // Half a pixel inward on each side puts a one pixel outline on whole pixels: a box from 10 to
    // 70 is stroked at 10.5 and 69.5, which keeps the line sharp and inside the box.
    painter.drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), AppRadius::br, AppRadius::br);
    painter.setFont(font);
    painter.setPen(look.content);
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, label);
}

}  // namespace

// The base starts without columns because columns() copies parties_, a member that is not
// constructed until the base is.
PaymentsTable::PaymentsTable(PaymentRowActions actions, QWidget* parent)
    : AppTable<PaymentPtr>({}, {}, parent), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("paymentsTable"));
    setColumns(columns());
    setRowActions(QList<AppRowAction<PaymentPtr>>{
        {AppIcon("receipt_long"), u"View receipt",
         [this](const PaymentPtr& p) {
             // The handler is copied before the call, so it lives through it even if the table
             // goes away meanwhile; an unset one makes the action do nothing.
             if (auto open = actions_.open)
                 open(p);
         }},
        {AppIcon("edit"), u"Edit",
         [this](const PaymentPtr& p) {
             if (auto edit = actions_.edit)
                 edit(p);
         }},
        {AppIcon("delete_outline"), u"Delete",
         [this](const PaymentPtr& p) {
             if (auto remove = actions_.remove)
                 remove(p);
         },
         true},
    });
    setOnRowTap([this](const PaymentPtr& p) {
        if (auto open = actions_.open)
            open(p);
    });
    // Newest first, as the rows come; the user may sort by any other heading.
    setInitialSort(dateColumn, false);
    // A Qt item view receives its mouse events on the viewport, so that is the widget to watch.
    view()->viewport()->installEventFilter(this);
}

// Writes into the index the column closures already share, so names change without new columns. It
// asks for no repaint itself; the page sets the rows right after.
void PaymentsTable::setParties(PartyIndex parties)
{
    *parties_ = std::move(parties);
}

QList<AppColumn<PaymentPtr>> PaymentsTable::columns()
{
    const std::shared_ptr<PartyIndex> parties = parties_;
    QList<AppColumn<PaymentPtr>> columns;
    columns.append({.label = u"Party",
                    .cell =
                        [parties](const PaymentPtr& p) {
                            const PartyPtr party = parties->partyFor(p->partyId);
                            TableCell cell;
                            cell.text = party ? party->name : trText(QStringLiteral("Removed party"));
                            cell.style = AppText::bodyStrong();
                            cell.secondary = partyCaption(*p, party);
                            cell.picture = TablePicture::avatar(party ? party->name : QStringLiteral("?"), kAvatar);
                            return cell;
                        },
                    .flex = 3,
                    .sortKey =
                        [parties](const PaymentPtr& p) {
                            // Lower-cased so that capitals do not split the order; a removed party
                            // sorts as empty text, not under the words shown for it.
                            const PartyPtr party = parties->partyFor(p->partyId);
                            return QVariant(party ? party->name.toLower() : QString());
                        }});
    columns.append({.label = u"Method",
                    .cell =
                        [](const PaymentPtr& p) {
                            TableCell cell{UiText(payModeLabel(p->mode))};
                            cell.icon = modeIcon(p->mode);
                            cell.iconColor = AppColors::muted;
                            return cell;
                        },
                    .flex = 2,
                    .sortKey = [](const PaymentPtr& p) { return QVariant(p->mode); }});
    columns.append({.label = u"Date",
                    .cell = [](const PaymentPtr& p) { return TableCell::plain(formatDate(p->date)); },
                    .flex = 2,
                    .sortKey = [](const PaymentPtr& p) { return QVariant(p->date.toMSecsSinceEpoch()); }});
    columns.append({.label = u"Reference",
                    .cell =
                        [](const PaymentPtr& p) {
                            const QString text = !p->reference.isEmpty() ? p->reference
                                : !p->notes.isEmpty()                    ? p->notes
                                                                         : QStringLiteral("-");
                            return TableCell::styled(text, AppText::body().withColor(AppColors::muted));
                        },
                    .flex = 2});
    columns.append(
        {.label = u"Status",
         .cell = [](const PaymentPtr& p) { return TableCell::badge(UiText(p->status), statusTone(p->status), true); },
         .width = kStatusWidth,
         .sortKey = [](const PaymentPtr& p) { return QVariant(p->status); }});
    columns.append(
        {.label = u"Amount",
         .cell =
             [](const PaymentPtr& p) {
                 // The direction gives the sign: 250 paid becomes -250. The sort key below uses
                 // the plain amount, so 900 paid counts as more than 500 received.
                 const double signedAmount = p->direction == QLatin1String("Received") ? p->amount : -p->amount;
                 // Only a completed payment moved money: only it is coloured by sign.
                 const bool completed = p->status == QLatin1String("Completed");
                 const MoneyTextOptions options{.colorBySign = completed, .showPlus = true};
                 return TableCell::styled(MoneyText::textFor(signedAmount, options),
                                          AppText::bodyStrong().withColor(
                                              completed ? MoneyText::colorFor(signedAmount, options) : AppColors::ink));
             },
         .width = kAmountWidth,
         .alignment = Qt::AlignRight | Qt::AlignVCenter,
         .sortKey = [](const PaymentPtr& p) { return QVariant(p->amount); }});
    columns.append({.label = {},
                    .cell =
                        [this](const PaymentPtr& p) {
                            TableCell cell;
                            if (scheduled(p)) {
                                // The closure keeps its own copy of the payment pointer, so
                                // painting does not depend on the row list; other statuses leave
                                // the cell blank.
                                cell.paint = [this, p](QPainter& painter, const QRect& box) {
                                    paintButtons(painter, box, p);
                                };
                                cell.spoken = UiText::asIs(trText(QStringLiteral("Complete")) + QStringLiteral(", ") +
                                                           trText(QStringLiteral("Cancel")));
                            }
                            return cell;
                        },
                    .width = kButtonsWidth,
                    .alignment = Qt::AlignRight | Qt::AlignVCenter});
    return columns;
}

void PaymentsTable::paintButtons(QPainter& painter, const QRect& box, const PaymentPtr& payment) const
{
    const AppButton::Metrics metrics = AppButton::metricsFor(AppButtonSize::sm);
    const QFont font = AppText::label().withWeight(600).font();
    const QFontMetrics fm(font);
    const QString complete = trText(QStringLiteral("Complete"));
    const QString cancel = trText(QStringLiteral("Cancel"));
    // QRect::center rounds down for an even height, hence the 1: with a box from 0 to 39 and a
    // button 28 high the middle is 19, and 19 - 14 + 1 gives 6, which leaves six pixels above and
    // below.
    const int top = box.center().y() - metrics.height / 2 + 1;
    const int cancelWidth = fm.horizontalAdvance(cancel) + 2 * metrics.inset;
    const int completeWidth = fm.horizontalAdvance(complete) + 2 * metrics.inset;
    // QRect::right is the last pixel inside, so 1 is added: in a box 150 wide from 0, a button of
    // 60 starts at 90. Cancel is placed first because the other button is measured from its left
    // edge.
    const QRect cancelRect(box.right() + 1 - cancelWidth, top, cancelWidth, metrics.height);
    const QRect completeRect(cancelRect.left() - AppSpacing::s6 - completeWidth, top, completeWidth, metrics.height);
    paintButton(painter, completeRect, complete, AppButtonVariant::secondary, font);
    paintButton(painter, cancelRect, cancel, AppButtonVariant::ghost, font);
    // Kept by payment id and not by row, so sorting does not hand one payment the buttons of
    // another; each repaint overwrites the old place.
    drawn_.insert(payment->id, Drawn{completeRect, cancelRect});
}

QRect PaymentsTable::completeRect(const QString& paymentId) const
{
    // A payment whose buttons were never painted gives a null rectangle, which contains no point.
    return drawn_.value(paymentId).complete;
}

QRect PaymentsTable::cancelRect(const QString& paymentId) const
{
    return drawn_.value(paymentId).cancel;
}

// The pointer returned refers to the table's own row, so it holds only until the rows change.
// `complete` is written only when a button is hit.
const PaymentPtr* PaymentsTable::buttonAt(const QPoint& point, bool* complete) const
{
    const QModelIndex index = view()->indexAt(point);
    if (!index.isValid() || index.row() >= rows().size())
        return nullptr;
    const PaymentPtr& payment = rowAt(index.row());
    // drawn_ still holds a payment's rectangles after it is completed or cancelled, so the status
    // is tested too and the old places do not answer.
    if (!scheduled(payment) || !drawn_.contains(payment->id))
        return nullptr;
    const Drawn drawn = drawn_.value(payment->id);
    if (drawn.complete.contains(point)) {
        *complete = true;
        return &payment;
    }
    if (drawn.cancel.contains(point)) {
        *complete = false;
        return &payment;
    }
    return nullptr;
}

bool PaymentsTable::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == view()->viewport() &&
        (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
         type == QEvent::MouseButtonDblClick)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        bool complete = false;
        const PaymentPtr* found =
            mouse->button() == Qt::LeftButton ? buttonAt(mouse->position().toPoint(), &complete) : nullptr;
        if (found) {
            // The button's click is the button's alone: the row's own tap never sees it.
            if (type == QEvent::MouseButtonRelease) {
                const PaymentPtr payment = *found;  // the action may rebuild the rows
                const auto action = complete ? actions_.complete : actions_.cancel;
                if (action)
                    action(payment);
            }
            // Press and double click on a button are taken as well, without running anything; let
            // through, they would reach the row beneath.
            return true;
        }
    }
    return AppTable<PaymentPtr>::eventFilter(watched, event);
}

}  // namespace payments
