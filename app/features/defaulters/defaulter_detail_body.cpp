/*
 * Draws one defaulter report and keeps the drawing in step with the store. The constructor builds
 * the content at once; after that the changed signals of the store and of the details lead to a
 * queued rebuild, which discards the old widgets and makes new ones. rebuild() looks the report up
 * by id and shows either the column of sections or an empty state. The sections read the record
 * they are handed and the details held under its id. Their buttons start the body's flows or the
 * edit opener, and a change reaches the screen only through those signals.
 */
#include "features/defaulters/defaulter_detail_body.h"

#include "core/detached_task.h"
#include "features/defaulters/declare_draft.h"
#include "features/defaulters/defaulter_detail_model.h"
#include "features/products/products.h"
#include "i18n/i18n.h"
#include "state/defaulter_meta.h"
#include "state/demo_store.h"
#include "ui/app_button.h"
#include "ui/app_card.h"
#include "ui/app_icon_button.h"
#include "ui/app_panel.h"
#include "ui/avatar_initials.h"
#include "ui/empty_state.h"
#include "ui/fields/field_style.h"
#include "ui/fields/glyph.h"
#include "ui/flow_layout.h"
#include "ui/money_text.h"
#include "ui/overlay_chrome.h"
#include "ui/plain_text.h"
#include "ui/status_badge.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_radius.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/app_text.h"
#include "ui/tokens/format.h"
#include "ui/tr.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <tuple>

