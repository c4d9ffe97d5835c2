#include "shell/sidebar_parts.h"

#include "ui/bordered_box.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_radius.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace sidebar_detail {

namespace {

constexpr int kLogoSide = 34;
constexpr int kLogoPadding = 3;

}  // namespace

LogoMark::LogoMark(QWidget* parent) : QWidget(parent), mark_(QStringLiteral(":/assets/img/logo_mark.png"))
{
    setFixedSize(kLogoSide, kLogoSide);
}

void LogoMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QColor edge = AppColors::brand;
    edge.setAlphaF(0.15);
    paintBorderedBox(painter, rect(), AppColors::white, edge, AppRadius::br);
    if (!mark_.isNull()) {
        const QRect inner = rect().adjusted(kLogoPadding, kLogoPadding, -kLogoPadding, -kLogoPadding);
        const QSize fitted = mark_.size().scaled(inner.size(), Qt::KeepAspectRatio);
        const QRect box(QPoint(inner.x() + (inner.width() - fitted.width()) / 2,
                               inner.y() + (inner.height() - fitted.height()) / 2),
                        fitted);
        painter.drawPixmap(box, mark_);
    }
}

NameLabel::NameLabel(const TextStyle& style, QWidget* parent) : QWidget(parent), style_(style)
{
    setFont(style_.font());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void NameLabel::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    updateGeometry();
    update();
}

void NameLabel::setMaximumTextWidth(int width)
{
    maxTextWidth_ = width;
    setMaximumWidth(width);
    updateGeometry();
}

QString NameLabel::shownText() const
{
    const QFontMetricsF metrics(font());
    return metrics.elidedText(text_, Qt::ElideRight, width());
}

QSize NameLabel::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const int width = std::min(maxTextWidth_, int(std::ceil(metrics.horizontalAdvance(text_))) + 1);
    return QSize(width, int(std::ceil(style_.lineHeightPixels())));
}

QSize NameLabel::minimumSizeHint() const
{
    return QSize(0, sizeHint().height());
}

void NameLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(style_.color);
    painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shownText());
}

}  // namespace sidebar_detail
