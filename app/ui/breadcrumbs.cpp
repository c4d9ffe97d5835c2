#include "ui/breadcrumbs.h"

#include "ui/accessibility.h"
#include "ui/icons/app_icon.h"
#include "ui/interactive.h"
#include "ui/kit_tr.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_text.h"
#include "ui/tr.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>

namespace {

class Chevron final : public QWidget {
public:
    Chevron() { setFixedSize(14 + 12, 14); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        icons::paint(p, QRectF(6, 0, 14, 14), AppIcon("chevron_right"), 14, AppColors::faint);
    }
};

class CrumbLink final : public Interactive {
public:
    explicit CrumbLink(UiText text) : text_(std::move(text))
    {
        accessibility::setRole(this, accessibility::Role::automatic);
        accessibility::setNameSource(this, [this] { return text_.shown(); });
        kit::onLanguageChanged(this, [this] {
            updateGeometry();
            update();
        });
    }
    QSize sizeHint() const override
    {
        const QFontMetricsF fm(AppText::caption().font());
        return QSize(int(std::ceil(fm.horizontalAdvance(text_.shown()))) + 1, int(std::ceil(11.5 * 1.35)));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setFont(AppText::caption().font());
        p.setPen(hovered() || focused() ? AppColors::brand : AppColors::muted);
        p.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text_.shown());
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
            row->addWidget(new Chevron, 0, Qt::AlignVCenter);
            ++chevrons_;
        }
        if (i + 1 == items_.size()) {
            row->addWidget(new Tr(items_[i], AppText::caption().withColor(AppColors::ink).withWeight(500)));
            pressable_.append(nullptr);
        } else {
            auto* link = new CrumbLink(items_[i]);
            if (onTap)
                link->setOnTap([onTap, i] { onTap(i); });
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
