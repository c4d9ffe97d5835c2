/*
 * Offers three follow-ups for a party in a small dialog and starts the chosen one. Each OptionRow
 * closes the dialog with its own Choice, which becomes the result that the waiting
 * showWhatsAppOptions coroutine receives. It then opens the reminder dialog, the share dialog for
 * the newest document or the statement sheet over the opening widget. The follow-up waits for the
 * options to close, so the two are not stacked, and closing the dialog without a choice ends the
 * flow.
 */
#include "features/parties/whatsapp_options.h"

#include "api/api_paths.h"
#include "api/downloads.h"
#include "features/common/share_dialog.h"
#include "features/parties/parties.h"
#include "i18n/i18n.h"
#include "state/demo_store.h"
#include "state/party_store.h"
#include "ui/bordered_box.h"
#include "ui/state_look.h"
#include "ui/dialog.h"
#include "ui/fields/glyph.h"
#include "ui/overlay_route.h"
#include "ui/toast.h"
#include "ui/tokens/app_colors.h"
#include "ui/tokens/app_radius.h"
#include "ui/tokens/app_sizes.h"
#include "ui/tokens/app_spacing.h"
#include "ui/tokens/format.h"
#include "ui/tr.h"
#include "ui/ui_guard.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace parties {
namespace {

constexpr int kIconTile = 36;
// Leaves (36 - 18) / 2 = 9 pixels of tile on each side of the icon.
constexpr int kIconSize = 18;
constexpr int kChevronSize = 18;

// The pale square behind a row's icon.
class IconTile final : public QWidget {
public:
    explicit IconTile(AppIcon icon)
    {
        setFixedSize(kIconTile, kIconTile);
        // Lets the mouse through to the row beneath, so a tap on the icon counts as a tap on the
        // row.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* box = new QHBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(new Glyph(icon, kIconSize, AppColors::brand), 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The border colour is transparent, so only the rounded fill is seen.
        paintBorderedBox(painter, rect(), AppColors::brandSoft, AppColors::transparent, AppRadius::br);
    }
};

}  // namespace

OptionRow::OptionRow(AppIcon icon, const QString& title, const QString& subtitle, std::function<void()> action,
                     QWidget* parent)
    : Interactive(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(AppSpacing::s12, AppSpacing::s10, AppSpacing::s12, AppSpacing::s10);
    row->setSpacing(AppSpacing::s12);
    row->addWidget(new IconTile(icon), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(AppSpacing::s2);
    auto* titleLabel = new Tr(UiText(title), AppText::bodyStrong());
    auto* subtitleLabel = new Tr(UiText(subtitle), AppText::caption());
    for (Tr* label : {titleLabel, subtitleLabel}) {
        // As with the icon tile, the labels must not take the mouse, or taps on the text would
        // miss the row.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A long translation is cut off with an ellipsis at the right.
        label->setElideMode(Qt::ElideRight);
        texts->addWidget(label);
    }
    // The texts take the spare width, which keeps the chevron at the row's far edge.
    row->addLayout(texts, 1);
    auto* chevron = new Glyph(AppIcon("chevron_right"), kChevronSize, AppColors::muted);
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(chevron, 0, Qt::AlignVCenter);
    // Goes through retranslate because trText returns a fixed string, which would stay in the old
    // language after a switch. The title is captured by value since the callback outlives the
    // constructor's parameters.
    retranslate(this, [this, title] { setSemanticLabel(trText(title)); });
    setOnTap(std::move(action));
}

// Paints only the row's background for its current state; Qt draws the child widgets over it
// afterwards.
void OptionRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintStateLook(painter, *this, rect(), StateLook{.press = AppColors::brandSoft, .radius = AppRadius::br});
}

