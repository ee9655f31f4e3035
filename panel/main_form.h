// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMainWindow>
#include <QTimer>

#include <memory>

#include "model/bench_state.h"
#include "model/trace.h"
#include "platform/bitmap.h"

namespace Ui {
class TForm1;
}

namespace vetrel::reference {
class TForm2;
class TAboutBox;
}  // namespace vetrel::reference

namespace vetrel::panel {

class TForm1;

// Program-wide state of the main window's unit: the bench, the noise's random generator, the
// three windows and the one bitmap every button picture passes through. All of it is used only
// from the main window's event handlers, on the program's one thread.
extern model::BenchState Bench;
extern model::NoiseGenerator Noise;
extern TForm1* Form1;
extern reference::TForm2* Form2;
extern reference::TAboutBox* AboutBox;
extern std::unique_ptr<platform::TBitmap> PictureBuffer;

// Puts the bench and the noise generator back to their state before start-up (all zero), as a
// new run of the program finds them.
void ResetProgramState();

// The main window: the bench's front panel. Its controls are built from the stored layout
// (main_form.ui); the timer is armed while it is built and FormCreate runs last.
class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Shows the window centred on the desktop, as at start-up.
    void ShowCentred();

    QTimer* Timer1;

    // The controls of the stored layout by their layout names (ui().SpinEdit1, ui().Image10, ...).
    // Their declarations are in the generated "ui_main_form.h", which only the panel's own
    // units and what links panel_layout (the tests) can include.
    Ui::TForm1& ui() const { return *ui_; }

public slots:
    void FormCreate(QObject* Sender);
    void FormClose(QObject* Sender);
    void Timer1Timer(QObject* Sender = nullptr);
    void SpinEdit3Change(QObject* Sender);

    // The diagram's picture buttons; which button each serves is in kSwitches (switch_table.h).
    void RadioButton1Click(QObject* Sender);
    void RadioButton2Click(QObject* Sender);
    void RadioButton3Click(QObject* Sender);
    void RadioButton4Click(QObject* Sender);
    void RadioButton5Click(QObject* Sender);
    void RadioButton8Click(QObject* Sender);
    void RadioButton6Click(QObject* Sender);
    void RadioButton7Click(QObject* Sender);
    void RadioButton9Click(QObject* Sender);
    void CheckBox2Click(QObject* Sender);

    void N1Click(QObject* Sender);  // the instructions window
    void N3Click(QObject* Sender);  // the about box

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<Ui::TForm1> ui_;

    void Tick();
    void Bind();

    // A failing tick is reported once; the ticks after it stay silent until one succeeds again,
    // since the cause (a missing file, a value being typed) usually persists.
    bool tickFailing_ = false;
};

}  // namespace vetrel::panel
