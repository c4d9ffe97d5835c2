#pragma once

#include "i18n/ui_text.h"
#include "ui/tokens/app_text.h"

#include <QLabel>

#include <optional>

// A label that shows a UiText: one of the program's texts, translated and following every
// language change in place, or data shown as it is. Always plain text. A bare QString does not
// compile: the caller says which it is (u"Save", UiText(key), UiText::asIs(name)). text() is what
// is shown.
class Tr : public QLabel {
    Q_OBJECT
public:
    explicit Tr(QWidget* parent = nullptr);
    explicit Tr(const UiText& text, QWidget* parent = nullptr);
    Tr(const UiText& text, const TextStyle& style, QWidget* parent = nullptr);

    // The English text, or the data.
    QString english() const { return m_text.source(); }
    UiText uiText() const { return m_text; }
    void setText(const UiText& text);

    // Font and colour from a style of the type scale.
    void setTextStyle(const TextStyle& style);
    std::optional<TextStyle> textStyle() const { return m_style; }

    // Cut text that does not fit with an ellipsis (Qt::ElideNone: no cutting). With word wrap,
    // the last of `maxLines` lines is cut; without it, the one line.
    void setElideMode(Qt::TextElideMode mode);
    Qt::TextElideMode elideMode() const { return m_elide; }
    void setMaxLines(int lines);  // 0: no limit
    int maxLines() const { return m_maxLines; }

    // The lines as they are drawn at the current size (cut where they do not fit).
    QStringList visibleLines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    bool paintsItself() const;
    int lineLimitHeight() const;
    QRect textArea() const;

    UiText m_text;
    std::optional<TextStyle> m_style;
    Qt::TextElideMode m_elide = Qt::ElideNone;
    int m_maxLines = 0;
};
