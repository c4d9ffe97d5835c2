#pragma once

#include "state/app_notice.h"
#include "ui/icons/app_icon.h"
#include "ui/interactive.h"

#include <functional>

class AppIconButton;
class QHBoxLayout;
class IconBubble;
class StatusBadge;
class Tr;

namespace notices {

// One notice: its type's bubble, the title with the type's badge and an unread dot, the body,
// how long ago it came, "Mark read" and "Delete", and a chevron when it leads to a record. The
// whole row opens it.
class NoticeRow : public Interactive {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> onOpen;
        std::function<void()> onMarkRead;
        std::function<void()> onDelete;
    };
    explicit NoticeRow(QWidget* parent = nullptr);
    void setNotice(const AppNotice& notice, Actions actions);

    QString noticeId() const { return id_; }
    bool unread() const { return unread_; }
    IconBubble* bubble() const { return bubble_; }
    Tr* title() const { return title_; }
    StatusBadge* badge() const { return badge_; }
    QWidget* dot() const { return dot_; }
    Tr* body() const { return body_; }
    Tr* age() const { return age_; }
    AppIconButton* markRead() const { return markRead_; }
    AppIconButton* remove() const { return delete_; }
    QWidget* chevron() const { return chevron_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString id_;
    bool unread_ = false;
    IconBubble* bubble_ = nullptr;
    Tr* title_;
    StatusBadge* badge_;
    QWidget* dot_;
    Tr* body_;
    Tr* age_;
    AppIconButton* markRead_;
    AppIconButton* delete_;
    QWidget* chevron_;
    QHBoxLayout* row_;
};

// The icon of a type, in the outlined style.
AppIcon noticeIcon(NoticeType type);

}  // namespace notices