namespace defaulters {
namespace {

constexpr int kHeaderAvatar = 52;
constexpr int kGlyph = 18;
constexpr int kDot = 10;
constexpr int kDotGap = 4;
constexpr int kEventBadge = 26;
constexpr int kEventGlyph = 14;
constexpr int kRemoveButton = 32;

// One summary row, as the product detail shows its facts.
QWidget* factRow(const ReportFact& fact, bool last)
{
    auto* row = new products::InfoRow(fact.icon, fact.label, fact.value, std::nullopt, last);
    row->setObjectName(QStringLiteral("defaulterFact"));
    row->valueView()->setObjectName(QStringLiteral("defaulterFactValue"));
    return row;
}

AppButton* labelledButton(const UiText& label, AppButtonVariant variant, AppIcon icon,
                          AppButtonSize size = AppButtonSize::md)
{
    auto* button = new AppButton(label, variant, size);
    button->setIcon(icon);
    return button;
}

// A circle of the event's icon, with the line down to the next event's circle.
class EventMark : public QWidget {
public:
    // Only the width is fixed. The layout stretches the mark to the height of its row, which
    // paintEvent needs for the length of the line.
    EventMark(AppIcon icon, bool lineBelow) : icon_(icon), lineBelow_(lineBelow) { setFixedWidth(kEventBadge); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (lineBelow_) {
            // Runs from the foot of the circle to the bottom of the widget: in a row 60 high it
            // starts at x 13, y 26 and is 34 long.
            p.fillRect(QRect(kEventBadge / 2, kEventBadge, 1, height() - kEventBadge), AppColors::border);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::brandSoft);
        p.drawEllipse(QRectF(0, 0, kEventBadge, kEventBadge));
        icons::paint(p, QRectF(0, 0, kEventBadge, kEventBadge), icon_, kEventGlyph, AppColors::brand);
    }

private:
    AppIcon icon_;
    bool lineBelow_;
};

}  // namespace

RiskStrip::RiskStrip(const QString& severity, QWidget* parent)
    : QWidget(parent), tone_(detailSeverityTone(severity)), filled_(filledRiskDots(severity))
{
    setObjectName(QStringLiteral("defaulterRisk"));
    const QColor strong = badgeToneColors(tone_).foreground;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(AppSpacing::s12, AppSpacing::s10, AppSpacing::s12, AppSpacing::s10);
    row->setSpacing(AppSpacing::s8);
    row->addWidget(new Glyph(AppIcon("shield"), kGlyph, strong));
    row->addWidget(new Tr(u"Risk level: ", AppText::body().withColor(strong)));
    auto* level = new Tr(UiText(severity), AppText::bodyStrong().withColor(strong));
    level->setObjectName(QStringLiteral("defaulterRiskLevel"));
    row->addWidget(level);
    row->addStretch(1);
    // An empty child that only reserves room in the row; the strip itself paints the dots in its
    // place. For three dots the width is 3 * 10 + 2 * 4 = 38, with no gap after the last.
    dots_ = new QWidget;
    dots_->setFixedSize(kRiskDots * kDot + (kRiskDots - 1) * kDotGap, kDot);
    row->addWidget(dots_);
}

void RiskStrip::paintEvent(QPaintEvent*)
{
    const BadgeToneColors colors = badgeToneColors(tone_);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor border = colors.foreground;
    border.setAlphaF(0.3);
    p.setPen(QPen(border, 1));
    p.setBrush(colors.fill);
    // Moved in by half a pixel, so the one-pixel pen, which is centred on the path, is not cut off
    // at the widget's edges.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), AppRadius::br, AppRadius::br);
    p.setPen(Qt::NoPen);
    // dots_ is a direct child, so its geometry is already in the strip's coordinates. Reading it
    // at each paint follows the layout when the width changes.
    const QPoint origin = dots_->geometry().topLeft();
    for (int i = 0; i < kRiskDots; ++i) {
        QColor dot = colors.foreground;
        // With filled_ at 2, dots 0 and 1 keep the full colour and dot 2 drops to a fifth. The
        // colour is taken afresh in each turn, so the alpha does not carry over.
        if (i >= filled_)
            dot.setAlphaF(0.2);
        p.setBrush(dot);
        p.drawEllipse(QRectF(origin.x() + i * (kDot + kDotGap), origin.y(), kDot, kDot));
    }
}

DefaulterDetailBody::DefaulterDetailBody(std::shared_ptr<DemoStore> store, QString reportId, QWidget* sheet,
                                         OpenLedger onOpenLedger, RegistryOpeners openers, QWidget* parent)
    : QWidget(parent),
      store_(std::move(store)),
      id_(std::move(reportId)),
      sheet_(sheet),
      onOpenLedger_(std::move(onOpenLedger)),
      openers_(std::move(openers))
{
    setObjectName(QStringLiteral("defaulterDetail"));
    // column_ has to exist before the first rebuild(), which adds to it. That first build runs
    // directly, so the body has content from the start.
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    rebuild();
    // Coalesced: a reload notifies the store and the details one after the other.
    const auto queue = [this] {
        if (rebuildQueued_)
            return;
        rebuildQueued_ = true;
        // A zero timer fires once control is back in the event loop, so a signal raised inside a
        // button's handler does not rebuild under that handler. With `this` as context the timer
        // does nothing if the body is destroyed first.
        QTimer::singleShot(0, this, [this] {
            // Cleared before rebuilding, so a change signalled during the rebuild queues another
            // one and is not lost.
            rebuildQueued_ = false;
            rebuild();
        });
    };
    connect(store_.get(), &DemoStore::changed, this, queue);
    connect(&DefaulterMeta::instance(), &DefaulterMeta::changed, this, queue);
}

// Searched anew at each call and not cached, because a reload can replace the records. Callers
// have to test for null.
DefaulterPtr DefaulterDetailBody::report() const
{
    for (const DefaulterPtr& held : store_->defaulters()) {
        if (held->id == id_)
            return held;
    }
    return nullptr;
}

// A missing report and a missing customer both give the translated "Unknown customer", so callers
// can put the result in a title or message without a test.
QString DefaulterDetailBody::customerName() const
{
    const DefaulterPtr found = report();
    const PartyPtr party = found ? store_->partyFor(found->partyId) : nullptr;
    return party ? party->name : trText(QStringLiteral("Unknown customer"));
}

// After a rebuild the old content waits for deletion as a hidden child, so a search by label alone
// could return its button; isVisibleTo(this) rules that out. It also works before the body is on
// screen, as it asks only about the widgets up to the body. Null when nothing matches.
AppButton* DefaulterDetailBody::button(const QString& label) const
{
    for (AppButton* found : findChildren<AppButton*>()) {
        if (found->label() == label && found->isVisibleTo(this))
            return found;
    }
    return nullptr;
}

void DefaulterDetailBody::rebuild()
{
    if (content_) {
        // Hidden at once, deleted later: the layout gives hidden widgets no room, so old and new
        // content do not share the column, while an old button whose handler is still running
        // keeps existing until the event loop runs again.
        content_->hide();
        content_->deleteLater();
    }
    const DefaulterPtr found = report();
    if (!found) {
        auto* empty = new EmptyState(u"Defaulter not found", AppIcon("person_off"));
        empty->setMessage(u"This report may have been deleted.");
        content_ = empty;
    } else {
        content_ = buildContent(found);
    }
    column_->addWidget(content_);
}

// The order of the calls is the order on screen. The quick actions take no record, as their flows
// look it up at the press.
QWidget* DefaulterDetailBody::buildContent(const DefaulterPtr& report)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s16);
    column->addWidget(header(report));
    column->addWidget(new RiskStrip(report->severity));
    column->addWidget(amounts(report));
    column->addWidget(summary(report));
    column->addWidget(evidence(report));
    column->addWidget(timeline(report));
    column->addWidget(quickActions());
    column->addWidget(primaryActionsView(report));
    return box;
}

