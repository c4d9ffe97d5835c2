#pragma once

#include "shell/section.h"
#include "shell/workspace_context.h"
#include "state/records.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

class DemoStore;
class QWidget;
struct RecordSheets;

// What the shell needs from the composition root, which alone knows the areas: the view of each
// section, the record sheets, the forms for new records that any screen opens, and the clean-up
// of what the areas keep of a shop. The root registers its one implementation at start-up
// (startApplication), before any workspace exists; the shell links nothing above itself and
// reaches the areas only through it (shared_forms.h, workspaceRecordSheets and the workspace's
// section views go this way).
class ShellComposition {
public:
    virtual ~ShellComposition() = default;

    // The view of `section` under `parent`: where a section is bound to its screen.
    virtual SectionView sectionView(Section section, QWidget* parent, const WorkspaceContext& context) const = 0;
    virtual RecordSheets recordSheets() const = 0;
    virtual void clearShopData() const = 0;

    // The forms of shared_forms.h, which says what each does.
    virtual QCoro::Task<> reminderForm(QWidget* context, std::shared_ptr<DemoStore> store) const = 0;
    virtual QCoro::Task<> billForm(QWidget* context, std::shared_ptr<DemoStore> store) const = 0;
    virtual QCoro::Task<> schedulePaymentForm(QWidget* context, std::shared_ptr<DemoStore> store,
                                              std::function<void(const QString& slug)> openSectionSlug) const = 0;
    virtual QCoro::Task<PartyPtr> partyForm(QWidget* context, std::shared_ptr<DemoStore> store,
                                            PartyKind kind) const = 0;
    virtual QCoro::Task<> productForm(QWidget* context, std::shared_ptr<DemoStore> store) const = 0;
    virtual QCoro::Task<> entryForm(QWidget* context, std::shared_ptr<DemoStore> store, EntryPtr existing) const = 0;
};

// The root's composition, not owned: it must outlive every workspace (the root's is a static).
void registerShellComposition(const ShellComposition* composition);
// The registered composition. None registered is a fault of the program's start-up: it stops.
const ShellComposition& shellComposition();
