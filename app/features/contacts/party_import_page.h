#pragma once

#include "features/contacts/import_model.h"
#include "ui/segmented_tabs.h"
#include "ui/table/app_table.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>

class AppButton;
class AppCard;
class AppPanel;
class AppSearchField;
class AppTextField;
class DemoStore;
class PageHeader;
class StatusBadge;
class Tr;

class ChangeIntents;

namespace contacts {

// The Import contacts section: the paste box with its kind switch and actions on the left, the
// checked rows with their selection and the import button on the right. It does not follow the
// store: a preview checks against the parties the store holds at that moment, and an import
// reloads the store and previews again. Everything is lost when the section is left.
class PartyImportPage : public QWidget {
    Q_OBJECT
public:
    explicit PartyImportPage(std::shared_ptr<DemoStore> store, QWidget* parent = nullptr);

    const ContactImportModel& model() const { return model_; }

    // The parts, for tests.
    PageHeader* header() const { return header_; }
    SegmentedTabs<PartyKind>* kindTabs() const { return kindTabs_; }
    AppTextField* sourceField() const { return source_; }
    Tr* messageLabel() const { return message_; }
    AppButton* previewButton() const { return preview_; }
    AppButton* sampleButton() const { return sample_; }
    AppButton* clearButton() const { return clear_; }
    AppSearchField* searchField() const { return search_; }
    AppButton* selectAllButton() const { return selectAll_; }
    StatusBadge* readyBadge() const { return readyBadge_; }
    StatusBadge* duplicateBadge() const { return duplicateBadge_; }
    StatusBadge* fixBadge() const { return fixBadge_; }
    AppButton* importButton() const { return import_; }
    AppTable<int>* table() const { return table_; }
    AppPanel* sourcePanel() const { return sourcePanel_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildSourcePanel();
    QWidget* buildPreviewPanel();
    QList<AppColumn<int>> columns();

    void chooseKind(PartyKind kind);
    void preview();
    void useSample();
    void clearAll();
    void toggleVisible();
    void toggleRow(int position);
    void startImport();
    QCoro::Task<> runImport(QList<ImportCandidate> rows, PartyKind kind);
    // Rebuilds every text, state and row from the model.
    void refresh();

    std::shared_ptr<DemoStore> store_;
    ContactImportModel model_;
    std::shared_ptr<ChangeIntents> importChanges_;

    PageHeader* header_ = nullptr;
    AppPanel* sourcePanel_ = nullptr;
    SegmentedTabs<PartyKind>* kindTabs_ = nullptr;
    AppTextField* source_ = nullptr;
    Tr* message_ = nullptr;
    AppButton* preview_ = nullptr;
    AppButton* sample_ = nullptr;
    AppButton* clear_ = nullptr;
    AppSearchField* search_ = nullptr;
    AppButton* selectAll_ = nullptr;
    StatusBadge* readyBadge_ = nullptr;
    StatusBadge* duplicateBadge_ = nullptr;
    StatusBadge* fixBadge_ = nullptr;
    AppButton* import_ = nullptr;
    AppTable<int>* table_ = nullptr;
};

}  // namespace contacts
