#include "ui/breadcrumbs.h"

#include "ui/accessibility.h"
#include "ui/icons/app_icon.h"
#include "ui/interactive.h"
#include "ui/kit_tr.h"
#include "ui/state_look.h"
#include "ui/tokens/app_radius.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_text.h"
#include "ui/tr.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>

namespace {

constexpr int kChevron = 14;
constexpr int kChevronGap = 6;
// Room around a link's text for the kit's focus outline (2 px) and a pixel of air; the chevrons
// beside a link give up as much, so the texts stand as far apart as without it.
constexpr int kLinkPadX = 3;
constexpr int kLinkPadY = 2;

class Chevron final : public QWidget {
public:
    Chevron(int leftGap, int rightGap) : leftGap_(leftGap) { setFixedSize(leftGap + kChevron + rightGap, kChevron); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        icons::paint(p, QRectF(leftGap_, 0, kChevron, kChevron), AppIcon("chevron_right"), kChevron, AppColors::faint);
    }

private:
    int leftGap_;
};

// Every item but the last is a link: a push button, pressed or not (a path's group leads nowhere).
class CrumbLink final : public Interactive {
public:
    CrumbLink(UiText text, std::function<void()> onTap) : text_(std::move(text))
    {
        setOnTap(std::move(onTap));
        accessibility::setNameSource(this, [this] { return text_.shown(); });
        kit::onLanguageChanged(this, [this] {
            updateGeometry();
            update();
        });
    }
    QSize sizeHint() const override
    {
        const QFontMetricsF fm(AppText::caption().font());
        return QSize(int(std::ceil(fm.horizontalAdvance(text_.shown()))) + 1 + 2 * kLinkPadX,
                     int(std::ceil(11.5 * 1.35)) + 2 * kLinkPadY);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // A link's own look is its colour under the pointer; the keyboard focus is the outline.
        paintStateLook(p, *this, rect(), focusOnlyLook(AppRadius::brSm));
        p.setFont(AppText::caption().font());
        p.setPen(hovered() ? AppColors::brand : AppColors::muted);
        p.drawText(rect().adjusted(kLinkPadX, kLinkPadY, -kLinkPadX, -kLinkPadY),
                   Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text_.shown());
    }

private:
    UiText text_;
};

}  // namespace

Breadcrumbs::Breadcrumbs(QList<UiText> items, std::function<void(int)> onTap, QWidget* parent)
    : QWidget(parent), items_(std::move(items))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < items_.size(); ++i) {
        if (i > 0) {
            // Every item before the last is a link, with its padding.
            const int right = i + 1 == items_.size() ? kChevronGap : kChevronGap - kLinkPadX;
            row->addWidget(new Chevron(kChevronGap - kLinkPadX, right), 0, Qt::AlignVCenter);
            ++chevrons_;
        }
        if (i + 1 == items_.size()) {
            row->addWidget(new Tr(items_[i], AppText::caption().withColor(AppColors::ink).withWeight(500)));
            pressable_.append(nullptr);
        } else {
            auto* link = new CrumbLink(items_[i], onTap ? std::function<void()>([onTap, i] { onTap(i); }) : nullptr);
            row->addWidget(link, 0, Qt::AlignVCenter);
            pressable_.append(link);
        }
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

Interactive* Breadcrumbs::pressableItem(int index) const
{
    return pressable_.value(index);
}
