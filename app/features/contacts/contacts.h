#pragma once

#include <memory>

class DemoStore;
class QWidget;

// The contacts area's entry point: the Import contacts section (the view builds PartyImportPage
// over the store): paste a list, preview it against the shop's parties, pick rows and create
// them as customers or suppliers in bulk.
QWidget* contactImportView(QWidget* parent, std::shared_ptr<DemoStore> store);
