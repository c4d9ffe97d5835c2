/*
 * Draws a small count pill over the top right corner of an anchor widget, as a sibling of it. A
 * new count and the anchor's own events both end in follow, which decides whether the pill shows,
 * then sizes, places and raises it. The size is measured from the same text that painting draws.
 */
#include "ui/count_badge.h"

#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_radius.h"
#include "ui/tokens/app_text.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

namespace {
constexpr int kMinSide = 16;
constexpr int kInset = 4;
constexpr int kOverhang = 2;
}  // namespace

CountBadge::CountBadge(QWidget* anchor) : QWidget(anchor->parentWidget()), anchor_(anchor)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    anchor_->installEventFilter(this);
    hide();
}

QString CountBadge::textFor(int count)
{
    if (count <= 0)
        return {};
    return count < 10 ? QString::number(count) : QStringLiteral("9+");
}

QString CountBadge::text() const
{
    return textFor(count_);
}

void CountBadge::setCount(int count)
{
    count_ = qMax(0, count);
    follow();
    // A change from 3 to 4 can leave the geometry as it was, so the repaint is asked for here.
    update();
}

QSize CountBadge::sizeHint() const
{
    const QFontMetricsF fm(AppText::badge().font());
    const int w = qMax(kMinSide, int(std::ceil(fm.horizontalAdvance(text()))) + 2 * kInset);
    return QSize(w, kMinSide);
}

void CountBadge::follow()
{
    // The anchor's geometry is in its parent's coordinates, so the badge has to share that parent.
    // setParent also hides the badge; the show below brings it back.
    if (parentWidget() != anchor_->parentWidget())
        setParent(anchor_->parentWidget());
    const bool show = count_ > 0 && anchor_->isVisible() && parentWidget();
    if (!show) {
        hide();
        return;
    }
    const QSize s = sizeHint();
    const QRect a = anchor_->geometry();
    // right() is the last pixel inside, hence the + 1. For an anchor at x 100, 32 wide, and a pill
    // 16 wide, x is 131 + 1 + 2 - 16 = 118.
    setGeometry(a.right() + 1 + kOverhang - s.width(), a.top() - kOverhang, s.width(), s.height());
    QWidget::show();
    raise();
}

bool CountBadge::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == anchor_) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange:
        case QEvent::ZOrderChange: follow(); break;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CountBadge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half of the 1.5 wide pen falls outside the box; the inset keeps it inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    p.setPen(QPen(AppColors::white, 1.5));
    p.setBrush(AppColors::danger);
    p.drawRoundedRect(box, AppRadius::br, AppRadius::br);
    const TextStyle style = AppText::badge();
    p.setFont(style.font());
    p.setPen(style.color);
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}
