#pragma once

#include "ui/interactive.h"

class Glyph;

namespace defaulters {

// A tappable row with a radio or check-box mark before its content; marked rows are highlighted
// (in the danger tone for a danger row, as the confirmation box is).
class MarkRow : public Interactive {
    Q_OBJECT
public:
    enum class Mark { radio, checkBox };

    MarkRow(Mark mark, QWidget* content, std::function<void()> onTap, QWidget* parent = nullptr);

    void setMarked(bool marked);
    bool marked() const { return marked_; }
    void setDanger(bool danger);
    void setBordered(bool bordered);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshMark();

    Mark mark_;
    Glyph* glyph_;
    bool marked_ = false;
    bool danger_ = false;
    bool bordered_ = false;
};

}  // namespace defaulters