QWidget* DefaulterDetailBody::header(const DefaulterPtr& report)
{
    const PartyPtr party = store_->partyFor(report->partyId);
    const QString name = customerName();
    const BadgeTone tone = detailStatusTone(report->status);
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(AppSpacing::s14);
    auto* avatar = new AvatarInitials(name, kHeaderAvatar);
    avatar->setColor(badgeToneColors(tone).foreground);
    row->addWidget(avatar);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(AppSpacing::s6);
    QLabel* title = plainTextLabel(name, AppText::pageTitle());
    title->setObjectName(QStringLiteral("defaulterName"));
    texts->addWidget(title);
    auto* badgeRow = new QHBoxLayout;
    badgeRow->setSpacing(AppSpacing::s8);
    auto* badge = new StatusBadge(detailHeaderLabel(report->status), tone);
    badge->setObjectName(QStringLiteral("defaulterStatus"));
    badge->setDot(true);
    badgeRow->addWidget(badge);
    // Without a customer or a number the label is left out; the stretch that follows keeps the
    // badge at the left either way.
    if (party && !party->phone.isEmpty()) {
        QLabel* phone = plainTextLabel(party->phone, AppText::caption());
        phone->setObjectName(QStringLiteral("defaulterPhone"));
        badgeRow->addWidget(phone);
    }
    badgeRow->addStretch(1);
    texts->addLayout(badgeRow);
    row->addLayout(texts, 1);
    // The button is made only when an edit opener was given, so its handler can call it untested.
    // It passes on the record that was drawn, and a rebuild replaces the button along with the
    // record.
    if (openers_.edit) {
        AppButton* edit = labelledButton(u"Edit", AppButtonVariant::secondary, AppIcon("edit"));
        edit->setOnPressed([this, report] {
            runDetached(openers_.edit(this, store_, report), QStringLiteral("edit defaulter report"));
        });
        row->addWidget(edit, 0, Qt::AlignTop);
    }
    return box;
}

QWidget* DefaulterDetailBody::amounts(const DefaulterPtr& report)
{
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Adds a cell of equal stretch and, if asked, a line after it. The last call passes false, so
    // three cells get two lines, both between cells.
    const auto addColumn = [row](AppIcon icon, QWidget* value, const QString& label, bool divider) {
        auto* cell = new QVBoxLayout;
        cell->setSpacing(AppSpacing::s4);
        cell->addWidget(new Glyph(icon, kGlyph, AppColors::muted), 0, Qt::AlignHCenter);
        cell->addWidget(value, 0, Qt::AlignHCenter);
        cell->addWidget(new Tr(UiText(label), AppText::caption()), 0, Qt::AlignHCenter);
        row->addLayout(cell, 1);
        if (divider) {
            auto* line = new QWidget;
            line->setFixedWidth(1);
            // A plain QWidget fills itself with its palette's Window colour only when this is on;
            // without it the divider would not show.
            line->setAutoFillBackground(true);
            QPalette palette = line->palette();
            palette.setColor(QPalette::Window, AppColors::border);
            line->setPalette(palette);
            row->addWidget(line);
        }
    };
    const TextStyle large = AppText::pageTitle();
    // The amount takes its colour from the report's status, while the severity cell below uses the
    // severity, so the two can differ.
    auto* owed = new MoneyText(
        report->dueAmount,
        MoneyTextOptions{.style = large, .color = badgeToneColors(detailStatusTone(report->status)).foreground});
    owed->setObjectName(QStringLiteral("defaulterOwed"));
    addColumn(AppIcon("currency_rupee"), owed, trKey(QStringLiteral("Outstanding amount")), true);
    addColumn(AppIcon("schedule"), plainTextLabel(QString::number(report->daysOverdue), large),
              trKey(QStringLiteral("Days overdue")), true);
    auto* severity = new Tr(UiText(report->severity), large.withColor(severityColor(report->severity)));
    addColumn(AppIcon("shield"), severity, trKey(QStringLiteral("Severity")), false);
    auto* card = new AppCard(box);
    card->setColor(AppColors::surface);
    return card;
}

