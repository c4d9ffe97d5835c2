/*
 * Draws three parts of a transaction form: a field that picks a party, a two-way direction switch,
 * and a box of totals. The picker and the switch report a tap through a callback and leave their
 * own look alone, so the owner has to push the new value back through setValue before it shows.
 * The totals box goes the other way: it takes a TxMeta, turns it into label and value strings with
 * totalsRows, and builds a widget for each pair. Rows are thrown away and built again on each
 * change, while the picker and the switch keep their widgets and restyle them.
 */
#include "features/transactions/tx_form_controls.h"

#include "features/transactions/party_choice_list.h"
#include "i18n/i18n.h"
#include "state/demo_store.h"
#include "ui/accessibility.h"
#include "ui/app_button.h"
#include "ui/avatar_initials.h"
#include "ui/bordered_box.h"
#include "ui/dialog.h"
#include "ui/fields/field_box.h"
#include "ui/fields/field_label.h"
#include "ui/fields/field_style.h"
#include "ui/icons/app_icon.h"
#include "ui/overlay_route.h"
#include "ui/status_badge.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_radius.h"
#include "ui/tokens/app_sizes.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tokens/format.h"
#include "ui/tr.h"
#include "ui/ui_guard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace transactions {
namespace {

constexpr int kAvatar = 24;
// Used for both the minimum height and the size hint of a half, so the two must stay equal for the
// fixed vertical policy to give this height.
constexpr int kHalfHeight = 44;
constexpr int kIconSize = 18;

}  // namespace

// ---- PartyPickerField ----