namespace {

// What "Share latest bill" sends for the party's newest bill or estimate; none without documents.
std::optional<ShareRequest> latestBillShare(const DemoStore& store, const Party& party)
{
    const QList<BillPtr> documents = PartyStore::billsOf(store, party.id);
    if (documents.isEmpty())
        return std::nullopt;
    // Relies on billsOf listing the newest document first. The list holds estimates too, hence the
    // choice of path below.
    const BillPtr latest = documents.first();
    const QString path = recordPath(latest->isEstimate ? QStringLiteral("/estimates") : QStringLiteral("/bills"),
                                    latest->id, QStringLiteral("pdf"));
    const QString fileName = latest->number + QStringLiteral(".pdf");
    // The request's own file name is the bare number, while the download saves with the extension:
    // document "B-12" gives "B-12" and "B-12.pdf".
    return ShareRequest{
        .title = UiText(u"Share latest bill"),
        .subtitle = UiText::asIs(latest->number + QStringLiteral(" — ") + party.name),
        .text = latest->number + QStringLiteral(" — ") + party.name + QStringLiteral("\nTotal: ") +
            formatMoney(latest->total()),
        .fileName = latest->number,
        .hasPdf = true,
        .onDownload = [path, fileName]() -> QCoro::Task<> {
            // Uses only the captured strings, so the download still works if the bill has left the
            // store by then.
            auto downloading = downloadApiFile(path, fileName);
            co_await std::move(downloading);
        },
    };
}

}  // namespace
}  // namespace parties

QCoro::Task<> showWhatsAppOptions(QWidget* context, std::shared_ptr<DemoStore> store, PartyPtr party)
{
    if (!party)
        co_return;
    // The chosen row's action runs after the options have closed, on the opening screen.
    enum class Choice { reminder, bill, statement };
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("whatsAppOptions"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::s4);
    // Builds one row and adds it to the body's layout, which makes the body its parent. The row
    // can therefore hold the raw body pointer, as it does not outlive it.
    const auto addRow = [body, column](const char* name, AppIcon icon, const QString& title, const QString& subtitle,
                                       Choice choice) {
        // The value given here is what showAppDialog returns below, so both have to use the Choice
        // type.
        auto* row = new parties::OptionRow(icon, title, subtitle, [body, choice] { closeOverlay(body, choice); });
        row->setObjectName(QLatin1String(name));
        column->addWidget(row);
    };
    addRow("optionReminder", AppIcon("notifications_none"), trKey(QStringLiteral("Send payment reminder")),
           trKey(QStringLiteral("Remind about the outstanding balance")), Choice::reminder);
    addRow("optionBill", AppIcon("receipt_long"), trKey(QStringLiteral("Share latest bill")),
           trKey(QStringLiteral("Send the last invoice details")), Choice::bill);
    addRow("optionStatement", AppIcon("bar_chart"), trKey(QStringLiteral("Share statement")),
           trKey(QStringLiteral("Account summary")), Choice::statement);

    // The opening widget may be destroyed while the options are up; it is checked again before
    // anything is opened on it.
    const QPointer<QWidget> opener(context);
    AppDialogOptions options{.subtitle = UiText::asIs(party->name)};
    auto shown =
        showAppDialog<Choice>(context, body, UiText(u"WhatsApp options"), AppSizes::dialog460, std::move(options));
    const std::optional<Choice> choice = co_await std::move(shown);
    // No value means that the dialog was closed without a row being chosen.
    if (!choice || !opener)
        co_return;
    switch (*choice) {
    case Choice::reminder: {
        // This row is offered whatever the balance is, because the reminder dialog does the check
        // itself and answers with a toast if nothing is owed.
        auto next = showSendReminderDialog(opener, store, party);
        co_await std::move(next);
        break;
    }
    case Choice::bill: {
        // Looked up after the choice, so a document added while the options were open is counted.
        // An empty result means the party has neither bills nor estimates.
        std::optional<ShareRequest> share = parties::latestBillShare(*store, *party);
        if (!share) {
            AppToast::info(opener, u"No bills found for this customer yet.");
            co_return;
        }
        auto next = showShareDialog(opener, std::move(*share));
        co_await std::move(next);
        break;
    }
    case Choice::statement: {
        // Opens the statement itself; copying or downloading it is then done from that sheet's
        // buttons.
        auto next = showStatementSheet(opener, store, party);
        co_await std::move(next);
        break;
    }
    }
}
