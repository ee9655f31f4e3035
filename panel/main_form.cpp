// SPDX-License-Identifier: GPL-3.0-or-later
#include "panel/main_form.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>

#include <exception>

#include "model/panel.h"
#include "model/panel_readings.h"
#include "panel/oscilloscope.h"
#include "panel/switch_table.h"
#include "panel/switches.h"
#include "pictures/diagram.h"
#include "platform/bitmap_loader.h"
#include "platform/controls.h"
#include "platform/error_report.h"
#include "platform/fonts.h"
#include "platform/image.h"
#include "platform/spin_edit.h"
#include "platform/stored_layout.h"
#include "platform/window_frame.h"
#include "reference/about1.h"
#include "reference/metodichka.h"
#include "screen/readouts.h"
#include "ui_main_form.h"

namespace vetrel::panel {

// Static storage, zero-filled before start-up.
model::BenchState Bench{};
model::NoiseGenerator Noise;
TForm1* Form1 = nullptr;
reference::TForm2* Form2 = nullptr;
reference::TAboutBox* AboutBox = nullptr;
std::unique_ptr<platform::TBitmap> PictureBuffer;

void ResetProgramState() {
    Bench = model::BenchState{};
    Noise = model::NoiseGenerator{};
}

namespace {

constexpr int kRefreshIntervalMs = 200;

// The panel's ranges and start values are the bench's rules (model/panel.h), not the layout's.
void SetRange(platform::TSpinEdit* edit, const model::ControlRange& range) {
    edit->setMinValue(range.lowest);
    edit->setMaxValue(range.highest);
    edit->setValue(range.start);
}

void SetRange(platform::TTrackBar* bar, const model::ControlRange& range) {
    bar->setRange(range.lowest, range.highest);
    bar->setValue(range.start);
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent), ui_(std::make_unique<Ui::TForm1>()) {
    Form1 = this;
    // The layouts' fonts as this system has them, and their pixel sizes, before the layout is
    // built: its text controls lay out their texts as they are made, loading the fonts they name.
    platform::LayoutFontSizes fontSizes(this);
    ui_->setupUi(this);
    // The layout's size is the client area's, below the menu bar.
    const QSize clientArea = size();
    SetRange(ui_->SpinEdit1, model::kFrequencyControl);
    SetRange(ui_->SpinEdit2, model::kLevelControl);
    SetRange(ui_->SpinEdit3, model::kThresholdControl);
    SetRange(ui_->TrackBar1, model::kTimeBaseControl);
    SetRange(ui_->TrackBar2, model::kSensitivityControl);
    fontSizes.Apply();
    ui_->Image1->setPicture(platform::DecodeCompiledBitmap(pictures::DiagramFile()));

    // A fixed single border: a title bar with the system menu and minimise, no maximise.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    centralWidget()->setFixedSize(clientArea);
    setFixedSize(clientArea.width(), clientArea.height() + menuBar()->sizeHint().height());

    // The timer is armed while the window is built; its first tick comes from the first event
    // loop that runs, at the earliest one interval later.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kRefreshIntervalMs);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(Timer1); });
    Timer1->start();

    Bind();
    ui_->TrackBar1->setFocus();

    // Creation goes on after a failure here: the steps before the failing one stand.
    platform::Guarded([this] { FormCreate(this); });
}

TForm1::~TForm1() {
    if (Form1 == this) {
        Form1 = nullptr;
    }
}

void TForm1::Bind() {
    connect(ui_->SpinEdit3, &platform::TSpinEdit::changed, this,
            [this] { SpinEdit3Change(ui_->SpinEdit3); });
    for (const Switch& s : kSwitches) {
        platform::TImage* button = ButtonOf(*this, s);
        auto handler = s.handler;
        connect(button, &platform::TImage::clicked, this,
                [this, button, handler] { (this->*handler)(button); });
    }
    connect(ui_->N1, &QAction::triggered, this, [this] { N1Click(ui_->N1); });
    connect(ui_->N3, &QAction::triggered, this, [this] { N3Click(ui_->N3); });
}

void TForm1::ShowCentred() {
    // Centred on the desktop by the window's outer size, the frame included, before it appears.
    platform::ArrangeByFrame(this, [this](const QMargins& frame) {
        const QRect desktop = screen()->geometry();
        const QSize outer = size().grownBy(frame);
        return QRect(QPoint(desktop.x() + (desktop.width() - outer.width()) / 2,
                            desktop.y() + (desktop.height() - outer.height()) / 2),
                     outer);
    });
    // Not show(), which a platform may turn into showing full screen (Qt in the browser does,
    // for every window but dialogs): the window keeps its size and place. Elsewhere the same.
    setVisible(true);
}

void TForm1::FormCreate(QObject* /*Sender*/) {
    model::StartUpBench(Bench, [this] { return ui_->SpinEdit3->value(); });
    PictureBuffer = std::make_unique<platform::TBitmap>();
    PaintButton(ui_->Image10, pictures::kSinusLight);
    PaintButton(ui_->Image7, pictures::kOtklLight);
}

void TForm1::FormClose(QObject* /*Sender*/) {
    PictureBuffer.reset();
}

void TForm1::closeEvent(QCloseEvent* event) {
    platform::Guarded([this] { FormClose(this); });
    event->accept();
    // The main window's close ends the program: the other windows go with it, open or hidden.
    Timer1->stop();
    if (Form2 != nullptr) {
        Form2->hide();
    }
    if (AboutBox != nullptr) {
        AboutBox->hide();
    }
    QCoreApplication::quit();
}

void TForm1::Tick() {
    // The generator's level is read even while the generator is off and its control disabled.
    const std::int32_t level = ui_->SpinEdit2->value();
    const std::int32_t frequency = ui_->SpinEdit1->value();
    model::ApplyPanelReadings(Bench, level, frequency, ui_->TrackBar1->value(),
                              ui_->TrackBar2->value());
    ui_->Label1->setText(screen::LevelReadout(Bench.OutputLevel));
    ui_->Label2->setText(screen::VoltageReadout(Bench.OutputVoltage));
    DrawTrace();
}

void TForm1::Timer1Timer(QObject* /*Sender*/) {
    try {
        Tick();
        tickFailing_ = false;
    } catch (const std::exception& e) {
        if (!tickFailing_) {
            tickFailing_ = true;
            platform::ReportError(QString::fromUtf8(e.what()));
        }
    }
}

void TForm1::SpinEdit3Change(QObject* /*Sender*/) {
    platform::Guarded([this] { Bench.Threshold = ui_->SpinEdit3->value(); });
}

// Each picture button does what its row of kSwitches says it switches.
void TForm1::RadioButton1Click(QObject*) {
    ClickSwitchOf(&TForm1::RadioButton1Click);
}
void TForm1::RadioButton2Click(QObject*) {
    ClickSwitchOf(&TForm1::RadioButton2Click);
}
void TForm1::RadioButton3Click(QObject*) {
    ClickSwitchOf(&TForm1::RadioButton3Click);
}
void TForm1::RadioButton4Click(QObject*) {
    ClickSwitchOf(&TForm1::RadioButton4Click);
}
void TForm1::RadioButton5Click(QObject*) {
    ClickSwitchOf(&TForm1::RadioButton5Click);
}
void TForm1::RadioButton8Click(QObject*) {
    ClickSwitchOf(&TForm1::RadioButton8Click);
}
void TForm1::RadioButton6Click(QObject*) {
    ClickSwitchOf(&TForm1::RadioButton6Click);
}
void TForm1::RadioButton7Click(QObject*) {
    ClickSwitchOf(&TForm1::RadioButton7Click);
}
void TForm1::RadioButton9Click(QObject*) {
    ClickSwitchOf(&TForm1::RadioButton9Click);
}
void TForm1::CheckBox2Click(QObject*) {
    ClickSwitchOf(&TForm1::CheckBox2Click);
}

void TForm1::N1Click(QObject* /*Sender*/) {
    platform::Guarded([] { Form2->Show(); });
}

void TForm1::N3Click(QObject* /*Sender*/) {
    platform::Guarded([] { AboutBox->ShowModal(); });
}

}  // namespace vetrel::panel
