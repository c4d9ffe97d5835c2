#pragma once

#include "ui/animated_color.h"
#include "ui/interactive.h"

#include <QMargins>

#include <functional>

class QVBoxLayout;

// A bordered, rounded surface; pressable with an action, when its border darkens under the
// pointer and with keyboard focus.
class AppCard : public Interactive {
    Q_OBJECT
public:
    explicit AppCard(QWidget* child = nullptr, QMargins padding = QMargins(16, 16, 16, 16), QWidget* parent = nullptr);

    void setChild(QWidget* child);
    QWidget* child() const { return child_; }
    void setPadding(QMargins padding);
    void setColor(const QColor& color);
    void setBorderColor(const QColor& color);
    // Clip the content to the rounded shape.
    void setClip(bool clip);

    // The settled border colour of the current state.
    QColor currentBorder() const;

protected:
    // A card that is something else to assistive technology (a panel is a grouping).
    AppCard(QWidget* child, QMargins padding, accessibility::Role role, QWidget* parent);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void onStateChanged() override;

private:
    void updateMask();

    QVBoxLayout* layout_;
    QWidget* child_ = nullptr;
    QColor color_;
    QColor borderColor_;
    bool clip_ = false;
    AnimatedColor border_;
};
