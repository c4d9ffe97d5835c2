#pragma once

#include "i18n/ui_text.h"
#include "ui/fields/field_decoration.h"

#include <QCoroTask>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

class FieldLabel;
struct TextStyle;

// One line of plain text, cut with an ellipsis where it does not fit.
class ElidedText : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    void setStyleAndText(const TextStyle& style, const QString& text);
    QString text() const { return text_; }
    QString shownText() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QColor color_;
};

// The part of the choice field that does not depend on the value type: it shows the label of
// the current choice (or the hint), opens the menu under itself or the searchable picker, and
// hands the chosen position to the typed field. Dismissing the menu or picker chooses nothing.
class DropdownField : public QWidget {
    Q_OBJECT
public:
    explicit DropdownField(QWidget* parent = nullptr);

    // The caption (also the searchable picker's title) and the text shown while nothing is
    // chosen: texts or data by type.
    void setLabel(const UiText& label);
    void setHint(const UiText& hint);
    void setHelper(const UiText& helper);
    void setPrefixIcon(std::optional<AppIcon> icon);
    void setSearchable(bool searchable);
    bool isSearchable() const { return searchable_; }

    // Whether the menu or the picker is showing.
    bool isOpen() const { return open_; }
    // Opens the menu or the picker, as a click does; nothing when disabled or without items.
    void open();

    // What the field shows: the labels of the items (made when asked for, as when the menu
    // opens) and the position of the current value (none: the hint shows).
    QStringList itemLabels() const { return labelsNow(); }
    std::optional<int> currentIndex() const { return current_; }
    QString shownText() const;

    FieldFrame* frame() const { return frame_; }
    FieldLabel* fieldLabel() const { return label_; }
    ElidedText* textView() const { return text_; }

signals:
    // An item was chosen (also the current one again).
    void chosen(int index);

protected:
    // How many items there are, and the current one with its label: the others' labels are made
    // only when the menu opens (a field may offer every party of a large shop).
    void setChoices(int count, std::optional<int> current, QString currentLabel);
    virtual QStringList labelsNow() const = 0;
    // The menu opens: the items as they are now are the ones a choice refers to.
    virtual void beginChoice() = 0;
    virtual void choose(int index) = 0;
    // The language changed: the items' labels are read again.
    virtual void relabel() { refresh(); }

    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QCoro::Task<> runChoice();
    void refresh();

    FieldLabel* label_;
    FieldFrame* frame_;
    ElidedText* text_;
    int count_ = 0;
    std::optional<int> current_;
    QString currentLabel_;
    UiText hint_;
    UiText title_;
    std::optional<AppIcon> prefixIcon_;
    bool searchable_ = false;
    bool open_ = false;
    bool pressed_ = false;
};

// The kit's labelled choice among a list of values. Items are std::optional<T>: an item without
// a value is the choice that filters nothing ("Any type"), and choosing it reports no value.
// Closing the menu without a choice reports nothing at all.
template <typename T>
class AppDropdown : public DropdownField {
public:
    using Item = std::optional<T>;
    // An item's label: a text or data by type, read again when the language changes.
    using ItemLabel = std::function<UiText(const Item&)>;
    using OnChanged = std::function<void(const Item&)>;

    explicit AppDropdown(QWidget* parent = nullptr) : DropdownField(parent) {}

    void setItems(std::vector<Item> items, ItemLabel itemLabel)
    {
        items_ = std::move(items);
        itemLabel_ = std::move(itemLabel);
        sync();
    }
    // A value that is not among the items shows the hint.
    void setValue(Item value)
    {
        value_ = std::move(value);
        sync();
    }
    const Item& value() const { return value_; }
    void setOnChanged(OnChanged onChanged) { onChanged_ = std::move(onChanged); }

protected:
    void beginChoice() override { offered_ = items_; }
    void relabel() override { sync(); }
    QStringList labelsNow() const override
    {
        QStringList labels;
        labels.reserve(qsizetype(items_.size()));
        for (const Item& item : items_)
            labels.append(labelOf(item));
        return labels;
    }
    void choose(int index) override
    {
        if (index < 0 || index >= int(offered_.size()))
            return;
        value_ = offered_[size_t(index)];
        sync();
        const Item chosenValue = value_;
        if (onChanged_)
            onChanged_(chosenValue);
    }

private:
    QString labelOf(const Item& item) const { return itemLabel_ ? itemLabel_(item).shown() : QString(); }

    void sync()
    {
        const auto found = std::find(items_.cbegin(), items_.cend(), value_);
        const std::optional<int> current =
            found == items_.cend() ? std::nullopt : std::optional<int>(int(found - items_.cbegin()));
        setChoices(int(items_.size()), current, current ? labelOf(*found) : QString());
    }

    std::vector<Item> items_;
    std::vector<Item> offered_;
    ItemLabel itemLabel_;
    Item value_;
    OnChanged onChanged_;
};

// The items of an AppDropdown<QString> over texts, in list order.
inline std::vector<std::optional<QString>> textItems(const QStringList& values)
{
    std::vector<std::optional<QString>> items;
    for (const QString& value : values)
        items.emplace_back(value);
    return items;
}
