/*
 * Builds a centred placeholder from an icon tile, a title, and a message and button that take up
 * room only while they are set. The constructor lays out the fixed parts once inside one column
 * widget; the setters then change the text, icon, visibility or margins of those same widgets, and
 * only the button is added later. The message and the button each have a spacer widget that is
 * shown and hidden with them, so an absent part leaves no empty band.
 */
#include "ui/empty_state.h"

#include "ui/app_button.h"
#include "ui/bordered_box.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_radius.h"
#include "ui/tokens/app_text.h"
#include "ui/tr.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

class IconTile final : public QWidget {
public:
    explicit IconTile(AppIcon icon, QWidget* parent = nullptr) : QWidget(parent), icon_(icon) { setFixedSize(44, 44); }
    void setIcon(AppIcon icon)
    {
        icon_ = icon;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        paintBorderedBox(p, rect(), AppColors::surfaceMuted, AppColors::border, AppRadius::brLg);
        icons::paint(p, QRectF(rect()), icon_, 21, AppColors::muted);
    }

private:
    AppIcon icon_;
};

// The space is a widget and not layout spacing because a widget can be hidden, and a hidden one
// takes no room in a box layout.
QWidget* gap(int height)
{
    auto* w = new QWidget;
    w->setFixedHeight(height);
    return w;
}

}  // namespace

EmptyState::EmptyState(const UiText& title, AppIcon icon, QWidget* parent)
    : QWidget(parent),
      tile_(new IconTile(icon)),
      title_(new Tr(title, AppText::sectionTitle())),
      message_(new Tr(UiText(), AppText::body().withColor(AppColors::muted))),
      messageGap_(gap(4)),
      actionGap_(gap(14)),
      column_(new QWidget)
{
    // The column takes the width it is given, up to 360, and is as tall as its wrapped lines
    // need at that width: centred by alignment it would keep the height of its preferred width
    // and cut a second line in a narrow column.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 44, 20, 44);
    auto* centred = new QHBoxLayout;
    centred->setContentsMargins(0, 0, 0, 0);
    centred->addStretch(1);
    // The stretch of 1000 against 1 on each side gives the column nearly all the width until it
    // reaches its maximum. With 460 pixels inside the margins it stops at 360 and the sides take
    // 50 each.
    centred->addWidget(column_, 1000);
    centred->addStretch(1);
    outer->addLayout(centred);
    column_->setMaximumWidth(360);
    QSizePolicy columnPolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    columnPolicy.setHeightForWidth(true);
    column_->setSizePolicy(columnPolicy);

    auto* v = new QVBoxLayout(column_);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(tile_, 0, Qt::AlignHCenter);
    v->addWidget(gap(12));
    title_->setAlignment(Qt::AlignHCenter);
    title_->setWordWrap(true);
    v->addWidget(title_);
    v->addWidget(messageGap_);
    message_->setAlignment(Qt::AlignHCenter);
    message_->setWordWrap(true);
    v->addWidget(message_);
    v->addWidget(actionGap_);
    messageGap_->hide();
    message_->hide();
    actionGap_->hide();
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void EmptyState::setTitle(const UiText& title)
{
    title_->setText(title);
}

void EmptyState::setMessage(const UiText& message)
{
    message_->setText(message);
    message_->setVisible(!message.isEmpty());
    messageGap_->setVisible(!message.isEmpty());
}

void EmptyState::setIcon(AppIcon icon)
{
    // The cast holds because the constructor puts an IconTile in tile_ and nothing here replaces
    // it.
    static_cast<IconTile*>(tile_)->setIcon(icon);
}

void EmptyState::setAction(AppButton* action)
{
    // The old button goes when control returns to the event loop, so a button can be replaced from
    // its own click handler.
    if (action_)
        action_->deleteLater();
    action_ = action;
    // The constructor adds actionGap_ last, so the button lands right below it.
    if (action_)
        static_cast<QVBoxLayout*>(column_->layout())->addWidget(action_, 0, Qt::AlignHCenter);
    actionGap_->setVisible(action_ != nullptr);
}

void EmptyState::setCompact(bool compact)
{
    compact_ = compact;
    const int pad = compact ? 22 : 44;
    layout()->setContentsMargins(20, pad, 20, pad);
}
