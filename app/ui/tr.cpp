/*
 * Shows a text that follows the current language and can be cut to a width or a number of lines.
 * m_text keeps the source, and refresh() puts its shown form into the QLabel at construction, on
 * setText and on textsChanged. With no elide mode and no line limit QLabel does the painting;
 * otherwise paintEvent draws the rows that visibleLines works out. The size hints and
 * heightForWidth apply the same line limit through lineLimitHeight, so the space asked for matches
 * the rows drawn.
 */
#include "ui/tr.h"

#include "i18n/i18n.h"
#include "ui/plain_text.h"

#include <QFont>
#include <QMargins>
#include <QPainter>
#include <QTextLayout>

#include <array>
#include <limits>
#include <optional>
#include <utility>

Tr::Tr(QWidget* parent) : Tr(UiText(), parent) {}

Tr::Tr(const UiText& text, QWidget* parent) : QLabel(parent), m_text(text)
{
    setTextFormat(Qt::PlainText);  // texts may hold names typed by users
    // With this as the receiver, Qt drops the connection when the label is destroyed.
    connect(&I18n::instance(), &I18n::textsChanged, this, &Tr::refresh);
    refresh();
}

Tr::Tr(const UiText& text, const TextStyle& style, QWidget* parent) : Tr(text, parent)
{
    setTextStyle(style);
}

void Tr::setText(const UiText& text)
{
    m_text = text;
    refresh();
}

void Tr::refresh()
{
    const QString shown = m_text.shown();
    // Qualified calls, because Tr's own setText takes the source text and calls back into
    // refresh().
    if (shown != QLabel::text())
        QLabel::setText(shown);
}

void Tr::setTextStyle(const TextStyle& style)
{
    m_style = style;
    setFont(style.font());
    // A style without a colour leaves the palette alone, so a colour set by an earlier style
    // stays.
    if (style.color.isValid()) {
        QPalette pal = palette();
        pal.setColor(QPalette::WindowText, style.color);
        setPalette(pal);
    }
}

void Tr::setElideMode(Qt::TextElideMode mode)
{
    m_elide = mode;
    updateGeometry();
    update();
}

void Tr::setMaxLines(int lines)
{
    // 0 means no limit, and negative values become 0.
    m_maxLines = qMax(0, lines);
    updateGeometry();
    update();
}

bool Tr::paintsItself() const
{
    return m_elide != Qt::ElideNone || m_maxLines > 0;
}

// Callers check m_maxLines > 0 first; with wrapping on and no limit this would give the margins
// alone. Without wrapping one line counts, whatever the limit.
int Tr::lineLimitHeight() const
{
    const QMargins m = contentsMargins();
    const int lines = wordWrap() ? m_maxLines : 1;
    return lines * fontMetrics().lineSpacing() + m.top() + m.bottom() + 2 * margin();
}

QSize Tr::sizeHint() const
{
    QSize hint = QLabel::sizeHint();
    if (m_maxLines > 0)
        hint.setHeight(qMin(hint.height(), lineLimitHeight()));
    return hint;
}

QSize Tr::minimumSizeHint() const
{
    QSize hint = QLabel::minimumSizeHint();
    // Lets a layout squeeze the label down to the ellipsis. QLabel's own minimum would hold it at
    // the width of its text, leaving nothing to elide.
    if (m_elide != Qt::ElideNone && !wordWrap()) {
        const QMargins m = contentsMargins();
        hint.setWidth(fontMetrics().horizontalAdvance(QStringLiteral("…")) + m.left() + m.right() + 2 * margin());
    }
    if (m_maxLines > 0)
        hint.setHeight(qMin(hint.height(), lineLimitHeight()));
    return hint;
}

namespace {

// The last few heights a label gave for a width, and what they were worked out from. A child of
// the label, so it goes with it.
class HeightMemo final : public QObject {
public:
    // Anything that can change the height belongs here. A property left out would let old heights
    // be returned after it changes. heightForWidth fills the fields by position, so keep both in
    // the same order.
    struct Basis {
        QString text;
        QFont font;
        QMargins contents;
        int margin = 0;
        int indent = 0;
        bool wordWrap = false;
        Qt::Alignment alignment;
        int maxLines = 0;
        bool operator==(const Basis&) const = default;
    };

    explicit HeightMemo(QObject* label) : QObject(label) { setObjectName(kName); }

    // Finds the memo by its object name, and the static_cast relies on no other child using that
    // name. The first request creates it.
    static HeightMemo* of(const Tr& label)
    {
        for (QObject* child : label.children()) {
            if (child->objectName() == kName)
                return static_cast<HeightMemo*>(child);
        }
        return new HeightMemo(const_cast<Tr*>(&label));
    }

    // The height known for `width` while `now` holds, if any.
    std::optional<int> find(Basis now, int width)
    {
        // A changed basis voids the heights of all widths at once.
        if (!(now == basis_)) {
            basis_ = std::move(now);
            heights_.fill(kNone);
        }
        for (const auto& [known, height] : heights_) {
            if (known == width)
                return height;
        }
        return std::nullopt;
    }

