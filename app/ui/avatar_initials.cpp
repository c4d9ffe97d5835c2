/*
 * Draws a round avatar from a picture if one has arrived, and otherwise from initials on a tint.
 * Setting a new address clears the old picture at once and starts an asynchronous load; its answer
 * is stored only if the widget still exists and the request is still the latest one. The two
 * static painters need no widget and restore the painter they are given.
 */
#include "ui/avatar_initials.h"

#include "platform/image_loader.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_text.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegularExpression>

#include <QCoroTask>

namespace {

// tintFor() indexes this list by remainder, so its length must match the 6 there, and reordering
// it changes the colours of existing names.
const QColor kPalette[] = {AppColors::brand,   AppColors::info,   AppColors::warning,
                           AppColors::success, AppColors::violet, AppColors::teal};

QString firstCodePoint(const QString& word)
{
    // A character outside the basic plane takes two UTF-16 units, and cutting between them would
    // leave half a character. An unpaired surrogate falls through and is taken as one unit.
    if (word.size() >= 2 && word.at(0).isHighSurrogate() && word.at(1).isLowSurrogate())
        return word.left(2);
    return word.left(1);
}

}  // namespace

AvatarInitials::AvatarInitials(const QString& name, int size, QWidget* parent)
    : QWidget(parent), name_(name), size_(size)
{
    setFixedSize(size_, size_);
}

QString AvatarInitials::initialsFor(const QString& name)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Middle words are ignored: "new york city" gives "NC". Leading, trailing and repeated blanks
    // produce no empty words.
    const QStringList words = name.trimmed().split(blanks, Qt::SkipEmptyParts);
    if (words.isEmpty())
        return QStringLiteral("?");
    if (words.size() == 1)
        return firstCodePoint(words.first()).toUpper();
    return (firstCodePoint(words.first()) + firstCodePoint(words.last())).toUpper();
}

QColor AvatarInitials::tintFor(const QString& name)
{
    quint64 sum = 0;
    for (QChar unit : name)
        sum += unit.unicode();
    // "Al" sums to 65 + 108 = 173, and 173 % 6 = 5 picks the last colour. An empty name sums to 0
    // and picks the first.
    return kPalette[sum % 6];
}

void AvatarInitials::setName(const QString& name)
{
    name_ = name;
    update();
}

void AvatarInitials::setColor(std::optional<QColor> color)
{
    color_ = color;
    update();
}

void AvatarInitials::setDiameter(int size)
{
    size_ = size;
    setFixedSize(size_, size_);
    update();
}

void AvatarInitials::setImageUrl(const QString& url)
{
    // The same address again does nothing, even if its load failed.
    if (url == url_)
        return;
    url_ = url;
    picture_ = QImage();
    update();
    load();
}

void AvatarInitials::load()
{
    if (url_.trimmed().isEmpty()) {
        loads_.drop();
        return;
    }
    const quint64 generation = loads_.start();
    auto loader = platform::imageLoaderHandle();
    QPointer<AvatarInitials> self(this);
    // The request can outlive the widget, hence the guarded pointer. The callback also holds its
    // own copy of the loader handle until it is done.
    QCoro::connect(loader->load(QUrl(url_.trimmed())), this, [self, generation, loader](QImage image) {
        if (!LatestLoad::wins(self, &AvatarInitials::loads_, generation))
            return;  // gone, or another picture was asked for meanwhile
        self->picture_ = image;  // a failed load leaves the initials
        self->update();
    });
}

void AvatarInitials::paintInitials(QPainter& p, const QRectF& box, const QString& name, const QColor& tint)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = tint;
    fill.setAlphaF(0.12);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(box);
    // The initials take a fixed share of the circle, whatever its size.
    const TextStyle style = AppText::body().withWeight(700).withSize(0.38 * box.width());
    p.setFont(style.font());
    p.setPen(tint);
    p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, initialsFor(name));
    p.restore();
}

void AvatarInitials::paintPicture(QPainter& p, const QRectF& box, const QImage& picture, std::optional<qreal> radius)
{
    p.save();
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    if (radius)
        clip.addRoundedRect(box, *radius, *radius);
    else
        clip.addEllipse(box);
    // Intersecting keeps a clip the caller has already set, such as that of a table cell.
    p.setClipPath(clip, Qt::IntersectClip);
    // Cover the box, cropping the longer side.
    const QSizeF scaled = QSizeF(picture.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
    p.drawImage(QRectF(QPointF(box.center().x() - scaled.width() / 2, box.center().y() - scaled.height() / 2), scaled),
                picture);
    p.restore();
}

void AvatarInitials::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRectF box(0, 0, size_, size_);
    if (!picture_.isNull())
        paintPicture(p, box, picture_);
    else
        paintInitials(p, box, name_, tint());
}
