#pragma once

#include "i18n/ui_text.h"

#include <QWidget>

#include <functional>

class AppSwitch;
class Tr;

// A setting as one row: the title (semibold) above the subtitle (small, secondary), and an
// AppSwitch on the right. The row keeps no state: a tap on the switch calls
// `onChanged` with the new value, and the row shows it once its owner calls setValue.
//
//   auto* row = new ToggleRow(u"Send on WhatsApp", u"Also send the reminder by chat", draft.whatsapp,
//                             [this](bool on) { draft.whatsapp = on; refresh(); });
class ToggleRow : public QWidget {
    Q_OBJECT
public:
    ToggleRow(const UiText& title, const UiText& subtitle, bool value, std::function<void(bool)> onChanged,
              QWidget* parent = nullptr);

    void setValue(bool value);
    bool value() const;

    AppSwitch* toggle() const { return switch_; }
    Tr* titleLabel() const { return title_; }
    Tr* subtitleLabel() const { return subtitle_; }

private:
    Tr* title_;
    Tr* subtitle_;
    AppSwitch* switch_;
};
