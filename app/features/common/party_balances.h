#pragma once

#include <QHash>
#include <QString>

class DemoStore;

// Every party's balance at once: the same figures as DemoStore::balanceFor
// (the service's own "balance" wins, else the signed opening plus the merged ledger), for screens that
// show or sort many parties at once. Compute it once per store change, not per row:
//
//   balances_ = partyBalances(*store_);             // on DemoStore::changed
//   const double owed = balances_.value(party->id);
QHash<QString, double> partyBalances(const DemoStore& store);
