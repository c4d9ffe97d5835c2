#pragma once

#include <QStringList>
#include <QWidget>

class QScrollArea;
class Tr;

// The two-column frame of every sign-in page: a brand panel on the left from 900 px of width
// on, and the form column (title, subtitle, body, optional footer) that scrolls on its own.
class AuthScaffold : public QWidget {
    Q_OBJECT
public:
    static constexpr int twoColumnWidth = 900;

    struct Content {
        QString title;
        QString subtitle;
        QWidget* body = nullptr;
        QWidget* footer = nullptr;  // optional
        QString headline;
        QStringList sellingPoints;
        int formWidth = 400;
    };
    // The three lines every sign-in page shows on its brand panel.
    static QStringList standardSellingPoints();

    explicit AuthScaffold(Content content, QWidget* parent = nullptr);

    QWidget* brandPanel() const { return brand_; }
    QScrollArea* formScroll() const { return scroll_; }
    Tr* titleLabel() const { return title_; }
    Tr* subtitleLabel() const { return subtitle_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildBrandPanel(const Content& content);
    void applyWidth(int width);

    QWidget* brand_;
    QScrollArea* scroll_;
    Tr* title_;
    Tr* subtitle_;
};
