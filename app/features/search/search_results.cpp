/*
 * Draws the results of a search: a column of facets beside a card with the hits, or with a message
 * when none match. ResultsPane::present() gives the counts of all hits to the column and the
 * filtered hits to ResultList, which paints its rows itself instead of using a widget for each.
 * Painting, hit testing and rowRect() read the same laid-out lines, so these are rebuilt whenever
 * the hits change. Choices leave through the callbacks onChoose and onOpen; the column marks a new
 * choice only when setCounts() is called again.
 */
#include "features/search/search_results.h"

#include "features/search/search_highlight.h"
#include "features/search/search_results_accessible.h"
#include "i18n/i18n.h"
#include "i18n/ui_text.h"
#include "ui/accessibility.h"
#include "ui/state_look.h"
#include "ui/app_card.h"
#include "ui/empty_state.h"
#include "ui/fields/field_style.h"
#include "ui/interactive.h"
#include "ui/kit_tr.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_radius.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tokens/badge_tone.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace search {
namespace {

constexpr qreal kBubble = 34;
constexpr qreal kHeaderIcon = 15;
constexpr qreal kChevron = 18;
// A set width, whatever the value's length, so the badges of all rows with a value end at the same
// right edge.
constexpr qreal kValueColumn = 96;
constexpr qreal kBadgeInsetX = 8;
constexpr qreal kBadgeHeight = 22;
constexpr int kFacetHeight = 38;
constexpr qreal kFacetIcon = 18;
constexpr qreal kMatchRadius = 3;

// A font of the rows with its metrics, made once: building fonts and metrics for every run of
// every row costs more than drawing the text.
struct RowFont {
    // Members are initialised in the order of their declaration, so font must stay declared before
    // metrics, which measures it.
    explicit RowFont(const TextStyle& style) : font(style.font()), metrics(font) {}
    QFont font;
    QFontMetricsF metrics;
};

}  // namespace

// One set for each list, used by both paintHeader() and paintRow(). The type must be complete
// before the destructor below, where the owning pointer deletes it.
struct ResultList::Fonts {
    RowFont title{AppText::bodyStrong()};
    RowFont match{AppText::bodyStrong().withWeight(700)};
    RowFont subtitle{AppText::caption()};
    RowFont badge{AppText::caption().withWeight(600)};
    // Tabular figures share one digit width, so right-aligned numbers line up from row to row.
    RowFont value{AppText::bodyStrong().withTabularFigures()};
    RowFont header{AppText::overline()};
    RowFont count{AppText::caption()};
};

