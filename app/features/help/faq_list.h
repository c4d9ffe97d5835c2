#pragma once

#include "features/help/faq_model.h"
#include "ui/interactive.h"

#include <QList>
#include <QWidget>

#include <optional>

class EmptyState;
class Glyph;
class QLabel;
class QVBoxLayout;

namespace help {

// The pressable head of an FAQ: the question and an arrow, highlighted under the pointer.
class FaqHeader : public Interactive {
    Q_OBJECT
public:
    FaqHeader(const QString& question, QWidget* parent = nullptr);

    // The arrow points up while the answer shows.
    void setOpen(bool open);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Glyph* arrow_;
};

// One FAQ: its head and, while open, the answer; a divider below unless it is the last.
class FaqTile : public QWidget {
    Q_OBJECT
public:
    FaqTile(const Faq& faq, bool last, std::function<void()> onToggle, QWidget* parent = nullptr);

    void setOpen(bool open);
    bool isOpen() const { return open_; }
    FaqHeader* header() const { return header_; }
    QLabel* answerLabel() const { return answer_; }

private:
    bool open_ = false;
    FaqHeader* header_;
    QLabel* answer_;
};

// The FAQs that the search text shows, at most one of them open, or an empty state.
class FaqList : public QWidget {
    Q_OBJECT
public:
    explicit FaqList(QWidget* parent = nullptr);

    void setFaqs(QList<Faq> faqs);
    // Every change of the search text closes the open FAQ.
    void setSearch(const QString& search);
    // Opens the tile at `shown` (a position in the shown list), or closes it when it is open.
    void toggle(int shown);

    const QList<Faq>& shownFaqs() const { return shown_; }
    std::optional<int> openPosition() const { return open_; }
    QList<FaqTile*> tiles() const { return tiles_; }
    EmptyState* emptyState() const { return empty_; }

signals:
    // The tiles were made anew (new FAQs, a new search): their heads come last in the window's
    // Tab chain until someone puts them in place.
    void rebuilt();

private:
    void rebuild();
    void showOpen();

    QList<Faq> faqs_;
    QList<Faq> shown_;
    QString search_;
    std::optional<int> open_;
    QList<FaqTile*> tiles_;
    QVBoxLayout* column_;
    EmptyState* empty_;
};

}  // namespace help
