/*
 * Shows questions that open to their answers, filtered by a search text. New FAQs or a new search
 * text close the open entry and rebuild the tiles from the full list, while a press on a header
 * calls back into toggle(), which only changes which of the existing tiles is open. That choice is
 * one optional position in the filtered list, so it has to be reset whenever that list is made
 * anew.
 */
#include "features/help/faq_list.h"

#include "features/help/plain_label.h"
#include "i18n/i18n.h"
#include "ui/state_look.h"
#include "ui/empty_state.h"
#include "ui/fields/glyph.h"
#include "ui/overlay_chrome.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_radius.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace help {

FaqHeader::FaqHeader(const QString& question, QWidget* parent) : Interactive(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(AppSpacing::s8, AppSpacing::s12, AppSpacing::s8, AppSpacing::s12);
    row->setSpacing(AppSpacing::s12);
    auto* text = plainLabel(question, AppText::bodyStrong(), this);
    text->setObjectName(QStringLiteral("faqQuestion"));
    // Lets presses on the text, and on the arrow below, fall through to the header, which handles
    // the tap.
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(text, 1);
    arrow_ = new Glyph(AppIcon("expand_more"), 20, AppColors::muted, this);
    arrow_->setObjectName(QStringLiteral("faqArrow"));
    arrow_->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(arrow_, 0, Qt::AlignVCenter);
    setSemanticLabel(question);
}

void FaqHeader::setOpen(bool open)
{
    arrow_->setIcon(open ? AppIcon("expand_less") : AppIcon("expand_more"));
}

void FaqHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintStateLook(painter, *this, rect(), StateLook{.radius = AppRadius::brSm});
}

FaqTile::FaqTile(const Faq& faq, bool last, std::function<void()> onToggle, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header_ = new FaqHeader(faq.question, this);
    header_->setObjectName(QStringLiteral("faqHeader"));
    header_->setOnTap(std::move(onToggle));
    column->addWidget(header_);
    answer_ = plainLabel(faq.answer, AppText::body().withColor(AppColors::inkSoft), this);
    answer_->setObjectName(QStringLiteral("faqAnswer"));
    answer_->setContentsMargins(AppSpacing::s8, 0, AppSpacing::s8, AppSpacing::s14);
    answer_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Hidden explicitly, so that showing the tile does not bring the answer up with it.
    answer_->hide();
    column->addWidget(answer_);
    if (!last) {
        QWidget* divider = overlay_chrome::divider();
        divider->setObjectName(QStringLiteral("faqDivider"));
        column->addWidget(divider);
    }
}

void FaqTile::setOpen(bool open)
{
    open_ = open;
    header_->setOpen(open);
    answer_->setVisible(open);
}

FaqList::FaqList(QWidget* parent) : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    column_ = new QVBoxLayout;
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    outer->addLayout(column_);
    empty_ = new EmptyState(u"No FAQs available yet.", AppIcon("help_outline"), this);
    empty_->setObjectName(QStringLiteral("faqEmpty"));
    empty_->setCompact(true);
    outer->addWidget(empty_);
    rebuild();
}

void FaqList::setFaqs(QList<Faq> faqs)
{
    // The full list is kept beside the shown one, so a later search can bring back entries that an
    // earlier one left out.
    faqs_ = std::move(faqs);
    open_.reset();
    rebuild();
}

void FaqList::setSearch(const QString& search)
{
    search_ = search;
    open_.reset();
    rebuild();
}

void FaqList::toggle(int shown)
{
    if (shown < 0 || shown >= shown_.size())
        return;
    // With 2 open, pressing 2 leaves nothing open, and pressing 0 closes 2 and opens 0.
    open_ = open_ == shown ? std::nullopt : std::optional<int>(shown);
    // In place: the pressed tile keeps the keyboard focus.
    showOpen();
}

void FaqList::showOpen()
{
    // An empty optional equals no position, so with nothing open each tile gets false.
    for (int i = 0; i < tiles_.size(); ++i)
        tiles_[i]->setOpen(open_ == i);
}

void FaqList::rebuild()
{
    // Deletion waits for the event loop, so the old tiles are hidden at once to keep them from
    // showing beside the new ones.
    for (FaqTile* tile : tiles_) {
        tile->hide();
        tile->deleteLater();
    }
    tiles_.clear();
    shown_ = matchingFaqs(faqs_, search_);
    // The callback keeps the tile's position in shown_, which holds because shown_ changes only
    // here, together with the tiles. With 3 shown, the tile at 2 is the last and gets no divider.
    for (int i = 0; i < shown_.size(); ++i) {
        auto* tile = new FaqTile(
            shown_[i], i == shown_.size() - 1, [this, i] { toggle(i); }, this);
        tile->setObjectName(QStringLiteral("faqTile"));
        column_->addWidget(tile);
        tiles_.append(tile);
    }
    showOpen();
    // A search of blanks counts as none, as in matchingFaqs(), so the wording fits the reason the
    // list is empty.
    const bool searching = !search_.trimmed().isEmpty();
    empty_->setTitle(searching ? UiText(u"No FAQs match your search") : UiText(u"No FAQs available yet."));
    empty_->setMessage(searching ? UiText(u"Try different words, or raise a ticket.") : UiText());
    empty_->setVisible(shown_.isEmpty());
    emit rebuilt();
}

}  // namespace help
