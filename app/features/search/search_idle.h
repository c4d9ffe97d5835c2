#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class AppButton;
class AppChip;
class EmptyState;
class QWidget;

namespace search {

// What the search screen shows before 2 characters are typed: the recent searches as chips
// (with "Clear"), or a hint when there are none, beside shortcuts to eight sections.
class IdleView : public QWidget {
    Q_OBJECT
public:
    explicit IdleView(QWidget* parent = nullptr);

    // `typedOne`: one character is typed (the hint then asks for more).
    void refresh(bool typedOne);

    QList<AppChip*> chips() const { return chips_; }
    AppButton* clearButton() const { return clear_; }
    EmptyState* empty() const { return empty_; }
    // The shortcut rows, named "searchBrowse.customers", "searchBrowse.suppliers", ...
    QList<QWidget*> browseRows() const { return rows_; }

    std::function<void(const QString& text)> onRecent;
    std::function<void(const QString& slug)> onBrowse;

private:
    void rebuildChips();

    bool typedOne_ = false;
    QWidget* chipWrap_;
    QList<AppChip*> chips_;
    AppButton* clear_;
    EmptyState* empty_;
    QList<QWidget*> rows_;
};

}  // namespace search
