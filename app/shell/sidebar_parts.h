#pragma once

#include "ui/tokens/app_text.h"

#include <QPixmap>
#include <QString>
#include <QWidget>

// Small pieces that the sidebar and the top bar share.
namespace sidebar_detail {

// The logo mark on a white 34 px tile with a faint brand border.
class LogoMark final : public QWidget {
public:
    explicit LogoMark(QWidget* parent = nullptr);
    bool hasImage() const { return !mark_.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap mark_;
};

// One line of text from outside (a shop's or a person's name): shown exactly as given, never
// translated, cut with an ellipsis when it does not fit.
class NameLabel final : public QWidget {
public:
    NameLabel(const TextStyle& style, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return text_; }
    // What is drawn at the current width.
    QString shownText() const;
    void setMaximumTextWidth(int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TextStyle style_;
    QString text_;
    int maxTextWidth_ = QWIDGETSIZE_MAX;
};

}  // namespace sidebar_detail
