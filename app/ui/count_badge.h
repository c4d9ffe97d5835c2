#pragma once

#include <QWidget>

// The red count pill of an icon button: the count below 10, "9+" from 10 on, hidden at 0. It is
// laid over the corner of another widget (its anchor) and follows it, so it is not clipped by it.
class CountBadge : public QWidget {
    Q_OBJECT
public:
    explicit CountBadge(QWidget* anchor);

    void setCount(int count);
    int count() const { return count_; }
    // The text shown, empty when the badge is hidden.
    QString text() const;
    static QString textFor(int count);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();

    QWidget* anchor_;
    int count_ = 0;
};
