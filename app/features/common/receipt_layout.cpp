/*
 * Builds the fixed frame of a receipt in one of two looks and leaves the content to its caller.
 * The constructor stacks the header, the receipt card and the footnote in column_, choosing sizes,
 * colours and boxes by look. Afterwards the caller fills the texts through the accessors and
 * setters, adds detail rows to rows() and extra cards with addCard(). The footnote doubles as the
 * marker for where those extra cards go, so it has to stay in column_.
 */
#include "features/common/receipt_layout.h"

#include "ui/app_card.h"
#include "ui/fields/field_style.h"
#include "ui/fields/glyph.h"
#include "ui/overlay_chrome.h"
#include "ui/status_badge.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tr.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kToneIcon = 40;
constexpr int kCircle = 64;
constexpr int kCircleIcon = 32;
constexpr int kStripIcon = 18;

// The banner's round tile: white at a fifth of its strength behind the icon.
class IconCircle final : public AppCard {
public:
    explicit IconCircle(Glyph* icon) : AppCard(icon, QMargins())
    {
        QColor fill = AppColors::white;
        fill.setAlphaF(0.2);
        setColor(fill);
        setBorderColor(AppColors::transparent);
        setFixedSize(kCircle, kCircle);
        // Without this alignment the layout would stretch the icon's widget over the whole tile.
        // Centred, an icon of 32 in a tile of 64 has 16 on each side.
        if (auto* box = qobject_cast<QVBoxLayout*>(layout()))
            box->setAlignment(icon, Qt::AlignCenter);
    }
};

// A card filled and bordered in one colour each, with no padding of its own.
AppCard* tintedCard(QWidget* content, const QColor& fill, const QColor& border)
{
    auto* card = new AppCard(content, QMargins());
    card->setColor(fill);
    card->setBorderColor(border);
    return card;
}

}  // namespace

QString shortReceiptId(const QString& id)
{
    // For example "a1b2c3d4e5f6" gives "C3D4E5F6", and the shorter "ab12" gives "AB12". An empty
    // id stays empty.
    return (id.size() > 8 ? id.right(8) : id).toUpper();
}

