#pragma once

#include <QCoroTask>
#include <QWidget>

// The dialog in which the user picks the interface language; returns when it closes. A choice
// is saved through the account store (on the service too while signed in); success closes the
// dialog with a toast, a failure keeps it open with an error toast.
QCoro::Task<> showLanguageDialog(QWidget* context);

namespace account {

// The dialog's body: one row per language, the current one ticked; follows the account store.
class LanguageList : public QWidget {
    Q_OBJECT
public:
    explicit LanguageList(QWidget* opener, QWidget* parent = nullptr);

    // What a click on the row of `code` does.
    void choose(const QString& code);
    bool choosing() const { return choosing_; }

private:
    void rebuild();

    QPointer<QWidget> opener_;
    bool choosing_ = false;
};

}  // namespace account