PartyPickerField::PartyPickerField(std::shared_ptr<DemoStore> store, std::optional<QString> value,
                                   std::function<void(const QString&)> onChanged, const QString& label, QWidget* parent)
    : QWidget(parent), store_(std::move(store)), value_(std::move(value)), onChanged_(std::move(onChanged))
{
    setObjectName(QStringLiteral("partyPickerField"));
    box_ = new FieldBox;
    box_->setObjectName(QStringLiteral("partyPickerBox"));
    // The avatar, name and badge start empty here; refresh() at the end of the constructor gives
    // them their first content.
    avatar_ = new AvatarInitials(QString(), kAvatar);
    name_ = new Tr(UiText(), AppText::body());
    name_->setElideMode(Qt::ElideRight);
    badge_ = new StatusBadge(UiText(), BadgeTone::brand);
    box_->row()->addWidget(avatar_);
    box_->row()->addWidget(name_, 1);
    box_->row()->addWidget(badge_);
    auto* chevron = new QLabel;
    chevron->setPixmap(icons::toQIcon(AppIcon("unfold_more"), AppColors::muted).pixmap(kIconSize, kIconSize));
    box_->row()->addWidget(chevron);
    label_ = new FieldLabel;
    label_->setRequired(true);
    label_->setChild(box_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(label_);
    // choose() is a coroutine, so its task is handed to QCoro::connect with this field as context;
    // the empty callback is there because the result has no further use.
    connect(box_, &FieldBox::tapped, this, [this] { QCoro::connect(choose(), this, [] {}); });
    label_->setLabel(UiText(label));
    refresh();
}

void PartyPickerField::setValue(const std::optional<QString>& value)
{
    // Does not call onChanged_, so an owner can set the value from inside that callback without
    // starting a loop.
    value_ = value;
    refresh();
}

void PartyPickerField::setError(const std::optional<UiText>& error)
{
    error_ = error;
    refresh();
}

QString PartyPickerField::shownName() const
{
    // With no party found this is the placeholder sentence, not an empty string.
    return name_->text();
}

void PartyPickerField::refresh()
{
    // An id the store does not find looks the same as no choice: placeholder text, no avatar, no
    // badge. value_ still keeps that id and is passed on to the list when it opens.
    const PartyPtr party = value_ ? store_->partyFor(*value_) : nullptr;
    avatar_->setVisible(party != nullptr);
    badge_->setVisible(party != nullptr);
    if (party) {
        avatar_->setName(party->name);
        name_->setTextStyle(AppText::body().withColor(AppColors::ink));
        name_->setText(UiText::asIs(party->name));
        const bool customer = party->kind == PartyKind::customer;
        badge_->setLabel(customer ? UiText(u"Customer") : UiText(u"Supplier"));
        badge_->setTone(customer ? BadgeTone::brand : BadgeTone::info);
    } else {
        name_->setTextStyle(AppText::body().withColor(AppColors::muted));
        name_->setText(u"Choose a customer or supplier");
    }
    // The box gets only the fact that there is an error, the label gets its words; both are set on
    // each refresh so that clearing the error clears both.
    box_->setError(error_.has_value());
    label_->setError(error_);
}

QCoro::Task<> PartyPickerField::choose()
{
    // Taken before the first co_await, because the field can be destroyed while the dialog or the
    // list is open.
    const UiGuard<PartyPickerField> field(this);
    // With no parties there is nothing to list, so a dialog explains what to do first and the task
    // ends without reporting a choice.
    if (store_->parties().isEmpty()) {
        auto* body =
            new Tr(u"Add a customer or supplier first, then record a transaction against them.", AppText::body());
        body->setWordWrap(true);
        auto* gotIt = new AppButton(u"Got it", AppButtonVariant::primary, AppButtonSize::md);
        gotIt->setObjectName(QStringLiteral("noPartiesGotIt"));
        gotIt->setOnPressed([gotIt] { closeOverlay(gotIt); });
        AppDialogOptions options{.actions = {gotIt}};
        co_await showAppDialog<bool>(this, body, UiText(u"No customers or suppliers yet"), AppSizes::dialog420,
                                     std::move(options));
        co_return;
    }
    const std::optional<QString> chosen = co_await choosePartyFromList(this, store_, value_);
    // The guard is tested before any member is touched. An empty choice means that nothing was
    // picked, and the present value stays.
    if (!field || !chosen)
        co_return;
    // The callback is copied to a local first, so it outlives the field should the call lead to
    // the field being destroyed. value_ is not changed here; that is left to the owner.
    const auto report = field->onChanged_;
    if (report)
        report(*chosen);
}

// ---- DirectionToggle ----

// One of the two directions, named by its caption as read (not upper-cased).
DirectionHalf::DirectionHalf(bool got, QWidget* parent) : Interactive(parent, accessibility::Role::radio), got_(got)
{
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(kHalfHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // paintEvent reads the hover and focus state directly, so a change of state needs only a
    // repaint.
    connect(this, &Interactive::stateChanged, this, [this] { update(); });
    retranslate(this, [this] { update(); });
    accessibility::setNameSource(this, [this] { return caption_.shown(); });
}

void DirectionHalf::setCaption(const UiText& caption)
{
    caption_ = caption;
    update();
}

void DirectionHalf::setSelected(bool selected)
{
    // Changes this half alone; DirectionToggle::setValue sets both, which keeps exactly one
    // selected.
    selected_ = selected;
    accessibility::setChecked(this, selected);
    update();
}

QString DirectionHalf::shownText() const
{
    return caption_.shown().toUpper();
}

QSize DirectionHalf::sizeHint() const
{
    return {160, kHalfHeight};
}

void DirectionHalf::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tone = got_ ? AppColors::success : AppColors::danger;
    QColor fill = AppColors::white;
    QColor border = focused() ? AppColors::ink : AppColors::borderStrong;
    QColor ink = AppColors::muted;
    qreal borderWidth = 1;
    // The order matters: a selected half keeps its tone even when disabled, and hover shows only
    // on a half that is enabled and not selected.
    if (selected_) {
        fill = got_ ? AppColors::successSoft : AppColors::dangerSoft;
        // The chosen half has no focus look of its own: the kit's brand outline shows it.
        border = focused() ? AppColors::brand : tone;
        ink = tone;
        borderWidth = focused() ? 2 : 1.5;
    } else if (!isEnabled()) {
        // Shown, not to be changed: as a field turned off.
        fill = AppColors::surfaceMuted;
        border = AppColors::border;
        ink = AppColors::faint;
    } else if (hovered()) {
        fill = AppColors::hover;
    }
    painter.setPen(QPen(border, borderWidth));
    painter.setBrush(fill);
    // A pen is centred on its path, so the rectangle shrinks by half the pen width to keep the
    // border inside the widget: a width of 2 gives an inset of 1.
    const qreal inset = borderWidth / 2;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), AppRadius::br, AppRadius::br);

    const TextStyle style = AppText::bodyStrong().withColor(ink);
    const QFont font = style.font();
    const QString text = shownText();
    const qreal textWidth = QFontMetricsF(font).horizontalAdvance(text);
    const qreal total = kIconSize + AppSpacing::s6 + textWidth;
    // Icon, gap and text are centred as one group. With a width of 160, a gap of 6 and text 60
    // wide, the group is 18 + 6 + 60 = 84 and starts at 38.
    const qreal left = (width() - total) / 2;
    icons::paint(painter, QRectF(left, (height() - kIconSize) / 2.0, kIconSize, kIconSize),
                 got_ ? AppIcon("south") : AppIcon("north"), kIconSize, ink);
    painter.setFont(font);
    painter.setPen(ink);
    // The extra pixel of width keeps rounding of the measured text from cutting its last letter.
    painter.drawText(QRectF(left + kIconSize + AppSpacing::s6, 0, textWidth + 1, height()),
                     Qt::AlignVCenter | Qt::AlignLeft, text);
}

