// The support tickets of the account store.
#include "state/account_store.h"

#include "api/api_client.h"
#include "api/api_paths.h"
#include "state/change_intent.h"
#include "state/resend_lookup.h"

#include <QJsonObject>

namespace {

// Built outside the coroutines: g++ 12 cannot compile braced initializer lists inside them.
ApiQuery ticketPageQuery(int page)
{
    // The page size is fixed at 100 here, while the page number comes from loadTickets(), which
    // counts up from 1.
    return {{QStringLiteral("limit"), QStringLiteral("100")}, {QStringLiteral("page"), QString::number(page)}};
}

MultipartOptions ticketOptions(const QString& categoryLabel, const QString& subject, const QString& message,
                               ChangeTags tags)
{
    MultipartOptions options{.tags = std::move(tags), .field = QStringLiteral("attachments")};
    // The category goes out as what ticketCategoryForLabel() gives for the label shown on the
    // form, not as the label itself.
    options.fields = {{QStringLiteral("category"), ticketCategoryForLabel(categoryLabel)},
                      {QStringLiteral("subject"), subject},
                      {QStringLiteral("description"), message}};
    return options;
}

QJsonObject replyBody(const QString& message)
{
    QJsonObject body;
    body.insert(QStringLiteral("message"), message);
    return body;
}

SupportTicket ticketOfAnswer(const QJsonValue& data)
{
    return SupportTicket::fromJson(data.toObject().value(QLatin1String("ticket")).toObject());
}

}  // namespace

void AccountStore::rememberTicket(const SupportTicket& ticket)
{
    m_ticketIds.insert(ticket.displayId, ticket.serviceId);
}

QString AccountStore::serviceIdOf(const SupportTicket& ticket) const
{
    // The remembered id wins; a ticket whose display id was never remembered falls back on the
    // service id it carries itself.
    return m_ticketIds.value(ticket.displayId, ticket.serviceId);
}

template <typename Change>
void AccountStore::changeTicket(const std::shared_ptr<SupportTicket>& ticket, Change change)
{
    // The caller's own object changes first and in any case, so a screen holding a ticket that has
    // left the list still sees the change.
    change(*ticket);
    // A list reloaded meanwhile holds another copy of the same ticket: it changes too.
    for (const auto& listed : m_tickets) {
        // The pointer test keeps `change` from running twice on the same object when the caller's
        // ticket is the listed one.
        if (listed != ticket && listed->displayId == ticket->displayId)
            change(*listed);
    }
}

// Gathers every page in a local list and puts it in place only after the last one, so a request
// that throws midway leaves the shown tickets as they were. The exception goes on to the caller,
// and changed() is left to the caller too.
QCoro::Task<> AccountStore::loadTickets()
{
    const auto self = shared_from_this();
    const int epoch = m_epoch;
    QList<std::shared_ptr<SupportTicket>> loaded;
    for (int page = 1;; ++page) {
        const QJsonValue data = co_await ApiClient::instance().get(QStringLiteral("/support"), ticketPageQuery(page));
        // Checked after each wait and before anything is stored: once the epoch has moved, this
        // answer belongs to an earlier sign-in and must touch neither the ids nor the list.
        if (epoch != m_epoch)
            co_return;
        const QJsonObject body = data.toObject();
        for (const QJsonValue& entry : ticketList(body, "tickets")) {
            auto ticket = std::make_shared<SupportTicket>(SupportTicket::fromJson(entry.toObject()));
            rememberTicket(*ticket);
            loaded.append(std::move(ticket));
        }
        const QJsonValue pages = body.value(QLatin1String("pagination")).toObject().value(QLatin1String("pages"));
        // A missing or non-numeric page count reads as 1, so a single request is made. With 3
        // pages the loop fetches 1, 2 and 3, then stops as 3 >= 3.
        if (page >= (pages.isDouble() ? pages.toDouble() : 1))
            break;
    }
    m_tickets = std::move(loaded);
}

