#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class ToggleRow;

namespace settings {

// The three notification preferences the account keeps.
enum class Preference { paymentReminders, defaulterAlerts, weeklyReport };

// "Preferences": the three notification switches, saved to the account one request each; the
// language with "Change"; the compact workspace switch, which only the workspace keeps.
class PrefsTab : public QWidget {
    Q_OBJECT
public:
    PrefsTab(bool compactWorkspace, std::function<void(bool)> setCompactWorkspace, QWidget* parent = nullptr);

    void setCompactWorkspace(bool compact);

    ToggleRow* preferenceRow(Preference preference) const;
    ToggleRow* compactRow() const { return compact_; }
    QLabel* languageName() const { return languageName_; }

private:
    QWidget* buildAlerts();
    QWidget* buildPreferences();
    QWidget* buildDisplay(bool compactWorkspace, std::function<void(bool)> setCompactWorkspace);
    ToggleRow* addPreference(Preference preference, const QString& title, const QString& subtitle);
    // Sends the one changed preference; the switch moves once the account store has taken it.
    void save(Preference preference, bool on);
    void refresh();

    ToggleRow* paymentReminders_ = nullptr;
    ToggleRow* defaulterAlerts_ = nullptr;
    ToggleRow* weeklyReport_ = nullptr;
    ToggleRow* compact_ = nullptr;
    QLabel* languageName_ = nullptr;
};

}  // namespace settings
