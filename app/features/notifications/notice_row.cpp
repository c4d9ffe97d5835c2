/*
 * Shows one notice as a row that can be refilled. The constructor lays out the widgets without
 * content, and setNotice fills them and replaces the actions, so one row can show different
 * notices in turn. The type decides the bubble, the badge's label and its tone, while the read
 * state decides the dot, the title's weight, the background tint and whether "Mark read" has an
 * action. The bubble is the one part made late, because its icon and colour come from the type.
 */
#include "features/notifications/notice_row.h"

#include "features/notifications/notices_model.h"
#include "i18n/relative_dates.h"
#include "ui/state_look.h"
#include "ui/app_icon_button.h"
#include "ui/fields/glyph.h"
#include "ui/icon_bubble.h"
#include "ui/status_badge.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tr.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace notices {

namespace {

constexpr qreal kBubble = 38;
constexpr int kIconButton = 32;
constexpr int kChevronSlot = 24;
constexpr int kDot = 8;
constexpr qreal kUnreadOpacity = 0.45;

// The small round mark of an unread notice.
class UnreadDot : public QWidget {
public:
    UnreadDot() { setFixedSize(kDot, kDot); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::brand);
        p.drawEllipse(QRectF(rect()));
    }
};

}  // namespace

// A type whose icon name has no outlined icon falls back to the plain bell icon, so a row has an
// icon for every type.
AppIcon noticeIcon(NoticeType type)
{
    return AppIcon::named(noticeTypeIcon(type), IconStyle::outlined).value_or(AppIcon("notifications_none"));
}

NoticeRow::NoticeRow(QWidget* parent)
    : Interactive(parent),
      title_(new Tr(UiText(), AppText::bodyStrong())),
      badge_(new StatusBadge(UiText(), BadgeTone::neutral)),
      dot_(new UnreadDot),
      body_(new Tr(UiText(), AppText::body())),
      age_(new Tr(UiText(), AppText::caption())),
      markRead_(new AppIconButton(AppIcon("drafts", IconStyle::outlined), kIconButton)),
      delete_(new AppIconButton(AppIcon("delete_outline"), kIconButton)),
      chevron_(new Glyph(AppIcon("chevron_right"), 20, AppColors::muted))
{
    title_->setElideMode(Qt::ElideRight);
    body_->setWordWrap(true);
    markRead_->setObjectName(QStringLiteral("noticeMarkRead"));
    markRead_->setTooltip(u"Mark read");
    delete_->setObjectName(QStringLiteral("noticeDelete"));
    delete_->setTooltip(u"Delete");
    // The slot keeps its width without a chevron, so the buttons of all rows line up.
    auto* chevronSlot = new QWidget;
    chevronSlot->setFixedWidth(kChevronSlot);
    auto* chevronBox = new QVBoxLayout(chevronSlot);
    chevronBox->setContentsMargins(0, 0, 0, 0);
    chevronBox->addWidget(chevron_, 0, Qt::AlignHCenter | Qt::AlignTop);

    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(AppSpacing::s8);
    titleLine->addWidget(title_, 0);
    titleLine->addWidget(badge_);
    titleLine->addWidget(dot_);
    // The stretch takes the spare width, which keeps the badge and the dot right behind a short
    // title instead of at the far edge.
    titleLine->addStretch(1);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addLayout(titleLine);
    texts->addSpacing(3);
    texts->addWidget(body_);
    texts->addSpacing(AppSpacing::s4);
    texts->addWidget(age_);

    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(AppSpacing::s20, AppSpacing::s14, AppSpacing::s20, AppSpacing::s14);
    row_->setSpacing(0);
    row_->addSpacing(int(kBubble));  // the bubble goes here once the type is known
    row_->addSpacing(AppSpacing::s14);
    row_->addLayout(texts, 1);
    row_->addSpacing(AppSpacing::s12);
    row_->addWidget(markRead_, 0, Qt::AlignTop);
    row_->addWidget(delete_, 0, Qt::AlignTop);
    row_->addWidget(chevronSlot, 0, Qt::AlignVCenter);
}

// May be called again and again on the same row. Everything that depends on the notice is set on
// each call, so nothing of the previous one remains.
void NoticeRow::setNotice(const AppNotice& notice, Actions actions)
{
    id_ = notice.id;
    unread_ = !notice.read;
    // The bubble is rebuilt only when its icon or colour changes. Refilling the row with a notice
    // of the same look keeps the widget it has.
    if (!bubble_ || bubble_->icon() != noticeIcon(notice.type) || bubble_->color() != noticeTypeColor(notice.type)) {
        auto* bubble = new IconBubble(noticeIcon(notice.type), noticeTypeColor(notice.type), kBubble);
        if (bubble_) {
            delete row_->replaceWidget(bubble_, bubble);  // the item it held the old bubble in
            // replaceWidget only takes the old bubble out of the layout; the widget itself still
            // has to be deleted.
            delete bubble_;
        } else {
            // On the first call item 0 is the spacer the constructor put in. It must stay the
            // first item of row_, or another item would be removed here.
            delete row_->takeAt(0);
            row_->insertWidget(0, bubble, 0, Qt::AlignTop);
        }
        bubble_ = bubble;
    }
    title_->setText(UiText(notice.title));  // one of the service's few titles, each with its row
    title_->setTextStyle(AppText::bodyStrong().withWeight(unread_ ? 600 : 500));
    badge_->setLabel(UiText(noticeTypeLabel(notice.type)));
    badge_->setTone(noticeTypeTone(notice.type));
    dot_->setVisible(unread_);
    body_->setText(UiText::asIs(notice.body));  // names and amounts: shown as sent
    body_->setVisible(!notice.body.isEmpty());
    age_->setText(timeAgoText(notice.created));
    // A notice already read gets an empty function, which leaves the button without an action.
    markRead_->setOnPressed(unread_ ? actions.onMarkRead : std::function<void()>());
    delete_->setOnPressed(actions.onDelete);
    chevron_->setVisible(linkOf(notice).has_value());
    // The tap action is replaced along with the content, so a reused row opens the notice it shows
    // now and not an earlier one.
    setOnTap(actions.onOpen);
    setSemanticLabel(notice.title);
    setProperty("noticeId", id_);  // what a row shows is found by its notice, also from outside the area
    // The unread tint is drawn in paintEvent from unread_, so a changed read state needs a
    // repaint.
    update();
}

void NoticeRow::paintEvent(QPaintEvent*)
{
    QColor unread = AppColors::brandSoft;
    // Sets the alpha to 45 % outright, whatever alpha the colour token had. The tint is only the
    // look at rest; paintStateLook also gets the row itself to draw its other states.
    unread.setAlphaF(kUnreadOpacity);
    QPainter p(this);
    paintStateLook(p, *this, rect(), StateLook{.rest = unread_ ? unread : AppColors::transparent});
}

}  // namespace notices