namespace {

// Cuts `text` to `width` with an ellipsis; the width it then takes.
qreal drawRun(QPainter& painter, const RowFont& font, const QString& text, qreal x, qreal top, qreal height,
              qreal width, const QColor& color)
{
    // Returning 0 leaves the caller's x where it was, so empty runs and used-up widths need no
    // check at the call.
    if (text.isEmpty() || width <= 0)
        return 0;
    const QString shown = font.metrics.elidedText(text, Qt::ElideRight, width);
    const qreal advance = std::min(font.metrics.horizontalAdvance(shown), width);
    painter.setFont(font.font);
    painter.setPen(color);
    painter.drawText(QRectF(x, top, advance + 1, height), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    // A cut run claims its whole width, even when the ellipsis ends earlier. With 100 pixels left,
    // text cut to 94 returns 100, so nothing of the same title is drawn after the ellipsis.
    return shown == text ? advance : width;
}

}  // namespace

QString noResultsMessage(std::optional<Kind> filter, const QString& query)
{
    // Without a facet there is no wider list to point to, so the advice is about the text. With
    // bills chosen and "ab" typed, the untranslated message is: Nothing in bills & estimates
    // matches "ab". Try All results.
    if (!filter)
        return trText(QStringLiteral("Try a different name or invoice number"));
    // One pass of arg(): a "%1" typed into the box stays as typed.
    return trText(QStringLiteral("Nothing in %1 matches \"%2\". Try All results."))
        .arg(kindLabel(*filter).shown().toLower(), query);
}

QString resultCountText(int count)
{
    return UiText::counted(count, QStringLiteral("%1 result"), QStringLiteral("%1 results")).shown();
}

// ---- ResultList ----

ResultList::~ResultList() = default;

ResultList::ResultList(QWidget* parent) : QWidget(parent), fonts_(std::make_unique<Fonts>())
{
    search_accessibility::install();
    setObjectName(QStringLiteral("searchResultList"));
    // Without tracking, Qt sends move events only while a button is held, and rows would not react
    // to hovering.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Texts are translated while painting and the line positions do not depend on them, so a
    // repaint is enough.
    kit::onLanguageChanged(this, [this] { update(); });
}

void ResultList::setHits(QList<Item> hits, int selected, QString query)
{
    hits_ = std::move(hits);
    selected_ = selected;
    query_ = std::move(query);
    // Both are indexes into the old hits and could name a different row, or none, in the new ones.
    hovered_.reset();
    pressed_.reset();
    layoutLines();
    update();
    // Told last, when the hits, the selection and the lines already agree.
    search_accessibility::hitsChanged(this);
}

// The index counts within the hits given to setHits(). One outside them highlights no row.
void ResultList::setSelected(int selected)
{
    if (selected_ == selected)
        return;
    selected_ = selected;
    update();
    search_accessibility::currentChanged(this);
}

// Places the lines by a running sum. Hits of the kinds parties, parties, bills make five lines: a
// header at 0, rows at kHeaderHeight and kHeaderHeight + kRowHeight, then, after a gap of
// AppSpacing::s8, the second header and its row.
void ResultList::layoutLines()
{
    lines_.clear();
    const FacetCounts counts = countHits(hits_);
    int top = 0;
    // The hits come grouped by kind: a header opens each group.
    for (int i = 0; i < hits_.size(); ++i) {
        const Kind kind = hits_[i].kind;
        // Only the hit just before is compared, so the grouping must come with the hits. A kind
        // split into two stretches would get two headers, each with the kind's full count.
        if (i == 0 || hits_[i - 1].kind != kind) {
            if (i > 0)
                top += AppSpacing::s8;
            lines_.append({true, kind, -1, counts.of(kind), top});
            top += kHeaderHeight;
        }
        lines_.append({false, kind, i, 0, top});
        top += kRowHeight;
    }
    // Kept for sizeHint(), so the layout's hint and the fixed height agree; no hits give 0.
    height_ = top;
    setFixedHeight(height_);
    updateGeometry();
}

QSize ResultList::sizeHint() const
{
    return QSize(QWidget::sizeHint().width(), height_);
}

// Searches the lines because a row's top also depends on the headers and gaps above it. An index
// without a row gives an empty rectangle.
QRect ResultList::rowRect(int index) const
{
    for (const Line& line : lines_) {
        if (!line.header && line.index == index)
            return QRect(0, line.top, width(), kRowHeight);
    }
    return {};
}

std::optional<int> ResultList::indexAt(const QPoint& point) const
{
    if (!rect().contains(point))
        return std::nullopt;
    for (const Line& line : lines_) {
        // The lower edge is exclusive, so two touching rows never both claim a point. Headers and
        // the gaps between groups give none.
        if (!line.header && point.y() >= line.top && point.y() < line.top + kRowHeight)
            return line.index;
    }
    return std::nullopt;
}

QString ResultList::shownTitle(int index) const
{
    if (index < 0 || index >= hits_.size())
        return {};
    const Item& item = hits_[index];
    // Only a title that is a kind's label is translated; any other title is shown exactly as it
    // came.
    return item.titleIsKindLabel ? trText(item.title) : item.title;
}

QString ResultList::shownGroup(int index) const
{
    return index >= 0 && index < hits_.size() ? trText(hits_[index].group) : QString();
}

// None stands for a bad index as well as for a hit without a value, so callers need a single test.
std::optional<QString> ResultList::shownValue(int index) const
{
    if (index < 0 || index >= hits_.size() || !hits_[index].value)
        return std::nullopt;
    return trText(*hits_[index].value);
}

// Built from the same shown texts that paintRow() draws, so speech and screen agree in any
// language. A title T and group G without a value give "T, G".
QString ResultList::spokenName(int index) const
{
    if (index < 0 || index >= hits_.size())
        return {};
    QStringList parts{shownTitle(index), shownGroup(index)};
    if (const std::optional<QString> value = shownValue(index))
        parts << *value;
    return parts.join(QStringLiteral(", "));
}

void ResultList::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect dirty = event->rect();
    for (const Line& line : lines_) {
        const int height = line.header ? kHeaderHeight : kRowHeight;
        // Lines outside the area to repaint are skipped, which keeps the cost of a long list to
        // the part being redrawn.
        if (line.top > dirty.bottom() || line.top + height < dirty.top())
            continue;
        if (line.header)
            paintHeader(painter, line);
        else
            paintRow(painter, line);
    }
}

