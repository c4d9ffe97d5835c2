/*
 * Builds the product sheet's body as a throwaway widget tree: a store, extras or language change,
 * a new tab or a new reason ends in rebuild(), which reads the product again and replaces the old
 * tree. What must outlive a rebuild is therefore kept in the body itself, namely the tab, the
 * chosen reason and the product id. Controls inside the tree that cause a rebuild queue it, so
 * that they are not torn down in their own callback. Edits, labels and stock changes run as
 * detached tasks, and their results come back through the change signals.
 */
#include "features/products/product_detail.h"

#include "core/detached_task.h"
#include "features/products/catalog_model.h"
#include "features/products/detail_model.h"
#include "features/products/products.h"
#include "features/products/product_thumb.h"
#include "features/products/stock_badge.h"
#include "i18n/i18n.h"
#include "state/demo_store.h"
#include "state/product_meta.h"
#include "ui/app_button.h"
#include "ui/app_panel.h"
#include "ui/dropdown.h"
#include "ui/empty_state.h"
#include "ui/fields/field_style.h"
#include "ui/flow_layout.h"
#include "ui/focus_rule.h"
#include "ui/overlay_route.h"
#include "ui/segmented_tabs.h"
#include "ui/side_sheet.h"
#include "ui/status_badge.h"
#include "ui/table/app_table.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tokens/format.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace products {
namespace {

constexpr int kSheetWidth = 680;
constexpr int kThumbSide = 64;
constexpr qreal kThumbRadius = 12;
constexpr int kReasonWidth = 170;
constexpr int kRecentMovements = 3;

QString orNotSet(const QString& text)
{
    return text.isEmpty() ? trText(QStringLiteral("Not set")) : text;
}

QColor stockColor(StockState state)
{
    // An untracked product leaves the switch by its break and gets the muted colour below, as
    // would a value outside the enumerators.
    switch (state) {
    case StockState::ok: return AppColors::success;
    case StockState::low: return AppColors::warning;
    case StockState::out: return AppColors::danger;
    case StockState::notTracked: break;
    }
    return AppColors::muted;
}

// Rows of InfoRows; the last one has no divider.
QWidget* rows(const QList<std::function<InfoRow*(bool last)>>& makers)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The makers are called here, before rows() returns, which is why overview() can hand over
    // lambdas that capture its locals by reference. Keeping them for a later call would leave
    // those references dangling. With three makers, only the one at index 2 is told that it is
    // last.
    for (int i = 0; i < makers.size(); ++i)
        column->addWidget(makers[i](i == makers.size() - 1));
    return box;
}

}  // namespace

