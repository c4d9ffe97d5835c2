#pragma once

#include "i18n/i18n.h"
#include "ui/interactive.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace account {

// One language of the dialog: native name, English name, and a tick on the current choice.
class LanguageRow : public Interactive {
    Q_OBJECT
public:
    LanguageRow(AppLanguageOption option, bool current, std::function<void()> onTap, QWidget* parent = nullptr);

    bool isCurrent() const { return current_; }
    QString code() const { return option_.code; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppLanguageOption option_;
    bool current_;
};

// The dialog's body: one row per language, the current one ticked; follows the account store.
class LanguageList : public QWidget {
    Q_OBJECT
public:
    explicit LanguageList(QWidget* opener, QWidget* parent = nullptr);

    // What a click on the row of `code` does.
    void choose(const QString& code);
    // A choice is being saved.
    bool choosing() const;

private:
    void rebuild();

    QPointer<QWidget> opener_;
};

}  // namespace account