ReceiptLayout::ReceiptLayout(ReceiptLook look, QWidget* parent) : QWidget(parent), look_(look)
{
    const bool banner = look == ReceiptLook::banner;
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(AppSpacing::s16);

    // 1. The header.
    auto* headerBox = new QWidget;
    auto* headerColumn = new QVBoxLayout(headerBox);
    headerColumn->setContentsMargins(AppSpacing::s20, AppSpacing::s24, AppSpacing::s20, AppSpacing::s24);
    headerColumn->setSpacing(AppSpacing::s8);
    headerIcon_ = new Glyph(AppIcon("check_circle"), banner ? kCircleIcon : kToneIcon,
                            banner ? AppColors::white : AppColors::success);
    if (banner)
        headerColumn->addWidget(new IconCircle(headerIcon_), 0, Qt::AlignHCenter);
    else
        headerColumn->addWidget(headerIcon_, 0, Qt::AlignHCenter);
    headline_ =
        new Tr(UiText(), AppText::sectionTitle().withColor(banner ? AppColors::white : AppText::sectionTitle().color));
    headline_->setObjectName(QStringLiteral("receiptHeadline"));
    headline_->setAlignment(Qt::AlignHCenter);
    headerColumn->addWidget(headline_);
    amount_ = new MoneyText(
        0, {.style = banner ? AppText::display().withWeight(700).withColor(AppColors::white) : AppText::display()});
    amount_->setObjectName(QStringLiteral("receiptAmount"));
    amount_->setAlignment(Qt::AlignHCenter);
    headerColumn->addWidget(amount_);
    partyLine_ = new QLabel;
    partyLine_->setObjectName(QStringLiteral("receiptParty"));
    // Whatever text the receipt puts here is shown literally, even if it looks like markup.
    partyLine_->setTextFormat(Qt::PlainText);
    partyLine_->setAlignment(Qt::AlignHCenter);
    partyLine_->setWordWrap(true);
    applyTextStyle(partyLine_, AppText::body().withColor(banner ? AppColors::white : AppColors::inkSoft));
    headerColumn->addWidget(partyLine_);
    // The banner adds 16 on each side around the header column's own margins; the tone look relies
    // on those margins alone.
    header_ = new AppCard(headerBox, banner ? QMargins(16, 16, 16, 16) : QMargins());
    header_->setObjectName(QStringLiteral("receiptHeader"));
    // Gives the header a starting fill while passing the icon's own colour back, so the foreground
    // stays white in the banner and green in the tone look. It must follow the creation of
    // header_, headerIcon_ and headline_, since setHeaderColors() uses all three.
    setHeaderColors(AppColors::surfaceMuted, headerIcon_->color());
    column_->addWidget(header_);

    // 2. The receipt card: the number strip, the rows and the total.
    auto* card = new QWidget;
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    cardColumn->setSpacing(AppSpacing::s8);
    auto* stripBox = new QWidget;
    auto* strip = new QHBoxLayout(stripBox);
    strip->setSpacing(AppSpacing::s8);
    strip->addWidget(new Glyph(AppIcon("receipt"), kStripIcon, banner ? AppColors::success : AppColors::muted));
    number_ = new ElidedText;
    number_->setObjectName(QStringLiteral("receiptNumber"));
    strip->addWidget(number_, 1);
    if (banner) {
        strip->setContentsMargins(AppSpacing::s12, AppSpacing::s8, AppSpacing::s12, AppSpacing::s8);
        // Fill and border are the same colour here, so the strip shows no outline, unlike the
        // total's box below.
        cardColumn->addWidget(tintedCard(stripBox, AppColors::successSoft, AppColors::successSoft));
    } else {
        strip->setContentsMargins(0, 0, 0, 0);
        // Created in the tone look only. In the banner look badge_ keeps its null default, so code
        // that serves both looks must test badge() before using it.
        badge_ = new StatusBadge(UiText(), BadgeTone::neutral);
        badge_->setObjectName(QStringLiteral("receiptStatus"));
        badge_->setDot(true);
        strip->addWidget(badge_);
        cardColumn->addWidget(stripBox);
    }

    // Starts empty and keeps its place between the strip and the total, so rows added later
    // through rows() land above the total whenever they arrive.
    rowsBox_ = new QWidget;
    auto* rowsColumn = new QVBoxLayout(rowsBox_);
    rowsColumn->setContentsMargins(0, 0, 0, 0);
    rowsColumn->setSpacing(banner ? AppSpacing::s4 : 0);
    cardColumn->addWidget(rowsBox_);

    auto* totalBox = new QWidget;
    auto* totalRow = new QHBoxLayout(totalBox);
    totalLabel_ = new Tr(UiText(), AppText::bodyStrong());
    totalLabel_->setObjectName(QStringLiteral("receiptTotalLabel"));
    totalRow->addWidget(totalLabel_, 1);
    total_ = new MoneyText(
        0, {.style = banner ? AppText::sectionTitle().withColor(AppColors::success) : AppText::sectionTitle()});
    total_->setObjectName(QStringLiteral("receiptTotal"));
    totalRow->addWidget(total_);
    if (banner) {
        totalRow->setContentsMargins(AppSpacing::s12, AppSpacing::s10, AppSpacing::s12, AppSpacing::s10);
        cardColumn->addWidget(tintedCard(totalBox, AppColors::successSoft, AppColors::success));
    } else {
        totalRow->setContentsMargins(0, 0, 0, 0);
        cardColumn->addWidget(overlay_chrome::divider());
        cardColumn->addWidget(totalBox);
    }
    column_->addWidget(new AppCard(card));

    // 3. The footnote, under the cards the receipt adds.
    footnote_ = new Tr(UiText(), AppText::caption());
    footnote_->setObjectName(QStringLiteral("receiptFootnote"));
    footnote_->setWordWrap(true);
    if (!banner)
        footnote_->setAlignment(Qt::AlignHCenter);
    column_->addWidget(footnote_);
    // Takes up spare height below the footnote, so a tall window does not spread the tone look's
    // cards apart.
    if (!banner)
        column_->addStretch(1);
}

void ReceiptLayout::setHeaderColors(const QColor& fill, const QColor& foreground)
{
    header_->setColor(fill);
    header_->setBorderColor(fill);
    headerIcon_->setColor(foreground);
    // Only the icon and the headline take the new foreground; the amount and the party line keep
    // the colours the constructor gave them.
    headline_->setTextStyle(AppText::sectionTitle().withColor(foreground));
}

void ReceiptLayout::setNumber(const QString& text)
{
    // The style is passed again with each text, and its colour depends on the look, which is why
    // look_ is kept after construction.
    number_->setStyleAndText(AppText::label().withWeight(600).withColor(
                                 look_ == ReceiptLook::banner ? AppColors::success : AppText::label().color),
                             text);
}

QVBoxLayout* ReceiptLayout::rows() const
{
    // The cast is unchecked and holds because the constructor installs a QVBoxLayout on rowsBox_;
    // giving that box another kind of layout would break it.
    return static_cast<QVBoxLayout*>(rowsBox_->layout());
}

void ReceiptLayout::addCard(QWidget* content)
{
    // Inserting at the footnote's index pushes the footnote down by one. With the header at 0, the
    // receipt card at 1 and the footnote at 2, the first added card takes 2 and the next takes 3,
    // so cards keep the order of the calls.
    column_->insertWidget(column_->indexOf(footnote_), new AppCard(content));
}

void ReceiptLayout::setFootnote(const QString& key)
{
    footnote_->setText(UiText(key));
}
