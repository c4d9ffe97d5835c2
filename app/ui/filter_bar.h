#pragma once

#include <QList>
#include <QWidget>

#include <functional>

class AppButton;
class FlowLayout;

// The bar of filter controls above a list: the controls in a wrapping row, a "Clear filters"
// button when the caller has something to clear, and an optional part at the right end.
class FilterBar : public QWidget {
    Q_OBJECT
public:
    explicit FilterBar(const QList<QWidget*>& children, QWidget* parent = nullptr);

    void setTrailing(QWidget* trailing);
    // With an action, a "Clear filters" button ends the row; without, there is none.
    void setOnClear(std::function<void()> onClear);
    // No fill, border or rounding.
    void setPlain(bool plain);
    bool isPlain() const { return plain_; }

    AppButton* clearButton() const { return clear_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FlowLayout* flow_;
    QWidget* trailingHost_;
    AppButton* clear_ = nullptr;
    bool plain_ = false;
};
