#pragma once

#include <QTimer>
#include <QWidget>

namespace account {

// The turning ring shown while an account screen waits for the service.
class ProgressSpinner : public QWidget {
    Q_OBJECT
public:
    explicit ProgressSpinner(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {36, 36}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer timer_;
    int angle_ = 0;
};

// A page that holds only a centred spinner.
QWidget* centredSpinner(QWidget* parent = nullptr);

}  // namespace account
