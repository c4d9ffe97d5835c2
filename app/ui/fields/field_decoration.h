#pragma once

#include "ui/fields/field_style.h"
#include "ui/icons/app_icon.h"
#include "ui/tokens/app_radius.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QLabel;

// What a field shows around its entry: the hint, an icon or a fixed text at the start, an
// element at the end, and the fill that tells an active field from an inactive one.
struct FieldDecoration {
    bool active = true;
    QString hint;
    std::optional<AppIcon> prefixIcon;
    QString prefixText;  // shown without its surrounding spaces; an icon wins over it
    QWidget* suffix = nullptr;

    QColor fill() const;
    // The prefix text as shown: "₹ " shows "₹"; nothing when there is an icon.
    QString shownPrefixText() const;
};

// The shared decoration of text entries and the choice field, built the same way for both.
FieldDecoration fieldDecoration(bool active, const QString& hint, std::optional<AppIcon> prefixIcon,
                                const QString& prefixText = {}, QWidget* suffix = nullptr);

// The parts of a frame's look that a dialog with its own field style sets; the defaults are the
// kit's look.
struct FieldFrameLook {
    std::optional<QColor> fill;  // none: the decoration's fill
    std::optional<QColor> border;  // unfocused and without error; none: the kit's border colour
    qreal radius = AppRadius::br;
    int paddingX = FieldMetrics::paddingX;  // content padding at the sides
    int paddingY = FieldMetrics::paddingY;  // content padding above and below
};

// The bordered, filled frame of an entry: [prefix][content][suffix]. It draws the border of
// the state the field is in: normal, focused (1.5 px brand), error (danger; 1.5 px focused).
class FieldFrame : public QWidget {
    Q_OBJECT
public:
    explicit FieldFrame(QWidget* parent = nullptr);

    void setDecoration(const FieldDecoration& decoration);
    const FieldDecoration& decoration() const { return decoration_; }

    // The entry (or the choice's text); focus inside it draws the focused border.
    void setContent(QWidget* content);
    QWidget* content() const { return content_.data(); }

    void setLook(const FieldFrameLook& look);
    const FieldFrameLook& look() const { return look_; }

    void setError(bool error);
    bool hasError() const { return error_; }
    // Drawn focused whatever the focus (a choice field while its menu is open).
    void setForcedFocus(bool on);
    bool looksFocused() const;

    QColor borderColor() const;
    qreal borderWidth() const;
    QLabel* prefixTextLabel() const { return prefixText_; }
    QWidget* prefixIconView() const { return prefixIcon_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FieldDecoration decoration_;
    FieldFrameLook look_;
    QHBoxLayout* row_;
    QWidget* prefixIconSlot_;
    QWidget* prefixIcon_ = nullptr;
    QLabel* prefixText_;
    QWidget* suffixSlot_;
    QPointer<QWidget> suffix_;
    QPointer<QWidget> content_;
    bool error_ = false;
    bool forcedFocus_ = false;
    bool lineEditContent_ = false;
};
