#pragma once

#include <QList>
#include <QWidget>

class KpiCard;

namespace dashboard {

// The key figures in rows of kpiColumns(width) cards, each (W - 14 × (n - 1)) / n wide, 14 pixels
// between cards and between rows.
class KpiGrid : public QWidget {
    Q_OBJECT
public:
    explicit KpiGrid(const QList<KpiCard*>& cards, QWidget* parent = nullptr);
    int columns() const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int cardHeight() const;
    void place();
    QList<KpiCard*> cards_;
    int placedColumns_ = 0;
};

}  // namespace dashboard
