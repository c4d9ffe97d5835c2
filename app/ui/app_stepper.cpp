/*
 * Lays out a row of numbered steps joined by lines, each drawn from its position relative to the
 * current step. An entry takes its state when it is made and never changes it, so moving to
 * another step goes through rebuild(), which replaces all entries and lines. A tap on a completed
 * step only calls the owner's callback with the step's index; the row moves when the owner calls
 * setCurrent(). Entries keep a margin for the focus outline, which the lines subtract from their
 * own gap.
 */
#include "ui/app_stepper.h"

#include "ui/accessibility.h"
#include "ui/state_look.h"
#include "ui/focus_rule.h"
#include "ui/icons/app_icon.h"
#include "ui/interactive.h"
#include "ui/kit_tr.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_radius.h"
#include "ui/tokens/app_text.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>

namespace {

constexpr int kCircle = 24;
constexpr int kGap = 8;
// Room around an entry for the focus outline.
constexpr int kOutline = 3;
constexpr int kLineMargin = 12;

class StepEntry final : public Interactive {
public:
    // A step that cannot be pressed is plain content; its painted label is its name.
    StepEntry(int index, UiText label, AppStepper::StepState state, std::function<void()> onTap, QWidget* parent)
        : Interactive(parent, onTap ? accessibility::Role::button : accessibility::Role::group),
          index_(index),
          label_(std::move(label)),
          state_(state)
    {
        // The role passed to the base class is chosen from onTap in the initialiser list, before
        // this move empties it.
        setOnTap(std::move(onTap));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        accessibility::setNameSource(this, [this] { return label_.shown(); });
        kit::onLanguageChanged(this, [this] {
            updateGeometry();
            update();
        });
    }

    QSize sizeHint() const override
    {
        // A label 50.2 wide gives 24 + 8 + 50.2 = 82.2, rounded up to 83, plus 1 and twice 3 for
        // the outline: 90 wide and 30 high. paintEvent() then has 90 - 6 - 24 - 8 = 52 for the
        // text, so it is not elided.
        return QSize(int(std::ceil(kCircle + kGap + QFontMetricsF(labelFont()).horizontalAdvance(label_.shown()))) + 1 +
                         2 * kOutline,
                     kCircle + 2 * kOutline);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        using S = AppStepper::StepState;
        QPainter p(this);
        // A step has no focus look of its own: the kit's outline around it.
        paintStateLook(p, *this, rect(), focusOnlyLook(AppRadius::brSm));
        // The outline above uses the full rectangle; from here on the coordinates start inside its
        // margin.
        p.translate(kOutline, kOutline);
        const QRectF circle(0.5, 0.5, kCircle - 1, kCircle - 1);
        QColor fill = AppColors::surface, ring = AppColors::borderStrong;
        // A step ahead matches neither case and keeps the neutral colours set above.
        if (state_ == S::completed)
            fill = ring = AppColors::brand;
        else if (state_ == S::current)
            fill = AppColors::brandSoft, ring = AppColors::brand;
        p.setPen(QPen(ring, 1));
        p.setBrush(fill);
        p.drawEllipse(circle);
        if (state_ == S::completed) {
            icons::paint(p, circle, AppIcon("check"), 14, AppColors::white);
        } else {
            p.setFont(AppText::caption().withWeight(700).font());
            p.setPen(state_ == S::current ? AppColors::brand : AppColors::muted);
            p.drawText(circle, Qt::AlignCenter, QString::number(index_ + 1));
        }
        p.setFont(labelFont());
        p.setPen(state_ == S::ahead ? AppColors::muted : AppColors::ink);
        const QRectF textBox(kCircle + kGap, 0, width() - 2 * kOutline - kCircle - kGap, kCircle);
        p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                   QFontMetricsF(labelFont()).elidedText(label_.shown(), Qt::ElideRight, textBox.width()));
    }

private:
    QFont labelFont() const
    {
        // The current step is heavier and so wider; sizeHint() and paintEvent() both measure with
        // this font.
        return AppText::label().withWeight(state_ == AppStepper::StepState::current ? 600 : 500).font();
    }

    int index_;
    UiText label_;
    AppStepper::StepState state_;
};

class StepLine final : public QWidget {
public:
    StepLine(bool brand, QWidget* parent) : QWidget(parent), brand_(brand)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(kCircle);
        setMinimumWidth(24 + 8);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // 12 from each circle: the entries' outline room is part of it.
        constexpr int margin = kLineMargin - kOutline;
        QPainter p(this);
        // The margin is 12 - 3 = 9 on each side, so at the minimum width of 32 the line is 14
        // long. The lower bound of 0 guards against a negative width.
        p.fillRect(QRect(margin, height() / 2, qMax(0, width() - 2 * margin), 1),
                   brand_ ? AppColors::brand : AppColors::border);
    }

private:
    bool brand_;
};

}  // namespace

AppStepper::AppStepper(QList<UiText> steps, int current, std::function<void(int)> onStepTap, QWidget* parent)
    : QWidget(parent), steps_(std::move(steps)), current_(current), onStepTap_(std::move(onStepTap))
{
    // rebuild() fetches this layout through layout(), so it must be installed before the first
    // call.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    rebuild();
}

AppStepper::StepState AppStepper::stateOf(int index) const
{
    // The index is not checked against the list: a current equal to the number of steps shows them
    // all as completed, and a negative one shows them all as ahead.
    if (index < current_)
        return StepState::completed;
    return index == current_ ? StepState::current : StepState::ahead;
}

void AppStepper::setCurrent(int current)
{
    // Unchanged, the steps stay as they are: a step the keyboard is on keeps the focus.
    if (current == current_ && !entries_.isEmpty())
        return;
    current_ = current;
    rebuild();
}

void AppStepper::rebuild()
{
    // The cast holds because the constructor installs a QHBoxLayout and nothing here replaces it.
    auto* row = static_cast<QHBoxLayout*>(layout());
    QList<QWidget*> old(entries_.begin(), entries_.end());
    old += lines_;
    for (QWidget* w : old) {
        // Deletion waits for the event loop, so the old widgets leave the layout and are hidden at
        // once; otherwise they would stay visible among the new ones until then.
        row->removeWidget(w);
        w->hide();
        w->deleteLater();  // a step's own tap may have led here
    }
    entries_.clear();
    lines_.clear();
    for (int i = 0; i < steps_.size(); ++i) {
        std::function<void()> onTap;
        // With three steps and current 1, step 0 is completed and gets a tap, steps 1 and 2 get
        // none, and only the line after step 0 has the brand colour. The callback is copied into
        // the tap, which therefore does not reach back into the stepper.
        if (stateOf(i) == StepState::completed && onStepTap_)
            onTap = [tap = onStepTap_, i] { tap(i); };
        auto* entry = new StepEntry(i, steps_[i], stateOf(i), std::move(onTap), this);
        row->addWidget(entry);
        entries_.append(entry);
        if (i + 1 < steps_.size()) {
            auto* line = new StepLine(lineAfterIsBrand(i), this);
            // Entries have a fixed width, so the lines share the spare width equally.
            row->addWidget(line, 1);
            lines_.append(line);
        }
    }
    // Steps made now would come last in the Tab order; they stand where the stepper is.
    focus_rule::keepInPlace(this);
}
