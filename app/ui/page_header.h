#pragma once

#include "i18n/ui_text.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class Breadcrumbs;
class Tr;

// The head of a page: optional breadcrumbs above, an optional leading part, the title with an
// optional subtitle, and the actions at the right, wrapping within 60 % of the window's width.
class PageHeader : public QWidget {
    Q_OBJECT
public:
    // The title is a text, or data (a party's name) shown as it is.
    PageHeader(const UiText& title, QWidget* parent = nullptr);

    // A text, data, or a text filled with data ("Customer ledger · %1").
    void setSubtitle(const UiText& subtitle);
    // The header takes the widgets over.
    void setActions(const QList<QWidget*>& actions);
    void setLeading(QWidget* leading);
    // An inert path above the title; none when the list is empty.
    void setBreadcrumbs(const QList<UiText>& items);

    Tr* titleLabel() const { return title_; }
    Tr* subtitleLabel() const { return subtitle_; }
    // Nullptr when there are no actions (and no gap is kept for them).
    QWidget* actionsArea() const { return actions_; }
    Breadcrumbs* breadcrumbs() const { return breadcrumbs_; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void limitActionsWidth();

    QWidget* crumbsHost_;
    Breadcrumbs* breadcrumbs_ = nullptr;
    QWidget* leadingHost_;
    Tr* title_;
    Tr* subtitle_;
    QWidget* actions_ = nullptr;
    QWidget* watchedWindow_ = nullptr;
};
