#pragma once

#include "features/help/faq_model.h"
#include "ui/ui_guard.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

class AppButton;
class AppSearchField;
class InlineNotice;

namespace help {
class ContactCard;
class FaqList;
class TicketList;
}  // namespace help

// The help section's page, top to bottom: the notice of a failed FAQ load, the header with
// "Raise a Ticket", four contact cards, the FAQs beside "Still need help?", and "My tickets".
// The FAQs are read once, when the page is made, in the language current when they arrive.
class AccountHelpView : public QWidget {
    Q_OBJECT
public:
    explicit AccountHelpView(QWidget* parent = nullptr);

    InlineNotice* errorNotice() const { return error_; }
    QList<help::ContactCard*> contactCards() const { return cards_; }
    AppSearchField* faqSearch() const { return search_; }
    help::FaqList* faqList() const { return faqs_; }
    help::TicketList* ticketList() const { return tickets_; }
    // Until the FAQ answer (or its failure) has been taken in.
    bool loadingFaqs() const { return loadingFaqs_; }

private:
    static QCoro::Task<> loadFaqs(UiGuard<AccountHelpView> view);
    void contact(int card);
    void raiseTicket();

    InlineNotice* error_;
    QList<help::ContactCard*> cards_;
    AppSearchField* search_;
    help::FaqList* faqs_;
    help::TicketList* tickets_;
    bool loadingFaqs_ = true;
};
