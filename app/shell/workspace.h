#pragma once

#include "shell/section.h"
#include "shell/workspace_context.h"
#include "shell/workspace_state.h"
#include "ui/tokens/app_sizes.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class AppButton;
class AppSidebar;
class AppTopBar;
class DemoStore;
class QLabel;
class QProgressBar;
class QScrollArea;
class QVBoxLayout;
class Tr;
class WorkspaceShortcuts;

// The sheets the workspace opens for a record found by search or named by a notification, each
// supplied by the feature that owns it (through the composition root, shell_composition.h). An empty one is not part
// of the application yet, and its record then opens only its section.
struct RecordSheets {
    using Context = QWidget*;
    using Store = std::shared_ptr<DemoStore>;

    std::function<void(Context, Store, BillPtr)> billDetail;
    std::function<void(Context, Store, PaymentPtr)> paymentReceipt;
    std::function<void(Context, Store, EntryPtr)> transactionDetail;
    // The transaction form on an existing entry.
    std::function<void(Context, Store, EntryPtr)> editEntry;
    // The reminder or defaulter details of an id ("reminders" or "defaulters").
    std::function<void(Context, Store, QString kind, QString id)> searchResultDetails;
};

// The record sheets of the features that are part of the application (the registered
// composition's).
RecordSheets workspaceRecordSheets();

// Empties what the features keep of a shop in process-wide holders (the recent searches): run
// with the workspace's own clean-up when the session signs out, so the next account on a shared
// computer sees none of it. Done by the registered composition.
void clearFeatureShopData();

// What the workspace is composed with.
struct WorkspaceOptions {
    // The router delegate's select: told of every switch the workspace makes itself.
    std::function<void(Section)> onSelect;
    // The profile menu's "Sign out"; empty: the menu offers none.
    std::function<void()> signOut;
    RecordSheets sheets = workspaceRecordSheets();
};

// The signed-in application: the sidebar, the top bar and the view of the current section. A new
// one, with its own store, is made at every sign-in and removed at sign-out. It follows the
// session (load or clear the shop's data, start or stop the notifications) and the account (the
// payment profile), switches sections in step with the router, and lays itself out: at least
// 1100 pixels wide (narrower windows scroll sideways), the sidebar collapsed below 1280 unless the
// user chose, the loading bar, the notice of refused lists, the error row with "Retry", and the
// section view in a vertical scroll area, centred and at most 1360 wide.
class Workspace : public QWidget {
    Q_OBJECT
    // The slug of the section shown; read by whatever drives the program from outside (its own
    // end-to-end test), which sees the library's widgets only through the meta-object system.
    Q_PROPERTY(QString section READ sectionSlugShown)
public:
    static constexpr int kMaxContentWidth = AppSizes::contentMaxWidth;

    using Options = WorkspaceOptions;

    explicit Workspace(Section section, Options options = {}, QWidget* parent = nullptr);
    ~Workspace() override;

    WorkspaceState& state() { return *state_; }
    const std::shared_ptr<DemoStore>& store() const { return store_; }

    // The router brought a different section: show it without reporting it back.
    void adoptSection(Section section);
    void go(Section section);
    void toggleSidebar();
    void openSectionSlug(const QString& slug);
    // The search section with its box focused (the top bar's launcher, Ctrl+K), also when it is
    // already shown.
    void openSearch();
    // Opens a record by kind (a section slug) and id: the section, then the party or product
    // selected, or, after the current frame and only while the workspace still exists, the
    // record's sheet. An unknown kind or id does nothing more.
    void openSearchResult(const QString& kind, const QString& id);
    void showBill(BillPtr bill);
    // The section view takes the keyboard focus (after a section shortcut or a search result),
    // so the keys work at once and Tab starts at the page's first control.
    void focusPage();

    QString sectionSlugShown() const;

    // The value handed to the current section view.
    WorkspaceContext context();

    // Parts, for tests and the screenshot tool.
    AppSidebar* sidebar() const { return sidebar_; }
    AppTopBar* topBar() const { return topBar_; }
    QScrollArea* sidewaysScroll() const { return sideways_; }
    QWidget* frame() const { return frame_; }
    QProgressBar* loadingBar() const { return loadingBar_; }
    Tr* noticeRow() const { return notice_; }
    QWidget* errorRow() const { return errorRow_; }
    Tr* errorText() const { return errorText_; }
    AppButton* retryButton() const { return retry_; }
    QScrollArea* sectionScroll() const { return sectionScroll_; }
    QWidget* sectionView() const { return view_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void relayout();
    void placeSectionView();
    void sessionReaction();
    void accountReaction();
    void openRecordAfterFrame(Section section, const QString& id);
    void openRecord(Section section, const QString& id);

    Options options_;
    std::shared_ptr<DemoStore> store_;
    WorkspaceState* state_;
    bool tookFocus_ = false;

    QScrollArea* sideways_;
    QWidget* frame_;
    AppSidebar* sidebar_;
    AppTopBar* topBar_;
    QProgressBar* loadingBar_;
    QWidget* noticeRow_;
    Tr* notice_;
    QWidget* errorRow_;
    Tr* errorText_;
    AppButton* retry_;
    QScrollArea* sectionScroll_;
    QWidget* page_;
    QVBoxLayout* pageLayout_;
    QPointer<QWidget> view_;
    Section viewSection_ = Section::dashboard;
    std::function<void(const WorkspaceContext&)> updateView_;
    WorkspaceShortcuts* shortcuts_;
};
