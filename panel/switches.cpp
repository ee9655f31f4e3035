#include "panel/switches.h"

#include "panel/main_form.h"
#include "platform/canvas.h"
#include "platform/image.h"

namespace vetrel::panel {

using model::BenchState;

void PaintButton(platform::TImage* button, const char* fileName) {
    PictureBuffer->loadFromFile(QString::fromLatin1(fileName));
    button->canvas().Draw(0, 0, *PictureBuffer);
}

void ShowSourceButtons(std::uint8_t mode) {
    PaintButton(Form1->Image10, "sinus_dark.bmp");
    PaintButton(Form1->Image11, "radioimp_dark.bmp");
    PaintButton(Form1->Image12, "otkl_dark.bmp");
    switch (mode) {
        case model::smSine:
            PaintButton(Form1->Image10, "sinus_light.bmp");
            break;
        case model::smRadioPulse:
            PaintButton(Form1->Image11, "radioimp_light.bmp");
            break;
        case model::smOff:
            PaintButton(Form1->Image12, "otkl_light.bmp");
            break;
        default:
            break;
    }
}

void ShowNoiseButton(bool grey) {
    const char* file = grey                                       ? "genshum_gray.bmp"
                       : Bench.NoiseLevel <= model::kNoiseOnAbove ? "genshum_dark.bmp"
                                                                  : "genshum_light.bmp";
    PaintButton(Form1->Image9, file);
}

namespace {

void ShowDeviceButton(bool lit) {
    auto paint = [lit](platform::TImage* button, const char* litFile, const char* dimFile) {
        PaintButton(button, lit ? litFile : dimFile);
    };
    switch (Bench.DeviceKind) {
        case model::dkLimiter:
            paint(Form1->Image2, "ou_light.bmp", "ou_dark.bmp");
            break;
        case model::dkCompressor:
            paint(Form1->Image3, "szhim_light.bmp", "szhim_dark.bmp");
            break;
        case model::dkExpander:
            paint(Form1->Image4, "rassh_light.bmp", "rassh_dark.bmp");
            break;
        case model::dkPeakClipper:
            paint(Form1->Image5, "pikosr_light.bmp", "pikosr_dark.bmp");
            break;
        case model::dkCompander:
            paint(Form1->Image6, "szhim_light.bmp", "szhim_dark.bmp");
            paint(Form1->Image8, "rassh_light.bmp", "rassh_dark.bmp");
            break;
        case model::dkOff:
            paint(Form1->Image7, "otkl_light.bmp", "otkl_dark.bmp");
            break;
        default:
            break;
    }
}

}  // namespace

void ShowDeviceButtonLit() {
    ShowDeviceButton(true);
}
void ShowDeviceButtonDim() {
    ShowDeviceButton(false);
}

void EnableGeneratorControls(bool enable) {
    Form1->SpinEdit1->setEnabled(enable);
    Form1->SpinEdit2->setEnabled(enable);
}

void SelectDevice(model::DeviceKind kind, bool noiseGrey) {
    ShowDeviceButtonDim();
    Bench.DeviceKind = kind;
    ShowDeviceButtonLit();
    ShowNoiseButton(noiseGrey);
}

void SelectSignal(model::SignalMode mode) {
    Bench.SignalMode = mode;
    EnableGeneratorControls(mode != model::smOff);
    ShowSourceButtons(mode);
}

void ToggleNoise() {
    if (Bench.DeviceKind != model::dkOff && Bench.DeviceKind != model::dkCompander) {
        return;
    }
    Bench.NoiseLevel = -1005 - Bench.NoiseLevel;
    if (Bench.NoiseLevel > model::kNoiseOnAbove) {
        PictureBuffer->loadFromFile(QStringLiteral("genshum_light.bmp"));
        Form1->Image9->setToolTip(QStringLiteral("Выключить генератор шума"));
    } else {
        PictureBuffer->loadFromFile(QStringLiteral("genshum_dark.bmp"));
        Form1->Image9->setToolTip(QStringLiteral("Включить генератор шума"));
    }
    Form1->Image9->canvas().Draw(0, 0, *PictureBuffer);
}

}  // namespace vetrel::panel