QWidget* DefaulterDetailBody::summary(const DefaulterPtr& report)
{
    auto* rows = new QWidget;
    auto* column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Facts draw on the store, the record and the details held under the report's id, which is one
    // reason the body listens to DefaulterMeta as well.
    const QList<ReportFact> facts = reportFacts(*store_, *report, DefaulterMeta::instance().of(report->id));
    for (int i = 0; i < facts.size(); ++i)
        column->addWidget(factRow(facts[i], i == facts.size() - 1));
    auto* panel = new AppPanel(u"Report summary", rows);
    panel->setObjectName(QStringLiteral("defaulterSummary"));
    return panel;
}

QWidget* DefaulterDetailBody::evidence(const DefaulterPtr& report)
{
    const QStringList files = DefaulterMeta::instance().of(report->id).evidence;
    QWidget* body = nullptr;
    if (files.isEmpty()) {
        auto* empty = new EmptyState(u"No evidence attached", AppIcon("attachment"));
        empty->setMessage(u"Chat screenshots, due invoices etc.");
        empty->setCompact(true);
        body = empty;
    } else {
        body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(AppSpacing::s8);
        for (int i = 0; i < files.size(); ++i) {
            auto* row = new QHBoxLayout;
            row->setSpacing(AppSpacing::s10);
            row->addWidget(new Glyph(AppIcon("image"), kGlyph, AppColors::muted));
            QLabel* name = plainTextLabel(files[i], AppText::body());
            name->setObjectName(QStringLiteral("defaulterEvidenceName"));
            name->setWordWrap(true);
            row->addWidget(name, 1);
            auto* removeButton = new AppIconButton(AppIcon("close"), kRemoveButton);
            removeButton->setObjectName(QStringLiteral("defaulterEvidenceRemove"));
            removeButton->setTooltip(u"Remove");
            // Keeps the index as drawn and a copy of the name, since `files` is gone by the time
            // of the press. removeEvidence() needs both to find the file in a fresh list.
            removeButton->setOnPressed([this, i, file = files[i]] { removeEvidence(i, file); });
            row->addWidget(removeButton);
            column->addLayout(row);
        }
    }
    auto* panel = new AppPanel(u"Supporting evidence", body);
    panel->setObjectName(QStringLiteral("defaulterEvidence"));
    panel->setSubtitle(UiText(u"%1 of %2 files").arg(qint64(files.size())).arg(qint64(kEvidenceMaxFiles)));
    AppButton* attachButton =
        labelledButton(u"Attach file", AppButtonVariant::secondary, AppIcon("attach_file"), AppButtonSize::sm);
    // The button stays when the limit is reached; attach() then answers with a warning instead of
    // opening the picker.
    attachButton->setOnPressed([this] { attach(); });
    panel->setTrailing(attachButton);
    return panel;
}

