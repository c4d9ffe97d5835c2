#pragma once

#include <QWidget>

// The small cross that empties a field: a close icon in the muted colour, hand cursor.
class ClearButton : public QWidget {
    Q_OBJECT
public:
    explicit ClearButton(QWidget* parent = nullptr);
    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
};