void ResultList::paintHeader(QPainter& painter, const Line& line) const
{
    const qreal top = line.top;
    const qreal height = kHeaderHeight;
    qreal x = AppSpacing::s4;
    icons::paint(painter, QRectF(x, top, kHeaderIcon, height), kindIcon(line.kind), kHeaderIcon, kindAccent(line.kind));
    x += kHeaderIcon + AppSpacing::s8;
    const Fonts& fonts = *fonts_;
    const QString count = QString::number(line.count);
    const qreal countWidth = fonts.count.metrics.horizontalAdvance(count) + 1;
    // The label's limit sets aside the gap and the count, so a long label is cut and the number
    // still fits. A short label takes only its own width, and the count follows right after it.
    x += drawRun(painter, fonts.header, kindLabel(line.kind).shown().toUpper(), x, top, height,
                 width() - x - AppSpacing::s8 - countWidth, AppColors::muted);
    x += AppSpacing::s8;
    drawRun(painter, fonts.count, count, x, top, height, countWidth, AppColors::faint);
}

// Works inwards from both ends: the bubble is fixed on the left, the chevron, value and badge are
// taken off the right, and the title and subtitle share what remains.
void ResultList::paintRow(QPainter& painter, const Line& line) const
{
    const Item& item = hits_[line.index];
    const Fonts& fonts = *fonts_;
    const QRectF box(0, line.top, width(), kRowHeight);
    const bool selected = line.index == selected_;
    // Selection wins over hovering, so the selected row keeps its tint under the mouse.
    if (selected || hovered_ == line.index) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(selected ? AppColors::brandSoft : AppColors::hover);
        painter.drawRoundedRect(box, AppRadius::br, AppRadius::br);
    }

    const QColor accent = kindAccent(item.kind);
    const qreal padding = AppSpacing::s12;
    const QRectF bubble(padding, box.top() + (kRowHeight - kBubble) / 2, kBubble, kBubble);
    QColor fill = accent;
    // Lightens only this copy; the icon is painted over it in the full accent.
    fill.setAlphaF(0.12);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(bubble);
    icons::paint(painter, bubble, kindIcon(item.kind), kBubble / 2, accent);

    // From the right: the chevron, the value column, the group badge.
    qreal right = box.right() - padding;
    icons::paint(painter, QRectF(right - kChevron, box.top(), kChevron, kRowHeight), AppIcon("chevron_right"), kChevron,
                 AppColors::faint);
    right -= kChevron + AppSpacing::s12;
    // Without a value its column is not reserved, and the badge moves right into that space.
    if (const std::optional<QString> shown = shownValue(line.index)) {
        const QString value = fonts.value.metrics.elidedText(*shown, Qt::ElideRight, kValueColumn);
        painter.setFont(fonts.value.font);
        painter.setPen(AppColors::ink);
        painter.drawText(QRectF(right - kValueColumn, box.top(), kValueColumn, kRowHeight),
                         Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, value);
        right -= kValueColumn + AppSpacing::s12;
    }
    const QString group = shownGroup(line.index);
    // Capped at a quarter of the row so that a long group name cannot crowd out the title. In a
    // row 400 wide the badge is at most 100, which leaves 84 for its text after the two insets of
    // 8.
    const qreal badgeWidth = std::min(fonts.badge.metrics.horizontalAdvance(group) + 2 * kBadgeInsetX, box.width() / 4);
    const QRectF badge(right - badgeWidth, box.top() + (kRowHeight - kBadgeHeight) / 2, badgeWidth, kBadgeHeight);
    const BadgeToneColors tone = badgeToneColors(BadgeTone::neutral);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tone.fill);
    painter.drawRoundedRect(badge, kBadgeHeight / 2, kBadgeHeight / 2);
    drawRun(painter, fonts.badge, group, badge.left() + kBadgeInsetX, badge.top(), kBadgeHeight,
            badge.width() - 2 * kBadgeInsetX, tone.foreground);
    right = badge.left() - AppSpacing::s12;

    // The title with the match in bold on the brand's tint, then the subtitle.
    const qreal left = bubble.right() + AppSpacing::s12;
    // In a narrow row the right-hand parts can reach past the bubble. A width of 0 then makes
    // drawRun() draw no text instead of working with a negative width.
    const qreal textWidth = std::max<qreal>(0, right - left);
    const TextStyle titleStyle = AppText::bodyStrong();
    const qreal lineHeight = titleStyle.lineHeightPixels();
    // The title's line ends at the middle of the row and the subtitle's begins there.
    const qreal titleTop = box.top() + kRowHeight / 2 - lineHeight;
    // The match is looked for in the title as shown, after any translation, so the runs fit the
    // text on screen.
    const HighlightRuns runs = highlightRuns(shownTitle(line.index), query_);
    qreal x = left;
    x += drawRun(painter, fonts.title, runs.before, x, titleTop, lineHeight, left + textWidth - x, AppColors::ink);
    if (!runs.match.isEmpty() && x < left + textWidth) {
        // Measured before drawing, because the tint has to lie under the text. The cap keeps it
        // inside the title's space when the match itself gets cut.
        const qreal matchWidth = std::min(fonts.match.metrics.horizontalAdvance(runs.match), left + textWidth - x);
        painter.setPen(Qt::NoPen);
        // A selected row is already filled with brandSoft, on which the same tint would not show.
        painter.setBrush(selected ? AppColors::brandSoftPressed : AppColors::brandSoft);
        painter.drawRoundedRect(QRectF(x - 1, titleTop + 1, matchWidth + 2, lineHeight - 2), kMatchRadius,
                                kMatchRadius);
        x += drawRun(painter, fonts.match, runs.match, x, titleTop, lineHeight, left + textWidth - x, AppColors::brand);
    }
    // Each run gets only what the earlier ones left over; once that is used up, drawRun() draws
    // nothing.
    drawRun(painter, fonts.title, runs.after, x, titleTop, lineHeight, left + textWidth - x, AppColors::ink);
    drawRun(painter, fonts.subtitle, item.subtitle, left, box.top() + kRowHeight / 2,
            AppText::caption().lineHeightPixels(), textWidth, AppColors::muted);
}

