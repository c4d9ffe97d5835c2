#pragma once

#include "ui/interactive.h"

#include <functional>

// A link in running text of the sign-in pages: brand colour, semi-bold, underlined under the
// pointer; runs its action on a click or keyboard activation. Disabled while it has no action.
class TextLink : public Interactive {
    Q_OBJECT
public:
    TextLink(const QString& label, std::function<void()> action, bool small, QWidget* parent = nullptr);

    void setEnabledAction(bool enabled);
    QString shownText() const { return shown_; }
    QString english() const { return label_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont font() const;

    QString label_;
    QString shown_;
    std::function<void()> action_;
    bool small_;
};
