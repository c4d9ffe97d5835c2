#pragma once

#include "i18n/ui_text.h"

#include <QList>
#include <QWidget>

// Wraps one child of a FormGrid so that it takes a whole row.
class FormSpan : public QWidget {
    Q_OBJECT
public:
    explicit FormSpan(QWidget* child, QWidget* parent = nullptr);
    QWidget* child() const { return child_; }

private:
    QWidget* child_;
};

// A responsive grid of form fields: below 420 pixels one column, from 420 on `columns`; each child
// gets the column width, a FormSpan the whole width; children flow in rows 16 pixels apart.
class FormGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int gap = 16;
    static constexpr int breakpoint = 420;

    FormGrid(const QList<QWidget*>& children, int columns, QWidget* parent = nullptr);

    // The column count and an ordinary child's width for an offered width.
    static int columnsFor(int width, int columns);
    static int childWidthFor(int width, int columns);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    int arrange(int width, bool apply) const;

    QList<QWidget*> children_;
    int columns_;
};

// A titled group of fields: the title, an optional subtitle, 14 pixels, then the child.
class FormSection : public QWidget {
    Q_OBJECT
public:
    FormSection(const UiText& title, QWidget* child, QWidget* parent = nullptr);
    void setSubtitle(const UiText& subtitle);

private:
    QWidget* subtitle_;
};
