#pragma once

#include <QCoroTask>

#include <memory>

class QWidget;
struct SupportTicket;

// The help area's entry points: what the composition root and other areas open.

// The help section's page (AccountHelpView): contact cards, the FAQs of the service with their
// search, and the user's support tickets. It reads the FAQs once, when it is made.
QWidget* accountHelpView(QWidget* parent);

// The side sheet that raises a new ticket; returns when it closes.
QCoro::Task<> showTicketSheet(QWidget* context);

// The side sheet of one ticket with its conversation; returns when it closes.
QCoro::Task<> showTicketDetail(QWidget* context, std::shared_ptr<SupportTicket> ticket);
