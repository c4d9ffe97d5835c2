#pragma once

#include "features/defaulters/defaulters_page.h"

#include <QCoroTask>
#include <QString>

#include <memory>

class DemoStore;
class QWidget;

namespace defaulters {

// One of the shop's reports in a side sheet: the customer, risk, amounts, facts, evidence,
// timeline and every action on it. It holds the id and looks the report up at every store
// change, so a report gone from the store shows "Defaulter not found". Completes when it closes.
QCoro::Task<> showDefaulterDetail(QWidget* context, std::shared_ptr<DemoStore> store, QString reportId,
                                  OpenLedger onOpenLedger, RegistryOpeners openers = {});

}  // namespace defaulters
