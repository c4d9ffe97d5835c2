#pragma once

#include <QWidget>

class QBoxLayout;

// Panels side by side, aligned at the top and sharing the width by their stretch, once the row is
// at least `breakpoint` wide; narrower, the same panels one above the other in the same order.
class WideRow : public QWidget {
    Q_OBJECT
public:
    WideRow(int breakpoint, int spacing, QWidget* parent = nullptr);

    // The row takes the widget over.
    void addWidget(QWidget* widget, int stretch);
    bool sideBySide() const { return sideBySide_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(bool sideBySide);

    int breakpoint_;
    QBoxLayout* box_;
    QList<int> stretches_;
    bool sideBySide_ = false;
};
