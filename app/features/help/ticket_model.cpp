/*
 * Holds the rules the ticket views share: how a status looks, which categories exist, how an
 * attachment URL is named and whether it may be opened, and which picked files are accepted. The
 * functions keep no state apart from two constant lists built on first use.
 */
#include "features/help/ticket_model.h"

#include "i18n/i18n.h"

#include <QUrl>

namespace help {

// The switch has no default, so a compiler can warn when a new status lacks a case; a value
// outside the enum gives an empty text.
UiText ticketStatusLabel(TicketStatus status)
{
    switch (status) {
    case TicketStatus::open: return u"Open";
    case TicketStatus::inProgress: return u"In progress";
    case TicketStatus::resolved: return u"Resolved";
    case TicketStatus::closed: return u"Closed";
    }
    return {};
}

BadgeTone ticketStatusTone(TicketStatus status)
{
    switch (status) {
    case TicketStatus::open: return BadgeTone::warning;
    case TicketStatus::inProgress: return BadgeTone::info;
    case TicketStatus::resolved: return BadgeTone::success;
    case TicketStatus::closed: return BadgeTone::neutral;
    }
    return BadgeTone::neutral;
}

const QStringList& ticketCategoryLabels()
{
    static const QStringList labels{
        trKey(QStringLiteral("General Inquiry")),        trKey(QStringLiteral("Payment Issue")),
        trKey(QStringLiteral("Bill / Invoice Problem")), trKey(QStringLiteral("Defaulter Report Issue")),
        trKey(QStringLiteral("Account / Login")),        trKey(QStringLiteral("Technical Bug")),
        trKey(QStringLiteral("Feature Request")),
    };
    return labels;
}

// The path is decoded before it is split, so "/files/bill%201.pdf" reads "bill 1.pdf". A path of
// just "/" has no segments and reads "Attachment".
UiText attachmentLabel(const QString& url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    const QStringList segments =
        parsed.isValid() ? parsed.path(QUrl::FullyDecoded).split(QLatin1Char('/'), Qt::SkipEmptyParts) : QStringList();
    return segments.isEmpty() ? UiText(u"Attachment") : UiText::asIs(segments.last());
}

bool attachmentOpenable(const QString& url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
        !parsed.host().isEmpty();
}

const QStringList& attachmentExtensions()
{
    static const QStringList extensions{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                        QStringLiteral("webp"), QStringLiteral("pdf")};
    return extensions;
}

// The count is checked before the sizes, so a pick that breaks both rules reports the count. A
// file of exactly 5,242,880 bytes passes; one byte more is refused.
std::optional<UiText> chosenFilesError(int attached, const QList<platform::PickedFile>& chosen)
{
    if (attached + chosen.size() > kMaxAttachments)
        return u"Attach up to 3 files.";
    for (const platform::PickedFile& file : chosen) {
        if (file.size > kMaxAttachmentBytes)
            return u"Each attachment must be up to 5 MB.";
    }
    return std::nullopt;
}

}  // namespace help