DirectionToggle::DirectionToggle(bool supplier, bool value, std::function<void(bool)> onChanged, QWidget* parent)
    : QWidget(parent), supplier_(supplier)
{
    setObjectName(QStringLiteral("directionToggle"));
    got_ = new DirectionHalf(true);
    got_->setObjectName(QStringLiteral("directionGot"));
    gave_ = new DirectionHalf(false);
    gave_->setObjectName(QStringLiteral("directionGave"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(AppSpacing::s10);
    row->addWidget(got_, 1);
    row->addWidget(gave_, 1);
    // Each half holds its own copy of the callback and reports a fixed value, true here and false
    // for the other. The selection does not move until setValue is called.
    got_->setOnTap([onChanged] {
        if (onChanged)
            onChanged(true);
    });
    gave_->setOnTap([onChanged] {
        if (onChanged)
            onChanged(false);
    });
    setSupplier(supplier);
    setValue(value);
}

void DirectionToggle::setSupplier(bool supplier)
{
    // Only the captions depend on the supplier flag. The value keeps its meaning: true selects the
    // first half, read as "Payment" for a supplier and "You Got" otherwise.
    supplier_ = supplier;
    got_->setCaption(supplier ? UiText(u"Payment") : UiText(u"You Got"));
    gave_->setCaption(supplier ? UiText(u"Purchase") : UiText(u"You Gave"));
}

void DirectionToggle::setValue(bool value)
{
    got_->setSelected(value);
    gave_->setSelected(!value);
}

// ---- TotalsBreakdown ----

QList<QPair<QString, QString>> totalsRows(const TxMeta& meta, const QString& title)
{
    QList<QPair<QString, QString>> rows;
    const LineTax split = meta.gstSplit();
    const Money gst = split.total();
    // Any GST at all switches this flag on for the total as well, so the total is formatted the
    // same way as the tax rows above it.
    const bool paise = !gst.isZero();
    if (meta.category != TxCategory::simple)
        rows.append({trText(QStringLiteral("Subtotal")), formatMoney(meta.subtotal)});
    if (meta.category == TxCategory::itemized && meta.discount > 0)
        rows.append({trText(QStringLiteral("Discount")), QStringLiteral("-") + formatMoney(meta.discount)});
    if (meta.category == TxCategory::gst) {
        // The rate is split evenly between the two taxes, so 5 gives 2.5 for each label. The
        // number is filled in after translation, so one text serves all rates.
        const QString half = formatGstNumber(meta.gstRate / 2);
        rows.append({trText(QStringLiteral("CGST (%1%)")).arg(half), formatMoney(split.cgst, paise)});
        rows.append({trText(QStringLiteral("SGST (%1%)")).arg(half), formatMoney(split.sgst, paise)});
    }
    // Unlike the gst category, which lists both taxes even at zero, an itemized entry lists them
    // only when there is tax, and without a rate.
    if (meta.category == TxCategory::itemized && gst > Money()) {
        rows.append({trText(QStringLiteral("CGST")), formatMoney(split.cgst, true)});
        rows.append({trText(QStringLiteral("SGST")), formatMoney(split.sgst, true)});
    }
    // The total must stay the last row, since rebuild() recognises it by position.
    rows.append({trText(title), formatMoney(meta.total(), paise)});
    return rows;
}

TotalsBreakdown::TotalsBreakdown(const TxMeta& meta, const QColor& totalColor, const QString& title, QWidget* parent)
    : QWidget(parent), meta_(meta), totalColor_(totalColor), title_(title)
{
    setObjectName(QStringLiteral("totalsBreakdown"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(AppSpacing::s16, AppSpacing::s14, AppSpacing::s16, AppSpacing::s14);
    column_->setSpacing(AppSpacing::s8);
    // The rows hold text that is already translated, so a new language needs them built again, not
    // just repainted.
    retranslate(this, [this] { rebuild(); });
}

void TotalsBreakdown::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintBorderedBox(painter, rect(), AppColors::surfaceMuted, AppColors::border, AppRadius::brLg);
}

void TotalsBreakdown::show(const TxMeta& meta, const QColor& totalColor, const QString& title)
{
    meta_ = meta;
    totalColor_ = totalColor;
    title_ = title;
    rebuild();
}

void TotalsBreakdown::rebuild()
{
    while (QLayoutItem* item = column_->takeAt(0)) {
        // Hidden at once: a row waiting for its deletion must not show under the new ones.
        if (QWidget* gone = item->widget()) {
            gone->hide();
            gone->deleteLater();
        }
        // takeAt hands over the layout item, and deleting it does not delete its widget, which is
        // why the widget is disposed of separately above.
        delete item;
    }
    rows_ = totalsRows(meta_, title_);
    for (int i = 0; i < rows_.size(); ++i) {
        const bool total = i == rows_.size() - 1;
        // A simple entry has the total as its only row, so there is nothing to divide it from.
        if (total && meta_.category != TxCategory::simple) {
            auto* divider = new QWidget;
            divider->setFixedHeight(1);
            divider->setAutoFillBackground(true);
            QPalette palette = divider->palette();
            palette.setColor(QPalette::Window, AppColors::border);
            divider->setPalette(palette);
            column_->addWidget(divider);
        }
        auto* line = new QWidget;
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        // A discount is known by the minus sign that totalsRows puts in front. The total is left
        // out of the test, so a total that starts with a minus keeps totalColor_.
        const bool discount = !total && rows_[i].second.startsWith(QLatin1Char('-'));
        TextStyle valueStyle = AppText::body().withColor(discount ? AppColors::success : AppColors::ink);
        TextStyle labelStyle = AppText::body().withColor(AppColors::muted);
        if (total) {
            labelStyle = AppText::bodyStrong();
            valueStyle = AppText::kpi().withColor(totalColor_);
        }
        row->addWidget(plainTextLabel(rows_[i].first, labelStyle), 1);
        auto* value = plainTextLabel(rows_[i].second, valueStyle);
        value->setObjectName(total ? QStringLiteral("totalsTotal") : QString());
        row->addWidget(value);
        column_->addWidget(line);
    }
}

}  // namespace transactions
