/*
 * Shows products as a grid of equal-width cards placed by hand, without a Qt layout for the grid
 * itself. setProducts() replaces the cards, and arrange() does the row arithmetic both for placing
 * them and for answering height questions, so the reported height and the real one agree. Column
 * count and card width come from the shared grid functions, given the current width. A tap on a
 * card goes to the callback passed at construction.
 */
#include "features/products/product_grid.h"

#include "features/products/catalog_model.h"
#include "features/products/stock_badge.h"
#include "i18n/i18n.h"
#include "state/product_meta.h"
#include "ui/app_card.h"
#include "ui/fields/field_style.h"
#include "ui/fields/glyph.h"
#include "ui/money_text.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace products {
namespace {

constexpr int kBandHeight = 92;
constexpr int kBandIcon = 36;

// The card's top: the brand tint with the inventory icon (the grid never loads pictures).
class TileBand : public QWidget {
public:
    TileBand() { setFixedHeight(kBandHeight); }

protected:
    // Paints its own background and icon, so the band needs no child widgets or image loading.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), AppColors::brandSoft);
        icons::paint(painter, rect(), AppIcon("inventory_2"), kBandIcon, AppColors::brand);
    }
};

// Product names and categories are user data, so they are shown as plain text and not read as
// markup.
QLabel* plainLabel(const QString& text, const TextStyle& style)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    applyTextStyle(label, style);
    return label;
}

}  // namespace

ProductGrid::ProductGrid(std::function<void(const ProductPtr&)> onOpen,
                         std::function<QString(const QString&)> categoryLabel, QWidget* parent)
    : QWidget(parent), onOpen_(std::move(onOpen)), categoryLabel_(std::move(categoryLabel))
{
    setObjectName(QStringLiteral("productsGrid"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Tells a parent layout to ask heightForWidth(): a narrower grid has fewer columns and so
    // needs more height.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Builds a card from the record and its extras as they are now; it does not follow later changes,
// which need a new setProducts() call.
AppCard* ProductGrid::tile(const ProductPtr& product)
{
    const ProductExtras extras = ProductMeta::instance().of(product->id);
    const StockState state = stockState(*product, extras);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new TileBand);
    auto* text = new QVBoxLayout;
    text->setContentsMargins(AppSpacing::s14, AppSpacing::s14, AppSpacing::s14, AppSpacing::s14);
    text->setSpacing(0);
    QLabel* name = plainLabel(product->name, AppText::bodyStrong());
    name->setObjectName(QStringLiteral("productTileName"));
    text->addWidget(name);
    // Without a label callback the raw category is shown.
    text->addWidget(
        plainLabel(categoryLabel_ ? categoryLabel_(product->category) : product->category, AppText::caption()));
    text->addSpacing(AppSpacing::s10);
    auto* price = new QHBoxLayout;
    price->setSpacing(AppSpacing::s4);
    price->addWidget(new MoneyText(product->price, MoneyTextOptions{.style = AppText::bodyLarge()}), 0,
                     Qt::AlignBottom);
    price->addWidget(plainLabel(QStringLiteral("/ ") + extras.unit, AppText::caption()), 0, Qt::AlignBottom);
    price->addStretch(1);
    if (extras.gst > 0)
        price->addWidget(
            plainLabel(trText(QStringLiteral("GST %1%")).arg(compactNumber(extras.gst)), AppText::caption()), 0,
            Qt::AlignBottom);
    text->addLayout(price);
    text->addSpacing(AppSpacing::s10);
    auto* stock = new QHBoxLayout;
    stock->addWidget(new StockBadge(state));
    stock->addStretch(1);
    // The quantity appears for tracked products alone; the badge is there in either case.
    if (extras.trackStock) {
        QLabel* quantity =
            plainLabel(QString::number(product->stock) + QLatin1Char(' ') + extras.unit, AppText::bodyStrong());
        quantity->setObjectName(QStringLiteral("productTileStock"));
        stock->addWidget(quantity);
    }
    text->addLayout(stock);
    column->addLayout(text);
    auto* card = new AppCard(content, QMargins(), this);
    card->setClip(true);
    // Captures copies of the callback and the product pointer, so the card opens the product it
    // was built for without reading the grid's members.
    card->setOnTap([open = onOpen_, product] {
        if (open)
            open(product);
    });
    return card;
}

void ProductGrid::setProducts(const QList<ProductPtr>& products)
{
    // Deletes the old cards at once and clears the list right after, so arrange() cannot meet a
    // dead pointer.
    qDeleteAll(cards_);
    cards_.clear();
    for (const ProductPtr& product : products) {
        AppCard* card = tile(product);
        // A child added to a parent that is already visible stays hidden until it is shown.
        card->show();
        cards_.append(card);
    }
    arrange(width(), true);
    // The width may be unchanged, in which case no resize follows; the parent layout must be told
    // that the height has changed.
    updateGeometry();
}

int ProductGrid::columnCount() const
{
    return gridColumns(width());
}

// Goes row by row: the first inner loop finds the tallest card, the second gives that height to
// the whole row. With apply false it measures and moves nothing. gridColumns() must return at
// least 1, or the outer loop would not advance.
int ProductGrid::arrange(int width, bool apply) const
{
    const int columns = gridColumns(width);
    const int cardWidth = gridCardWidth(width);
    int y = 0;
    for (int start = 0; start < cards_.size(); start += columns) {
        int rowHeight = 0;
        // The bound handles a short last row: five cards in two columns give rows of 2, 2 and 1. A
        // card without a positive height for the width falls back to its size hint.
        for (int i = start; i < std::min<int>(start + columns, cards_.size()); ++i)
            rowHeight = std::max(rowHeight,
                                 cards_[i]->heightForWidth(cardWidth) > 0 ? cards_[i]->heightForWidth(cardWidth)
                                                                          : cards_[i]->sizeHint().height());
        for (int i = start; i < std::min<int>(start + columns, cards_.size()); ++i) {
            if (apply)
                cards_[i]->setGeometry((i - start) * (cardWidth + kGridGap), y, cardWidth, rowHeight);
        }
        y += rowHeight + kGridGap;
    }
    // Drops the gap added after the last row: with rows of 200 and 220 and a gap of 14, y ends at
    // 448 and the height is 434.
    return cards_.isEmpty() ? 0 : y - kGridGap;
}

int ProductGrid::heightForWidth(int width) const
{
    return arrange(width, false);
}

QSize ProductGrid::sizeHint() const
{
    return {width(), arrange(width(), false)};
}

void ProductGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Sets child geometry only, not the grid's own size, so it does not trigger another resize of
    // the grid.
    arrange(event->size().width(), true);
}

}  // namespace products
