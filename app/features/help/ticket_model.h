#pragma once

#include "i18n/ui_text.h"
#include "platform/file_picker.h"
#include "state/support_ticket.h"
#include "ui/tokens/badge_tone.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace help {

using TicketPtr = std::shared_ptr<SupportTicket>;

// The badge of a status: its text and tone.
UiText ticketStatusLabel(TicketStatus status);
BadgeTone ticketStatusTone(TicketStatus status);

// The labels of the new-ticket form's category picker, in its order; the first is the default.
const QStringList& ticketCategoryLabels();

// What an attachment's button reads: the last segment of the URL's path (a file's name, shown as
// it is), or the text "Attachment" when there is none or the URL does not parse.
UiText attachmentLabel(const QString& url);
// Whether an attachment URL may go to the launcher: http or https with a host, nothing else.
bool attachmentOpenable(const QString& url);

inline constexpr int kMaxAttachments = 3;
inline constexpr qint64 kMaxAttachmentBytes = 5'242'880;
// The picker's extensions for attachments.
const QStringList& attachmentExtensions();

// Why `chosen` cannot join `attached` files; none when it can.
std::optional<UiText> chosenFilesError(int attached, const QList<platform::PickedFile>& chosen);

}  // namespace help