void ResultList::setHovered(std::optional<int> index)
{
    // Moving within one row ends here, so the list is repainted only when the row under the mouse
    // changes.
    if (hovered_ == index)
        return;
    hovered_ = index;
    setCursor(index ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void ResultList::mouseMoveEvent(QMouseEvent* event)
{
    setHovered(indexAt(event->position().toPoint()));
}

void ResultList::leaveEvent(QEvent*)
{
    setHovered(std::nullopt);
}

void ResultList::mousePressEvent(QMouseEvent* event)
{
    // A press of another button forgets an earlier left press, so releasing the left button
    // afterwards opens nothing.
    pressed_ = event->button() == Qt::LeftButton ? indexAt(event->position().toPoint()) : std::nullopt;
}

void ResultList::mouseReleaseEvent(QMouseEvent* event)
{
    const std::optional<int> released = indexAt(event->position().toPoint());
    // Cleared before the callback runs, so onOpen may replace the hits without leaving an old
    // press behind.
    const std::optional<int> pressed = std::exchange(pressed_, std::nullopt);
    // Opens only when press and release hit the same row; dragging to another row cancels. The
    // test of released matters: two empty values compare equal, so a click on a header would
    // otherwise pass.
    if (event->button() == Qt::LeftButton && released && released == pressed && onOpen)
        onOpen(*released);
}

// ---- FacetColumn ----

namespace {

// One line of the facet column, with its icon, label and count. It does not mark itself as chosen
// on a tap; setState() does that from outside.
class FacetEntry final : public Interactive {
public:
    // One facet of many is chosen: read as a radio button, by its label and count as shown.
    FacetEntry(std::optional<Kind> kind, QWidget* parent) : Interactive(parent, accessibility::Role::radio), kind_(kind)
    {
        // The lambda reads the label and count_ each time it is called, so the name follows later
        // counts and the current language.
        accessibility::setNameSource(
            this, [this] { return label().shown() + QStringLiteral(", ") + resultCountText(count_); });
        setObjectName(QStringLiteral("searchFacet.") + (kind ? kindName(*kind) : QStringLiteral("all")));
        setFixedHeight(kFacetHeight);
        kit::onLanguageChanged(this, [this] { update(); });
    }

    void setState(int count, bool chosen)
    {
        count_ = count;
        chosen_ = chosen;
        accessibility::setChecked(this, chosen);
        update();
    }

    int count() const { return count_; }
    bool chosen() const { return chosen_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintStateLook(painter, *this, rect(),
                       StateLook{.rest = chosen_ ? AppColors::brandSoft : AppColors::transparent,
                                 .hover = chosen_ ? AppColors::brandSoft : AppColors::hover,
                                 .radius = AppRadius::br});
        // An empty facet is faded but stays in place. Once chosen it keeps the brand colour, even
        // at a count of 0.
        const bool dim = count_ == 0 && !chosen_;
        const QColor ink = chosen_ ? AppColors::brand : dim ? AppColors::faint : AppColors::ink;
        qreal x = AppSpacing::s10;
        const AppIcon icon = kind_ ? kindIcon(*kind_) : AppIcon("search");
        icons::paint(painter, QRectF(x, 0, kFacetIcon, height()), icon, kFacetIcon,
                     chosen_   ? AppColors::brand
                         : dim ? AppColors::faint
                               : AppColors::muted);
        x += kFacetIcon + AppSpacing::s10;
        const QString count = QString::number(count_);
        const qreal countWidth = countFont_.metrics.horizontalAdvance(count);
        // The count is placed first, against the right edge, so that the label can be cut to the
        // space before it.
        const qreal countLeft = width() - AppSpacing::s10 - countWidth;
        drawRun(painter, chosen_ ? chosenFont_ : font_, label().shown(), x, 0, height(), countLeft - AppSpacing::s8 - x,
                ink);
        drawRun(painter, countFont_, count, countLeft, 0, height(), countWidth + 1,
                dim ? AppColors::faint : AppColors::muted);
    }

private:
    UiText label() const { return kind_ ? kindLabel(*kind_) : UiText(u"All results"); }

    std::optional<Kind> kind_;
    int count_ = 0;
    bool chosen_ = false;
    RowFont font_{AppText::body()};
    RowFont chosenFont_{AppText::bodyStrong()};
    RowFont countFont_{AppText::caption().withWeight(600)};
};

}  // namespace

FacetColumn::FacetColumn(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("searchFacets"));
    setFixedWidth(kWidth);
    auto* card = new AppCard(nullptr, QMargins(AppSpacing::s8, AppSpacing::s8, AppSpacing::s8, AppSpacing::s8), this);
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppSpacing::s2);
    // The order is fixed: "All results" at 0, then the kinds in the order of kKinds. setCounts()
    // and entry() turn positions into kinds by it, so all three must change together.
    QList<std::optional<Kind>> facets{std::nullopt};
    for (Kind kind : kKinds)
        facets.append(kind);
    for (const std::optional<Kind>& kind : facets) {
        auto* entry = new FacetEntry(kind, column);
        // onChoose is read at the tap, not here, so it can be set or replaced after the column is
        // built.
        entry->setOnTap([this, kind] {
            if (onChoose)
                onChoose(kind);
        });
        layout->addWidget(entry);
        entries_.append(entry);
    }
    card->setChild(column);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
    outer->addStretch(1);
}

