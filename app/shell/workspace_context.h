#pragma once

#include "shell/section.h"
#include "state/records.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class DemoStore;
class QWidget;

// What every section view is built from: the workspace's store and its openers. A fresh value is
// made at every layout of the workspace; the callbacks stay safe to call after the workspace is
// gone (they then do nothing).
struct WorkspaceContext {
    std::shared_ptr<DemoStore> store;
    std::function<void(Section)> go;
    // The first section whose slug equals the text exactly; an unknown slug does nothing.
    std::function<void(const QString& slug)> openSectionSlug;
    // Opens a record named by a search hit, a notification or an insight: kind is a section slug.
    std::function<void(const QString& kind, const QString& id)> openSearchResult;
    // Opens the bill detail sheet of a bill or an estimate.
    std::function<void(BillPtr bill)> showBill;
    std::optional<QString> selectedPartyId;
    std::optional<QString> selectedProductId;
    bool compactWorkspace = false;
    std::function<void(bool compact)> setCompactWorkspace;

    // Opens the ledger with that party selected (an unknown id opens the ledger with none).
    void openParty(const QString& partyId) const
    {
        if (openSearchResult)
            openSearchResult(QStringLiteral("ledger"), partyId);
    }
};

// A section view as the navigation table builds it: the widget, and how it takes the fresh
// context of each later layout. Views keep their widgets (typed text, scroll position, filters,
// selections) and follow the store on their own; `update` only hands over what the workspace
// itself changed (the selections, the compact flag). Empty when the view needs nothing more.
struct SectionView {
    QWidget* widget = nullptr;
    std::function<void(const WorkspaceContext&)> update;
};

// Builds the view of one section under `parent` from the workspace's context.
using SectionBuilder = SectionView (*)(QWidget* parent, const WorkspaceContext& context);
