#pragma once

#include "ui/icons/app_icon.h"

#include <QCoroTask>
#include <QString>

class QWidget;

// The account area's entry points: what the composition root and other areas open.

// Puts the sign-in side in place, once, before the root is shown: the gate's builder, the
// signed-out session, the service client's sign-out hook, and the restore of a saved session
// (started, not awaited).
void installAccountAuth();

// The one full sign-out. The session turns signed out at once while the account store's
// sign-out (which keeps the gate's spinner up) runs on; the returned task is already finished,
// so callers may await it or drop it. Never fails.
QCoro::Task<> accountSignOut();

// The legal documents page, opening on the Privacy Policy tab.
QWidget* legalDocumentsPage(QWidget* parent);

// One published document in a dialog over any screen; returns when the dialog closes.
QCoro::Task<> showLegalDialog(QWidget* context, bool privacyPolicy);

// The dialog in which the user picks the interface language; returns when it closes. A choice
// is saved through the account store (on the service too while signed in); success closes the
// dialog with a toast, a failure keeps it open with an error toast.
QCoro::Task<> showLanguageDialog(QWidget* context);

// A label and value row of the shop details on the settings page: the icon, the label (translated)
// in a column 130 px wide, and the value shown unchanged, as plain text.
QWidget* accountInfoRow(AppIcon icon, const QString& label, const QString& value, QWidget* parent = nullptr);
