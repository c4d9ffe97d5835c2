#pragma once

#include "core/latest_load.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <optional>

class QPainter;

// A round avatar: the picture at `imageUrl` when it loads, else the initials of the name on a
// light tint of a colour picked from the name.
class AvatarInitials : public QWidget {
    Q_OBJECT
public:
    AvatarInitials(const QString& name, int size, QWidget* parent = nullptr);

    void setName(const QString& name);
    void setImageUrl(const QString& url);
    void setColor(std::optional<QColor> color);
    void setDiameter(int size);

    // Initials: first character of the first and of the last word, upper-cased; "?" for no word.
    // A character is a whole code point, so a name starting outside the basic plane keeps it whole.
    static QString initialsFor(const QString& name);
    // The tint picked from a name: the sum of its UTF-16 units modulo 6 over the avatar palette.
    static QColor tintFor(const QString& name);

    QString initials() const { return initialsFor(name_); }
    QColor tint() const { return color_.value_or(tintFor(name_)); }
    // The two looks, for painters that draw avatars without a widget (the table's cells): the
    // initials of `name` on a light fill of `tint` in the circle `box`, and a picture covering
    // `box`, clipped to a circle or, with `radius`, to a rounded square.
    static void paintInitials(QPainter& p, const QRectF& box, const QString& name, const QColor& tint);
    static void paintPicture(QPainter& p, const QRectF& box, const QImage& picture,
                             std::optional<qreal> radius = std::nullopt);

    // Whether the loaded picture is shown (rather than the initials).
    bool showsPicture() const { return !picture_.isNull(); }

    QSize sizeHint() const override { return QSize(size_, size_); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void load();

    QString name_;
    QString url_;
    int size_;
    std::optional<QColor> color_;
    QImage picture_;
    LatestLoad loads_;
};