ProductDetailBody::ProductDetailBody(std::shared_ptr<DemoStore> store, QString productId, QWidget* sheet,
                                     QWidget* parent)
    : QWidget(parent), store_(std::move(store)), productId_(std::move(productId)), sheet_(sheet)
{
    setObjectName(QStringLiteral("productDetail"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    // With this body as the receiver, Qt drops both connections when it is destroyed, so a later
    // store or extras change cannot reach a closed sheet.
    connect(store_.get(), &DemoStore::changed, this, &ProductDetailBody::rebuild);
    connect(&ProductMeta::instance(), &ProductMeta::changed, this, &ProductDetailBody::rebuild);
    retranslate(this, [this] { rebuild(); });
}

// Rebuilds even when the tab stays the same. Since that retires the tab bar and the "View stock
// history" button, callbacks of those controls must queue this call rather than make it directly.
void ProductDetailBody::setTab(DetailTab tab)
{
    tab_ = tab;
    rebuild();
}

void ProductDetailBody::setReason(const QString& reason)
{
    // An empty reason means no filter. The dropdown's callback passes an empty string when it has
    // no value, so that case ends up as "All" too.
    reason_ = reason.isEmpty() ? QStringLiteral("All") : reason;
    rebuild();
}

void ProductDetailBody::rebuild()
{
    // Taken before the old content is hidden, because Qt moves the focus away from a widget that
    // is being hidden.
    const focus_rule::HeldFocus held = focus_rule::holdFocus(content_);
    if (content_) {
        // Hiding takes the old tree out of the layout at once, while its deletion waits for the
        // event loop. A direct delete could destroy a widget whose signal or handler is still on
        // the call stack. Until then the old and the new tree are both children of this body.
        content_->hide();
        content_->deleteLater();
    }
    // Looked up by id and not kept as a member, so a reload that replaces the record is picked up,
    // and a deleted product gives null here.
    const ProductPtr product = store_->productFor(productId_);
    if (!product) {
        auto* empty = new EmptyState(u"Product not found.", AppIcon("inventory_2"));
        empty->setObjectName(QStringLiteral("productDetailMissing"));
        empty->setMessage(u"It may have been deleted.");
        // The message becomes the current content like the normal tree does, so the next rebuild
        // removes it, and the product's view comes back if the id is found again.
        content_ = empty;
        column_->addWidget(content_);
        return;
    }
    content_ = new QWidget;
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header(product));
    column->addSpacing(AppSpacing::s12);

    // The product's barcode decides only the wording; both texts start the same action.
    auto* labels =
        new AppButton(product->barcode.isEmpty() ? UiText(u"Generate product QR labels") : UiText(u"Product QR labels"),
                      AppButtonVariant::secondary, AppButtonSize::md);
    labels->setObjectName(QStringLiteral("productDetailLabels"));
    labels->setIcon(AppIcon("qr_code_2"));
    // The lambda holds its own ProductPtr, so the record shown at this rebuild stays alive for the
    // click even if the store has replaced it by then.
    labels->setOnPressed(
        [this, product] { runDetached(showProductLabels(this, store_, product), QStringLiteral("product labels")); });
    column->addWidget(labels, 0, Qt::AlignLeft);
    column->addSpacing(AppSpacing::s20);

    // The number on the history tab counts the product's whole history, whatever reason the table
    // below is filtered by.
    const QList<StockMovement> movements = store_->stockHistoryFor(product->id);
    auto* tabs = new SegmentedTabs<DetailTab>(
        {SegmentOption<DetailTab>{DetailTab::overview, u"Overview"},
         SegmentOption<DetailTab>{DetailTab::history, u"Stock history", std::nullopt, int(movements.size())}},
        tab_, [this](DetailTab tab) {
            // Later: the tabs themselves are rebuilt.
            QMetaObject::invokeMethod(
                this, [this, tab] { setTab(tab); }, Qt::QueuedConnection);
        });
    tabs->setObjectName(QStringLiteral("productDetailTabs"));
    column->addWidget(tabs, 0, Qt::AlignLeft);
    column->addSpacing(AppSpacing::s20);
    // Only the chosen tab's content is built; the other one does not exist until setTab() asks for
    // it.
    column->addWidget(tab_ == DetailTab::overview ? overview(product) : history(product));
    column_->addWidget(content_);
    // A reload while the sheet is open (stock added from it) keeps Tab's order and the focus.
    focus_rule::placeRebuilt(this, content_, held);
}

// The badges combine two sources: the category comes from the product record, while the stock
// state also needs the extras, read again here so that an edit of either shows after the next
// rebuild.
QWidget* ProductDetailBody::header(const ProductPtr& product)
{
    const ProductExtras extras = ProductMeta::instance().of(product->id);
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(AppSpacing::s16);
    auto* thumb = new ProductThumb(kThumbSide, kThumbRadius, productImageUrl(*product));
    thumb->setObjectName(QStringLiteral("productDetailThumb"));
    row->addWidget(thumb, 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(AppSpacing::s6);
    auto* name = new QLabel(product->name);
    name->setObjectName(QStringLiteral("productDetailName"));
    // Plain text keeps a name that contains markup, such as "<b>", from being rendered as rich
    // text by the label.
    name->setTextFormat(Qt::PlainText);
    name->setWordWrap(true);
    applyTextStyle(name, AppText::pageTitle());
    text->addWidget(name);
    auto* badges = new QWidget;
    auto* flow = new FlowLayout(AppSpacing::s8, AppSpacing::s6, badges);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->addWidget(new StatusBadge(UiText(product->category), BadgeTone::info));
    flow->addWidget(new StockBadge(stockState(*product, extras)));
    text->addWidget(badges);
    row->addLayout(text, 1);
    auto* edit = new AppButton(u"Edit product", AppButtonVariant::secondary, AppButtonSize::md);
    edit->setObjectName(QStringLiteral("productDetailEdit"));
    edit->setIcon(AppIcon("edit"));
    edit->setOnPressed([this, product] {
        ProductSheetOptions options;
        options.existing = product;
        // Captures a copy of the QPointer and not this, because deleting the product also triggers
        // a rebuild and may end with the sheet gone. The null check then makes the callback do
        // nothing.
        options.onDeleted = [sheet = sheet_] {
            if (sheet)
                closeOverlay(sheet.data());
        };
        // Opens over the sheet while that exists and over this body otherwise, as the sheet
        // pointer clears itself once its widget is destroyed.
        runDetached(showProductSheet(sheet_ ? sheet_.data() : this, store_, std::move(options)),
                    QStringLiteral("edit product"));
    });
    row->addWidget(edit, 0, Qt::AlignTop);
    return box;
}

// Fills lists of row makers and lets rows() build them, because whether a row is the last one, and
// so has no divider, is known only once the optional rows have been added or left out.
QWidget* ProductDetailBody::overview(const ProductPtr& product)
{
    const ProductExtras extras = ProductMeta::instance().of(product->id);
    const QString unit = extras.unit;
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s16);

    QList<std::function<InfoRow*(bool)>> pricing;
    pricing.append([&](bool last) {
        return new InfoRow(AppIcon("sell"), trKey(QStringLiteral("Sale price")),
                           formatMoney(product->price) + QStringLiteral(" / ") + unit, AppColors::success, last);
    });
    // A purchase price of 0 stands for one that was not entered: the product form stores 0 for an
    // empty or unreadable number.
    pricing.append([&](bool last) {
        return new InfoRow(AppIcon("shopping_cart"), trKey(QStringLiteral("Purchase price")),
                           extras.purchasePrice > 0 ? formatMoney(extras.purchasePrice) + QStringLiteral(" / ") + unit
                                                    : trText(QStringLiteral("Not set")),
                           std::nullopt, last);
    });
    if (const auto margin = marginOf(product->price, extras.purchasePrice)) {
        // Captured by copy, unlike the other makers: the margin's scope ends with this if, but the
        // maker runs later in rows(). A reference would dangle by then. A margin of exactly 0 gets
        // the success colour, and without a margin there is no row.
        pricing.append([margin](bool last) {
            auto* row = new InfoRow(AppIcon("trending_up"), trKey(QStringLiteral("Margin")), marginText(*margin),
                                    margin->amount >= 0 ? AppColors::success : AppColors::danger, last);
            row->setObjectName(QStringLiteral("productDetailMargin"));
            return row;
        });
    }
    pricing.append([&](bool last) {
        auto* row = new InfoRow(AppIcon("percent"), trKey(QStringLiteral("CGST + SGST rate")),
                                extras.gst > 0 ? gstBreakdown(extras.gst) : trText(QStringLiteral("No GST")),
                                std::nullopt, last);
        row->setObjectName(QStringLiteral("productDetailGst"));
        return row;
    });
    auto* pricingPanel = new AppPanel(u"Pricing", rows(pricing));
    column->addWidget(pricingPanel);

    const StockState state = stockState(*product, extras);
    QList<std::function<InfoRow*(bool)>> inventory;
    // These makers capture state, unit and extras by reference, so those locals have to stay in
    // scope until rows(inventory) has run below.
    inventory.append([&](bool last) {
        return new InfoRow(AppIcon("straighten"), trKey(QStringLiteral("Unit")), unit, std::nullopt, last);
    });
    inventory.append([&](bool last) {
        auto* row = new InfoRow(AppIcon("warehouse"), trKey(QStringLiteral("Stock")),
                                extras.trackStock ? QString::number(product->stock) + QLatin1Char(' ') + unit
                                                  : trText(QStringLiteral("Not tracked")),
                                stockColor(state), last);
        row->setObjectName(QStringLiteral("productDetailStock"));
        return row;
    });
    // The alert level is shown only for a tracked product; the stock row above then says "Not
    // tracked" in place of a number.
    if (extras.trackStock) {
        inventory.append([&](bool last) {
            return new InfoRow(AppIcon("notifications_none"), trKey(QStringLiteral("Low stock alert")),
                               QString::number(product->lowStockAt) + QLatin1Char(' ') + unit, std::nullopt, last);
        });
    }
    inventory.append([&](bool last) {
        // Stock × price rounded once, as the insights' inventory value adds it up.
        auto* row = new InfoRow(AppIcon("account_balance_wallet"), trKey(QStringLiteral("Stock value")),
                                formatMoney(Money::times(double(product->stock), product->price)), std::nullopt, last);
        row->setObjectName(QStringLiteral("productDetailStockValue"));
        return row;
    });
    auto* inventoryPanel = new AppPanel(u"Inventory", rows(inventory));
    auto* stockButtons = new QWidget;
    auto* buttonRow = new QHBoxLayout(stockButtons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(AppSpacing::s8);
    auto* in = new AppButton(u"In (purchase)", AppButtonVariant::secondary, AppButtonSize::sm);
    in->setObjectName(QStringLiteral("productDetailStockIn"));
    in->setIcon(AppIcon("add"));
    // The last argument is the direction: true adds stock, false takes it out.
    in->setOnPressed([this, product] {
        runDetached(showStockAdjustDialog(this, store_, product, true), QStringLiteral("add stock"));
    });
    auto* out = new AppButton(u"Out (sold)", AppButtonVariant::secondary, AppButtonSize::sm);
    out->setObjectName(QStringLiteral("productDetailStockOut"));
    out->setIcon(AppIcon("remove"));
    // With a stock below 1 the button gets no handler, as there is nothing to take out. The
    // store's change signal rebuilds this panel, so the test is made again after a stock change:
    // going from 0 to 5 gives the button its handler.
    if (product->stock >= 1) {
        out->setOnPressed([this, product] {
            runDetached(showStockAdjustDialog(this, store_, product, false), QStringLiteral("reduce stock"));
        });
    }
    buttonRow->addWidget(in);
    buttonRow->addWidget(out);
    inventoryPanel->setTrailing(stockButtons);
    column->addWidget(inventoryPanel);

    QList<std::function<InfoRow*(bool)>> details;
    details.append([&](bool last) {
        return new InfoRow(AppIcon("qr_code"), trKey(QStringLiteral("SKU")), orNotSet(extras.sku), std::nullopt, last);
    });
    details.append([&](bool last) {
        return new InfoRow(AppIcon("receipt"), trKey(QStringLiteral("HSN code")), orNotSet(extras.hsn), std::nullopt,
                           last);
    });
    details.append([&](bool last) {
        return new InfoRow(AppIcon("inventory_2"), trKey(QStringLiteral("Batch number")), orNotSet(extras.batchNumber),
                           std::nullopt, last);
    });
    details.append([&](bool last) {
        auto* row = new InfoRow(AppIcon("calendar_today"), trKey(QStringLiteral("Expiry date")), expiryText(extras),
                                std::nullopt, last);
        row->setObjectName(QStringLiteral("productDetailExpiry"));
        return row;
    });
    details.append([&](bool last) {
        return new InfoRow(AppIcon("qr_code_scanner"), trKey(QStringLiteral("Barcode")), orNotSet(extras.barcode),
                           std::nullopt, last);
    });
    details.append([&](bool last) {
        return new InfoRow(AppIcon("notes"), trKey(QStringLiteral("Description")), orNotSet(extras.description),
                           std::nullopt, last);
    });
    column->addWidget(new AppPanel(u"Product details", rows(details)));

    // Takes the first three movements in the store's order. mid() copes with a shorter history:
    // two movements give two rows, and none gives the table's empty text.
    const QList<StockMovement> recent = store_->stockHistoryFor(product->id).mid(0, kRecentMovements);
    auto* recentPanel = new AppPanel(u"Recent stock movement", movementTable(recent, unit));
    recentPanel->setBodyPadding(QMargins());
    auto* viewAll = new AppButton(u"View stock history", AppButtonVariant::ghost, AppButtonSize::sm);
    viewAll->setObjectName(QStringLiteral("productDetailViewHistory"));
    // Queued for the same reason as the tab bar's callback: setTab() retires the tree this button
    // belongs to.
    viewAll->setOnPressed([this] {
        QMetaObject::invokeMethod(
            this, [this] { setTab(DetailTab::history); }, Qt::QueuedConnection);
    });
    recentPanel->setTrailing(viewAll);
    column->addWidget(recentPanel);
    return box;
}

// The choices come from the full history and only the table gets the filtered list. Building the
// choices from the filtered rows would leave the chosen reason as the only one to pick.
QWidget* ProductDetailBody::history(const ProductPtr& product)
{
    const QString unit = ProductMeta::instance().of(product->id).unit;
    const QList<StockMovement> movements = store_->stockHistoryFor(product->id);
    const QStringList choices = historyReasons(movements);
    // The reason in use is worked out against the choices at hand, and reason_ is left as the user
    // set it. The dropdown and the table both take this value, so they agree with each other.
    const QString reason = effectiveReason(reason_, choices);
    auto* field = new AppDropdown<QString>;
    field->setObjectName(QStringLiteral("productDetailReason"));
    field->setFixedWidth(kReasonWidth);
    std::vector<std::optional<QString>> items;
    for (const QString& choice : choices)
        items.emplace_back(choice);
    // Reasons are shown as they were recorded; only the catch-all is a fixed text.
    field->setItems(items, [](const std::optional<QString>& r) {
        // An optional without a value compares unequal to "All" and is shown as an empty text.
        return r == QStringLiteral("All") ? UiText(u"All reasons") : UiText::asIs(r.value_or(QString()));
    });
    field->setValue(reason);
    field->setOnChanged([this](const std::optional<QString>& chosen) {
        // Copied out of the callback's reference argument, since the queued call runs after the
        // callback has returned.
        const QString next = chosen.value_or(QString());
        QMetaObject::invokeMethod(
            this, [this, next] { setReason(next); }, Qt::QueuedConnection);
    });
    auto* panel = new AppPanel(u"Stock history", movementTable(movementsWithReason(movements, reason), unit));
    panel->setSubtitle(u"Session-only movement log. New changes appear immediately.");
    panel->setTrailing(field);
    panel->setBodyPadding(QMargins());
    return panel;
}

// Serves both tabs: overview() passes the few recent movements, history() the filtered list. The
// cells are made from the movement alone, apart from the unit, which the change column's lambda
// copies because the table calls it after this method has returned.
QWidget* ProductDetailBody::movementTable(const QList<StockMovement>& movements, const QString& unit)
{
    QList<AppColumn<StockMovement>> columns{
        AppColumn<StockMovement>{.label = u"Date",
                                 .cell = [](const StockMovement& m) { return TableCell::plain(formatDate(m.date)); },
                                 .width = 92},
        AppColumn<StockMovement>{.label = u"Reason",
                                 .cell =
                                     [](const StockMovement& m) {
                                         TableCell cell = TableCell::styled(m.reason, AppText::bodyStrong());
                                         cell.secondary = m.note;
                                         return cell;
                                     },
                                 .flex = 3},
        AppColumn<StockMovement>{.label = u"Stock",
                                 .cell =
                                     [](const StockMovement& m) {
                                         // Shows the level before and after, so a movement from 10
                                         // to 7 reads "10 → 7".
                                         return TableCell::plain(QString::number(m.previousStock) +
                                                                 QStringLiteral(" → ") + QString::number(m.newStock));
                                     },
                                 .width = 90,
                                 .alignment = Qt::AlignRight | Qt::AlignVCenter},
        AppColumn<StockMovement>{.label = u"Change",
                                 .cell =
                                     [unit](const StockMovement& m) {
                                         // The sign picks the colour: a quantity of -3 is shown in
                                         // the danger colour, while 0 and above get the success
                                         // colour.
                                         return TableCell::styled(
                                             changeText(m.quantity, unit),
                                             AppText::bodyStrong().withColor(m.quantity < 0 ? AppColors::danger
                                                                                            : AppColors::success));
                                     },
                                 .width = 90,
                                 .alignment = Qt::AlignRight | Qt::AlignVCenter},
    };
    auto* table = new AppTable<StockMovement>(columns, movements);
    table->setObjectName(QStringLiteral("productMovements"));
    table->setDense(true);
    table->setBordered(false);
    table->setEmptyTitle(UiText(u"No stock movements yet."));
    table->setEmptyIcon(AppIcon("swap_horiz"));
    return table;
}

}  // namespace products

// The context pointer is used only before the first suspension, so the caller's widget need not
// outlive the sheet for this coroutine's sake. The store is shared and the id is copied, both into
// the builder lambda as well.
QCoro::Task<> showProductDetail(QWidget* context, std::shared_ptr<DemoStore> store, QString productId)
{
    SideSheetOptions options;
    auto outcome = openSideSheet(
        context,
        [store, productId](QWidget* sheet) { return new products::ProductDetailBody(store, productId, sheet); },
        UiText(u"Product"), products::kSheetWidth, std::move(options));
    // No outcome means there is nothing to wait for, so the task ends at once.
    if (!outcome)
        co_return;
    co_await waitFor(outcome);
}
