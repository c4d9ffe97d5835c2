#pragma once

#include "state/records.h"

#include <QCoroTask>

#include <memory>

class DemoStore;
class QWidget;

namespace parties {

// Asks in the danger style, then deletes the party through the store. The success toast names
// the party and shows on the window even when the reload removed `screen`; a failure shows the
// failure's text. Nothing is asked or sent after `screen` is gone. True when the party was deleted
// and the screen is still there.
QCoro::Task<bool> confirmAndDeleteParty(QWidget* screen, std::shared_ptr<DemoStore> store, PartyPtr party);

}  // namespace parties