void FacetColumn::setCounts(const FacetCounts& counts, std::optional<Kind> chosen)
{
    counts_ = counts;
    chosen_ = chosen;
    for (int i = 0; i < entries_.size(); ++i) {
        // Entry 0 stands for all hits, so the kinds are shifted by one: entry 1 is kKinds[0],
        // parties, and entry 7 is kKinds[6], payments.
        const std::optional<Kind> kind = i == 0 ? std::nullopt : std::optional<Kind>(kKinds[std::size_t(i - 1)]);
        static_cast<FacetEntry*>(entries_[i])->setState(counts.of(kind), kind == chosen);
    }
}

QWidget* FacetColumn::entry(std::optional<Kind> kind) const
{
    // The reverse of the shift in setCounts(): none gives 0 and bills, with enum value 2, gives 3.
    // value() returns null for a position outside the list.
    return entries_.value(kind ? int(*kind) + 1 : 0);
}

// ---- ResultsPane ----

ResultsPane::ResultsPane(QWidget* parent)
    : QWidget(parent),
      facets_(new FacetColumn),
      card_(new QWidget),
      count_(new QLabel),
      list_(new ResultList),
      empty_(new EmptyState(u"No results found", AppIcon("search_off")))
{
    setObjectName(QStringLiteral("searchResults"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(AppSpacing::s16);
    row->addWidget(facets_, 0, Qt::AlignTop);

    auto* card = new AppCard(card_, QMargins(AppSpacing::s12, AppSpacing::s14, AppSpacing::s12, AppSpacing::s12));
    auto* column = new QVBoxLayout(card_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s6);
    count_->setObjectName(QStringLiteral("searchResultCount"));
    count_->setTextFormat(Qt::PlainText);
    applyTextStyle(count_, AppText::label());
    count_->setContentsMargins(AppSpacing::s4, 0, 0, 0);
    column->addWidget(count_);
    column->addWidget(list_);
    empty_->setObjectName(QStringLiteral("searchNoResults"));
    column->addWidget(empty_);
    column->addStretch(1);
    // Not top-aligned: an aligned item gets its size hint, which ignores the wrapped message's height.
    row->addWidget(card, 1);
}

// Takes the unfiltered hits, because the facets count all of them whatever is chosen. The
// selection, however, is an index into the filtered hits.
void ResultsPane::present(const QList<Item>& hits, std::optional<Kind> filter, int selected, const QString& query)
{
    facets_->setCounts(countHits(hits), filter);
    QList<Item> shown = hitsOfKind(hits, filter);
    // Settled before the hits are moved into the list at the end; after that move, shown must not
    // be read.
    const bool any = !shown.isEmpty();
    count_->setText(resultCountText(int(shown.size())));
    if (!any)
        empty_->setMessage(UiText::asIs(noResultsMessage(filter, query)));
    count_->setVisible(any);
    list_->setVisible(any);
    empty_->setVisible(!any);
    // Called for an empty result too, so the hidden list does not keep the hits of the previous
    // search.
    list_->setHits(std::move(shown), selected, query);
}

// Moves the highlight without a new layout. The index counts within the filtered hits last given
// to present().
void ResultsPane::setSelected(int selected)
{
    list_->setSelected(selected);
}

}  // namespace search
