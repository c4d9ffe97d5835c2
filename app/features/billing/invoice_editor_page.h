#pragma once

#include "features/billing/invoice_editor_state.h"
#include "state/records.h"

#include <QCoroTask>
#include <QHash>
#include <QWidget>

#include <memory>
#include <optional>

class AppButton;
class AppDatePickerField;
class AppIconButton;
class AppPanel;
class AppSwitch;
class AppTextField;
class DemoStore;
class DropdownField;
class FieldBox;
class FormScope;
class InlineBanner;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class StatusBadge;
class Tr;
template <typename T>
class AppDropdown;

namespace billing {

class InvoiceDocument;
class LineRow;

// How an editor page ended: with the saved document, or replaced by a copy to edit.
struct EditorOutcome {
    BillPtr saved;
    BillPtr duplicate;
};

// The preview pane's width for a page width: 34 %, at least 360 and at most 520.
int previewWidth(int pageWidth);

// The invoice editor: a full page with its top bar, the form column and the live preview. It
// shows InvoiceEditorPageState and hands every change to it, then refreshes the widgets it has
// in place (typing never loses focus); it closes with an EditorOutcome or with nothing.
class InvoiceEditorPage : public QWidget {
    Q_OBJECT
public:
    InvoiceEditorPage(std::shared_ptr<DemoStore> store, std::optional<DemoBill> existing,
                      std::optional<DemoBill> prefill, bool isEstimate, QWidget* parent = nullptr);
    ~InvoiceEditorPage() override;

    InvoiceEditorPageState& state() { return state_; }
    const InvoiceEditorPageState& state() const { return state_; }

    // The page's actions, as its buttons and Ctrl+S run them.
    void save(bool asDraft);
    void closePage();
    // Shown and not closing.
    bool stillOpen() const;
    void duplicate();
    // Share and Download: the send dialog of the edited document, or the info toast of a new one.
    void needSaveFirst(bool download);

    // Parts the tests reach.
    QWidget* topBar() const { return topBar_; }
    QWidget* previewPane() const { return previewPane_; }
    InvoiceDocument* preview() const { return preview_; }
    AppButton* primaryButton() const { return primary_; }
    AppButton* draftButton() const { return draft_; }
    InlineBanner* errorBanner() const { return errorBanner_; }
    LineRow* lineRow(int key) const { return lineRows_.value(key); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildTopBar();
    QWidget* buildFormColumn();
    QWidget* buildDetails();
    QWidget* buildItems();
    QWidget* buildNotes();
    QWidget* buildTotals();
    QWidget* buildPayment();
    QWidget* buildEstimateStatus();

    // Applies a change of the state and shows it everywhere.
    void touch();
    void refreshTopBar();
    void refreshDetails();
    void refreshItems();
    void refreshTotals();
    void refreshPayment();

    QCoro::Task<> runSave(bool asDraft);
    QCoro::Task<> runClose();
    QCoro::Task<> pickCustomerNow();
    QCoro::Task<> pickProductFor(int key);
    QCoro::Task<> editRoundOff();

    std::shared_ptr<DemoStore> store_;
    InvoiceEditorPageState state_;
    FormScope* form_ = nullptr;

    QWidget* topBar_ = nullptr;
    Tr* title_ = nullptr;
    Tr* subtitle_ = nullptr;
    AppButton* duplicate_ = nullptr;
    AppButton* draft_ = nullptr;
    AppButton* primary_ = nullptr;
    QWidget* previewPane_ = nullptr;
    InvoiceDocument* preview_ = nullptr;
    InlineBanner* errorBanner_ = nullptr;

    // Details.
    FieldBox* customerBox_ = nullptr;
    QWidget* customerAvatar_ = nullptr;
    QLabel* customerName_ = nullptr;
    Tr* customerKind_ = nullptr;
    Tr* customerPlaceholder_ = nullptr;
    AppDropdown<QString>* series_ = nullptr;
    AppTextField* gstin_ = nullptr;
    AppTextField* number_ = nullptr;
    AppDatePickerField* date_ = nullptr;
    AppDatePickerField* dueOrValid_ = nullptr;
    AppDropdown<QString>* placeOfSupply_ = nullptr;

    // Items.
    AppPanel* itemsPanel_ = nullptr;
    QWidget* gstHead_ = nullptr;
    QVBoxLayout* linesColumn_ = nullptr;
    QHash<int, LineRow*> lineRows_;

    // Notes and totals.
    AppTextField* notes_ = nullptr;
    AppTextField* terms_ = nullptr;
    QLabel* subtotal_ = nullptr;
    QWidget* itemDiscountsRow_ = nullptr;
    QLabel* itemDiscounts_ = nullptr;
    QWidget* billDiscountRow_ = nullptr;
    QLabel* billDiscount_ = nullptr;
    AppSwitch* gstSwitch_ = nullptr;
    QWidget* gstRows_ = nullptr;
    AppDropdown<double>* defaultGst_ = nullptr;
    QWidget* igstRow_ = nullptr;
    QLabel* igst_ = nullptr;
    QWidget* cgstRows_ = nullptr;
    QLabel* cgst_ = nullptr;
    QLabel* sgst_ = nullptr;
    AppTextField* overallDiscount_ = nullptr;
    QLabel* roundOffText_ = nullptr;
    AppSwitch* roundOffSwitch_ = nullptr;
    QLabel* total_ = nullptr;
    QLabel* totalError_ = nullptr;

    // Payment (bills) or status (estimates).
    AppDropdown<QString>* status_ = nullptr;
    AppTextField* received_ = nullptr;
    AppDropdown<QString>* paymentMode_ = nullptr;
    QLabel* balance_ = nullptr;
    StatusBadge* balanceBadge_ = nullptr;
};

}  // namespace billing
