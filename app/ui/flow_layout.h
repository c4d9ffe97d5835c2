#pragma once

#include <QLayout>
#include <QList>

// Lays its items out left to right, wrapping onto new lines, each line's items centred
// vertically. With Qt::AlignRight the lines are pushed to the right edge.
class FlowLayout : public QLayout {
public:
    FlowLayout(int horizontalSpacing, int verticalSpacing, QWidget* parent = nullptr);
    ~FlowLayout() override;

    void setLineAlignment(Qt::Alignment alignment)
    {
        lineAlignment_ = alignment;
        invalidate();
    }

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override { return items_.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    int doLayout(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> items_;
    int hSpacing_;
    int vSpacing_;
    Qt::Alignment lineAlignment_ = Qt::AlignLeft;
};