QWidget* DefaulterDetailBody::timeline(const DefaulterPtr& report)
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    // A gap between rows would break the line that EventMark draws from one circle to the next.
    column->setSpacing(0);
    const QList<DefaulterEvent> events = DefaulterMeta::instance().timelineFor(*report);
    for (int i = 0; i < events.size(); ++i) {
        const DefaulterEvent& event = events[i];
        auto* row = new QHBoxLayout;
        row->setSpacing(AppSpacing::s12);
        const bool last = i == events.size() - 1;
        // An icon name that is not known falls back to "event", so the entry still gets a filled
        // circle.
        row->addWidget(new EventMark(AppIcon::named(event.icon).value_or(AppIcon("event")), !last));
        auto* texts = new QVBoxLayout;
        // The distance to the next event lies inside the row, as a bottom margin, so the mark
        // grows with it and its line covers the gap. The last row has neither margin nor line.
        texts->setContentsMargins(0, 0, 0, last ? 0 : AppSpacing::s14);
        texts->setSpacing(AppSpacing::s2);
        auto* title = new Tr(UiText(event.title), AppText::bodyStrong());
        title->setObjectName(QStringLiteral("defaulterEventTitle"));
        texts->addWidget(title);
        texts->addWidget(new Tr(UiText(event.subtitle), AppText::caption()));
        row->addLayout(texts, 1);
        row->addWidget(plainTextLabel(formatDate(event.at), AppText::caption()), 0, Qt::AlignTop);
        column->addLayout(row);
    }
    auto* panel = new AppPanel(u"Activity timeline", body);
    panel->setObjectName(QStringLiteral("defaulterTimeline"));
    return panel;
}

QWidget* DefaulterDetailBody::quickActions()
{
    auto* body = new QWidget;
    auto* flow = new FlowLayout(AppSpacing::s8, AppSpacing::s8, body);
    flow->setContentsMargins(0, 0, 0, 0);
    // The order here is the order on screen. A further entry needs a member function without
    // arguments or result.
    const std::tuple<QString, AppIcon, void (DefaulterDetailBody::*)()> actions[] = {
        {trKey(QStringLiteral("WhatsApp reminder")), AppIcon("chat"), &DefaulterDetailBody::remind},
        {trKey(QStringLiteral("Call")), AppIcon("phone"), &DefaulterDetailBody::call},
        {trKey(QStringLiteral("Ledger")), AppIcon("menu_book"), &DefaulterDetailBody::openLedger},
        {trKey(QStringLiteral("Copy report")), AppIcon("content_copy"), &DefaulterDetailBody::copyReport},
    };
    for (const auto& [label, icon, run] : actions) {
        AppButton* button = labelledButton(UiText(label), AppButtonVariant::secondary, icon);
        // `run = run` copies the method pointer into the handler, which outlives the local table
        // it came from.
        button->setOnPressed([this, run = run] { (this->*run)(); });
        flow->addWidget(button);
    }
    return new AppPanel(u"Quick actions", body);
}

// The status picks the buttons: reopening takes the place of resolving, legal action appears only
// where the set allows it, and deletion is offered in both cases.
QWidget* DefaulterDetailBody::primaryActionsView(const DefaulterPtr& report)
{
    const PrimaryActionSet set = primaryActions(report->status);
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s10);
    AppButton* first = set.reopen
        ? labelledButton(u"Reopen report", AppButtonVariant::secondary, AppIcon("restart_alt"))
        : labelledButton(u"Mark as resolved", AppButtonVariant::primary, AppIcon("check_circle"));
    first->setFullWidth(true);
    // The two lambdas have different types, so both are turned into std::function to give the
    // conditional operator one common type.
    first->setOnPressed(set.reopen ? std::function<void()>([this] { reopen(); })
                                   : std::function<void()>([this] { resolve(); }));
    column->addWidget(first);
    auto* second = new QHBoxLayout;
    second->setSpacing(AppSpacing::s10);
    if (set.legal) {
        AppButton* legal = labelledButton(u"Move to legal action", AppButtonVariant::secondary, AppIcon("gavel"));
        legal->setFullWidth(true);
        legal->setOnPressed([this] { moveToLegal(); });
        second->addWidget(legal, 1);
    }
    AppButton* deleteButton = labelledButton(u"Delete report", AppButtonVariant::danger, AppIcon("delete_outline"));
    deleteButton->setFullWidth(true);
    deleteButton->setOnPressed([this] { remove(); });
    // With the same stretch the two buttons share the row evenly; without the legal button, this
    // one takes the full width.
    second->addWidget(deleteButton, 1);
    column->addLayout(second);
    return box;
}

}  // namespace defaulters
