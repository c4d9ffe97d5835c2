#pragma once

#include "state/records.h"
#include "ui/tokens/badge_tone.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class Glyph;
class QLabel;
class QVBoxLayout;

namespace parties {

// The banner under a new party's phone: the shop's own active reports on that number, "none
// found" once ten digits are typed, or a hint before that.
class DefaulterBanner : public QWidget {
    Q_OBJECT
public:
    explicit DefaulterBanner(QWidget* parent = nullptr);

    void showHits(const QList<DefaulterPtr>& hits, bool tenDigits);

    BadgeTone tone() const { return tone_; }
    QString title() const;
    QStringList lines() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BadgeTone tone_ = BadgeTone::brand;
    Glyph* glyph_;
    QLabel* title_;
    QVBoxLayout* lines_;
};

}  // namespace parties
