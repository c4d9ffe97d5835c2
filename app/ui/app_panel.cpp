/*
 * Builds a card's content once, in the constructor: a column of header, divider line and body
 * host, handed to the card as its single child. The setters afterwards only change the texts, the
 * trailing slot or the body's margins; the column itself stays. The card gets no padding, so the
 * divider runs from edge to edge and header and body bring their own margins.
 */
#include "ui/app_panel.h"

#include "ui/accessibility.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_text.h"
#include "ui/tr.h"
#include "ui/widget_slot.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

class Divider final : public QWidget {
public:
    explicit Divider(QWidget* parent = nullptr) : QWidget(parent)
    {
        setFixedHeight(1);
        // A plain QWidget gets its background from the palette's Window colour only with this on.
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, AppColors::border);
        setPalette(pal);
    }
};

}  // namespace

AppPanel::AppPanel(const UiText& title, QWidget* body, QWidget* parent)
    : AppCard(nullptr, QMargins(), accessibility::Role::group, parent),
      title_(new Tr(title, AppText::panelTitle())),
      subtitle_(new Tr(UiText(), AppText::caption())),
      trailingHost_(new QWidget),
      bodyHost_(new QWidget)
{
    // A panel is never pressed: a grouping named by its title.
    accessibility::setNameSource(this, [this] { return title_->text(); });
    setClip(true);
    auto* column = new QWidget;
    auto* v = new QVBoxLayout(column);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(20, 18, 20, 12);
    row->setSpacing(12);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(title_);
    titles->addWidget(subtitle_);
    // Hidden explicitly, so that showing the panel does not show it and an empty line takes no
    // height in the header; setSubtitle() shows it once there is text.
    subtitle_->hide();
    title_->setElideMode(Qt::ElideRight);
    row->addLayout(titles, 1);
    auto* trailingRow = new QHBoxLayout(trailingHost_);
    trailingRow->setContentsMargins(0, 0, 0, 0);
    row->addWidget(trailingHost_, 0, Qt::AlignVCenter);
    trailingHost_->hide();

    auto* bodyLayout = new QVBoxLayout(bodyHost_);
    bodyLayout->setContentsMargins(20, 8, 20, 20);
    if (body)
        bodyLayout->addWidget(body);

    v->addWidget(header);
    v->addWidget(new Divider);
    // The stretch gives spare height to the body, while the header keeps its own.
    v->addWidget(bodyHost_, 1);
    setChild(column);
}

void AppPanel::setSubtitle(const UiText& subtitle)
{
    subtitle_->setText(subtitle);
    subtitle_->setVisible(!subtitle.isEmpty());
}

void AppPanel::setTrailing(QWidget* trailing)
{
    setSlotWidget(trailingHost_, trailing);
}

void AppPanel::setBodyPadding(QMargins padding)
{
    bodyHost_->layout()->setContentsMargins(padding);
}