QCoro::Task<std::shared_ptr<SupportTicket>> AccountStore::createTicket(QList<ApiUpload> files, QString categoryLabel,
                                                                       QString message, QString subject,
                                                                       std::shared_ptr<ChangeIntent> intent)
{
    const auto self = shared_from_this();
    const int epoch = m_epoch;
    // Describes the whole press, attachments included, so that resend::press() can weigh it
    // together with the reloaded tickets before anything is sent.
    QJsonObject input = uploadInput(files);
    input.insert(QStringLiteral("category"), categoryLabel);
    input.insert(QStringLiteral("subject"), subject);
    input.insert(QStringLiteral("message"), message);
    auto reading = resend::readAfresh(intent, [self] { return self->loadTickets(); });
    co_await std::move(reading);
    // A match ends the call here: the ticket is already in the list, so nothing is posted, added
    // or signalled.
    if (auto found = resend::press(*intent, input, m_tickets, resend::ticketLike(subject, message)))
        co_return found;
    // The body is empty because the content travels as form fields; only the tags of this send are
    // used, and they go into the multipart options.
    const ChangeIntent::Send send = intent->send(QJsonObject());
    auto creating = ApiClient::instance().multipart(QStringLiteral("/support"), files,
                                                    ticketOptions(categoryLabel, subject, message, send.tags));
    QJsonValue data;
    // The exception is kept and handled below because C++ forbids co_await inside a catch handler,
    // and the reload has to wait.
    std::exception_ptr failure;
    try {
        data = co_await awaitUnder(intent, std::move(creating));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && intent->lost() && epoch == m_epoch) {
        // The service may hold the ticket: the list as it is now tells the next press.
        try {
            // A failure of this reload is swallowed so that the caller gets the error of the
            // creation itself.
            co_await loadTickets();
        } catch (...) {}
        // Tested again because the reload also waits, and a sign-out may have come in the
        // meantime.
        if (epoch == m_epoch)
            emit changed();
    }
    if (failure)
        std::rethrow_exception(failure);
    auto ticket = std::make_shared<SupportTicket>(ticketOfAnswer(data));
    // After a sign-out the ticket belongs to nobody's list.
    if (epoch == m_epoch) {
        // The id is remembered before changed() goes out, so a listener that acts on the new
        // ticket at once finds its service id.
        rememberTicket(*ticket);
        m_tickets.prepend(ticket);
        emit changed();
    }
    co_return ticket;
}

QCoro::Task<> AccountStore::replyToTicket(std::shared_ptr<SupportTicket> ticket, QString message,
                                          std::shared_ptr<ChangeIntent> intent)
{
    const auto self = shared_from_this();
    // The message passes through the intent, and what is posted is the body and tags it hands
    // back, not a body built separately.
    const ChangeIntent::Send send = intent->send(replyBody(message));
    auto posting = ApiClient::instance().post(
        recordPath(QStringLiteral("/support"), serviceIdOf(*ticket), QStringLiteral("reply")), send.body, send.tags);
    const QJsonValue data = co_await awaitUnder(intent, std::move(posting));
    const SupportTicket answer = ticketOfAnswer(data);
    rememberTicket(answer);
    // The service's reply list replaces the local one instead of being added to it, so a reply
    // sent twice under one intent is not shown twice by this step. The ticket's other fields stay
    // as they are.
    changeTicket(ticket, [&answer](SupportTicket& t) {
        t.replies = answer.replies;
        t.status = answer.status;
    });
    emit changed();
}

QCoro::Task<> AccountStore::closeTicket(std::shared_ptr<SupportTicket> ticket)
{
    const auto self = shared_from_this();
    // Closing a closed ticket changes nothing.
    auto closing = ApiClient::instance().patch(
        recordPath(QStringLiteral("/support"), serviceIdOf(*ticket), QStringLiteral("close")), std::nullopt,
        ChangeTags::none());
    co_await std::move(closing);
    // The answer's content is not read. A failed request throws at the wait above, so the status
    // changes only after the service has accepted the closing.
    changeTicket(ticket, [](SupportTicket& t) { t.status = TicketStatus::closed; });
    emit changed();
}
