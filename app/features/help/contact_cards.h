#pragma once

#include "ui/app_card.h"
#include "ui/icons/app_icon.h"

#include <QCoroTask>
#include <QString>

class QLabel;

namespace help {

// One way to reach support: the icon on a square in the accent's tint, the title and one line
// below it (a caption, translated, or a contact value, shown as given).
class ContactCard : public AppCard {
    Q_OBJECT
public:
    struct Content {
        AppIcon icon;
        QColor accent;
        QString title;  // English
        QString subtitle;  // English caption, or the value itself
        bool subtitleIsValue = false;
    };

    explicit ContactCard(const Content& content, QWidget* parent = nullptr);
};

// What the contact dialog shows: the title and description in English, the value as given.
struct ContactRequest {
    QString title;
    AppIcon icon;
    QString value;
    QString description;
};

// The contact dialog over the window of `page`. "Copy" puts exactly the value on the clipboard,
// closes the dialog and, while `page` is still shown, says so in a success toast. Nothing is
// dialled, messaged or mailed. Returns when the dialog closes.
QCoro::Task<> showContactDialog(QWidget* page, ContactRequest request);

}  // namespace help
