#pragma once

#include "features/defaulters/defaulters_page.h"
#include "state/change_intent.h"
#include "state/records.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class AppButton;
class DemoStore;
class QVBoxLayout;
class StatusBadge;
class Tr;

namespace defaulters {

// The risk strip: the severity in its tone and three dots, the first `filled` strong.
class RiskStrip : public QWidget {
    Q_OBJECT
public:
    RiskStrip(const QString& severity, QWidget* parent = nullptr);
    int filledDots() const { return filled_; }
    BadgeTone tone() const { return tone_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BadgeTone tone_;
    int filled_;
    QWidget* dots_;
};

// The body of the report detail sheet. It keeps the report's id and builds its content afresh
// from the store whenever the store or the defaulter details change.
class DefaulterDetailBody : public QWidget {
    Q_OBJECT
public:
    DefaulterDetailBody(std::shared_ptr<DemoStore> store, QString reportId, QWidget* sheet, OpenLedger onOpenLedger,
                        RegistryOpeners openers, QWidget* parent = nullptr);

    const QString& reportId() const { return id_; }
    // The store's report of the id, null when there is none.
    DefaulterPtr report() const;
    QString customerName() const;

    // The flows, as the buttons run them.
    void attach();
    void removeEvidence(int position, QString file);
    void remind();
    void call();
    void openLedger();
    void copyReport();
    void reopen();
    void resolve();
    void moveToLegal();
    void remove();

    // Parts, for tests: the buttons by their English label, the content now shown.
    AppButton* button(const QString& label) const;
    QWidget* content() const { return content_; }

private:
    void rebuild();
    QWidget* buildContent(const DefaulterPtr& report);
    QWidget* header(const DefaulterPtr& report);
    QWidget* amounts(const DefaulterPtr& report);
    QWidget* summary(const DefaulterPtr& report);
    QWidget* evidence(const DefaulterPtr& report);
    QWidget* timeline(const DefaulterPtr& report);
    QWidget* quickActions();
    QWidget* primaryActionsView(const DefaulterPtr& report);
    // Runs a change; a failure is an error toast while the body is shown, never further.
    void act(std::function<QCoro::Task<>()> work);

    std::shared_ptr<DemoStore> store_;
    QString id_;
    QPointer<QWidget> sheet_;
    OpenLedger onOpenLedger_;
    RegistryOpeners openers_;
    QVBoxLayout* column_;
    QWidget* content_ = nullptr;
    bool rebuildQueued_ = false;
    // The evidence upload of the last press, kept while its answer is unknown.
    std::shared_ptr<ChangeIntent> evidenceChange_ = std::make_shared<ChangeIntent>();
};

}  // namespace defaulters