    // Overwrites the slots in turn, so a fifth width replaces the first. Call it after find(),
    // which sets the basis the height belongs to.
    void keep(int width, int height) { heights_[size_t(next_++ % int(heights_.size()))] = {width, height}; }

private:
    static inline const QString kName = QStringLiteral("trHeightMemo");
    // Marks an empty slot with a width no layout asks for.
    static constexpr std::pair<int, int> kNone{std::numeric_limits<int>::min(), 0};
    Basis basis_;
    std::array<std::pair<int, int>, 4> heights_{{kNone, kNone, kNone, kNone}};
    int next_ = 0;
};

}  // namespace

int Tr::heightForWidth(int width) const
{
    // While a page is built every widget added makes its layouts ask again, at the same few
    // widths, and each answer lays the text out anew (shaping every word): the answers stay while
    // everything that sizes the text does.
    HeightMemo* memo = HeightMemo::of(*this);
    if (const std::optional<int> known = memo->find(
            {text(), font(), contentsMargins(), margin(), indent(), wordWrap(), alignment(), m_maxLines}, width))
        return *known;
    const int h = QLabel::heightForWidth(width);
    // Zero or negative answers pass through uncapped, as a negative one tells Qt that the height
    // does not depend on the width.
    const int height = (m_maxLines > 0 && h > 0) ? qMin(h, lineLimitHeight()) : h;
    memo->keep(width, height);
    return height;
}

QRect Tr::textArea() const
{
    return contentsRect().adjusted(margin(), margin(), -margin(), -margin());
}

QStringList Tr::visibleLines() const
{
    const QRect area = textArea();
    const QFontMetrics fm(font());
    const QString shown = text();
    if (!paintsItself())
        return {shown};
    // A line limit alone still needs a visible cut, so it elides on the right.
    const Qt::TextElideMode elide = m_elide == Qt::ElideNone ? Qt::ElideRight : m_elide;

    if (!wordWrap()) {
        QString line = shown;
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return {fm.elidedText(line, elide, area.width())};
    }

    // Word-wrapped: lay out line by line and cut the last line within the limit.
    const int limit = m_maxLines > 0 ? m_maxLines : std::numeric_limits<int>::max();
    // As many rows as fit, within the limit and at least one: a height of 50 with a line spacing
    // of 16 gives 3, and a limit of 2 lowers that to 2. The inner qMax prevents division by zero.
    const int lines = qMin(limit, qMax(1, area.height() / qMax(1, fm.lineSpacing())));
    QString laidOut = shown;
    // QTextLayout breaks lines at this separator, not at '\n'.
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laidOut, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList rows;
    for (int i = 0; i < lines; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(area.width());
        const bool last = i == lines - 1;
        // Text remains after the last permitted row, so everything from that row's start is
        // elided, not just the part that fits; the row alone would show no ellipsis.
        if (last && line.textStart() + line.textLength() < laidOut.size()) {
            QString rest = laidOut.mid(line.textStart());
            rest.replace(QChar::LineSeparator, QLatin1Char(' '));
            rows << fm.elidedText(rest, elide, area.width());
        } else {
            // The separator counts as part of the line it ends, and trailing spaces would shift
            // centred or right-aligned rows.
            QString row = laidOut.mid(line.textStart(), line.textLength());
            row.remove(QChar::LineSeparator);
            rows << row.trimmed();
        }
    }
    layout.endLayout();
    return rows;
}

void Tr::paintEvent(QPaintEvent* event)
{
    if (!paintsItself()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.setFont(font());
    const QRect area = textArea();
    const int lineHeight = QFontMetrics(font()).lineSpacing();
    const QStringList rows = visibleLines();
    kit::tipWhenCut(this, text(),
                    !rows.isEmpty() && rows.last().endsWith(QChar(0x2026)) && !text().endsWith(QChar(0x2026)));

    if (!wordWrap()) {
        painter.drawText(area, int(alignment()) | Qt::TextSingleLine, rows.value(0));
        return;
    }
    // Places the rows as one block: two rows of 16 in a height of 50 start (50 - 32) / 2 = 9 below
    // the top when centred.
    int y = area.top();
    if (alignment() & Qt::AlignVCenter)
        y += (area.height() - int(rows.size()) * lineHeight) / 2;
    else if (alignment() & Qt::AlignBottom)
        y += area.height() - int(rows.size()) * lineHeight;
    // Vertical placement is already in y, so only the horizontal flags are passed on.
    const int horizontal = int(alignment() & Qt::AlignHorizontal_Mask);
    for (const QString& row : rows) {
        painter.drawText(QRect(area.left(), y, area.width(), lineHeight),
                         horizontal | Qt::AlignVCenter | Qt::TextSingleLine, row);
        y += lineHeight;
    }
}
