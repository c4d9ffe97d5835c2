#pragma once

#include <QColor>
#include <QWidget>

class QHBoxLayout;

// A bordered box that looks like a field and acts like a button: a click, Enter or Space
// reports `tapped`. The border shows, in this order of priority: the error, the keyboard
// focus, the pointer hovering over it.
class FieldBox : public QWidget {
    Q_OBJECT
public:
    explicit FieldBox(QWidget* parent = nullptr);

    // The content row (icons, texts) inside the box's padding.
    QHBoxLayout* row() const { return row_; }

    void setError(bool error);
    bool hasError() const { return error_; }
    bool isHovered() const { return hovered_; }
    bool isFocused() const { return focused_; }

    QColor borderColor() const;
    qreal borderWidth() const;

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QHBoxLayout* row_;
    bool error_ = false;
    bool hovered_ = false;
    bool focused_ = false;
    bool pressed_ = false;
};
