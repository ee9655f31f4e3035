// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRgb>
#include <QString>

#include <array>

namespace vetrel::pictures {

// The block diagram: 463 x 218 pixels in white, black and orange only.
inline constexpr int kDiagramWidth = 463;
inline constexpr int kDiagramHeight = 218;
inline constexpr QRgb kWhite = 0xFFFFFFFF;
inline constexpr QRgb kBlack = 0xFF000000;
inline constexpr QRgb kOrange = 0xFFFFCC99;  // 255, 204, 153: the boxes' field

// Every box and every button picture is 80 x 21: a frame around a 78 x 19 field.
inline constexpr int kBoxWidth = 80;
inline constexpr int kBoxHeight = 21;

// lit: the chosen signal or device, a running noise generator; dim: not chosen, or stopped;
// grey: the noise generator while it cannot be switched.
enum class Look { Lit, Dim, Grey };

// The seventeen button pictures by bare file name, as the program reads them from its working
// directory: a lit and a dim look of each box's label, and a grey one of the noise generator's.
inline constexpr char kSinusLight[] = "sinus_light.bmp";
inline constexpr char kSinusDark[] = "sinus_dark.bmp";
inline constexpr char kRadioimpLight[] = "radioimp_light.bmp";
inline constexpr char kRadioimpDark[] = "radioimp_dark.bmp";
inline constexpr char kOtklLight[] = "otkl_light.bmp";
inline constexpr char kOtklDark[] = "otkl_dark.bmp";
inline constexpr char kOuLight[] = "ou_light.bmp";
inline constexpr char kOuDark[] = "ou_dark.bmp";
inline constexpr char kSzhimLight[] = "szhim_light.bmp";
inline constexpr char kSzhimDark[] = "szhim_dark.bmp";
inline constexpr char kRasshLight[] = "rassh_light.bmp";
inline constexpr char kRasshDark[] = "rassh_dark.bmp";
inline constexpr char kPikosrLight[] = "pikosr_light.bmp";
inline constexpr char kPikosrDark[] = "pikosr_dark.bmp";
inline constexpr char kGenshumLight[] = "genshum_light.bmp";
inline constexpr char kGenshumDark[] = "genshum_dark.bmp";
inline constexpr char kGenshumGray[] = "genshum_gray.bmp";

struct ButtonFile {
    const char* name;   // bare file name, as the program reads it
    const char* label;  // UTF-8; '\n' splits a two-line label
    Look look;
};

inline constexpr std::array<ButtonFile, 17> kButtonFiles{{
    {kSinusLight, "Синус", Look::Lit},
    {kSinusDark, "Синус", Look::Dim},
    {kRadioimpLight, "Радиоимпульс", Look::Lit},
    {kRadioimpDark, "Радиоимпульс", Look::Dim},
    {kOtklLight, "Отключено", Look::Lit},
    {kOtklDark, "Отключено", Look::Dim},
    {kOuLight, "Ограничитель\nуровня", Look::Lit},
    {kOuDark, "Ограничитель\nуровня", Look::Dim},
    {kSzhimLight, "Сжиматель", Look::Lit},
    {kSzhimDark, "Сжиматель", Look::Dim},
    {kRasshLight, "Расширитель", Look::Lit},
    {kRasshDark, "Расширитель", Look::Dim},
    {kPikosrLight, "Пикосрезатель", Look::Lit},
    {kPikosrDark, "Пикосрезатель", Look::Dim},
    {kGenshumLight, "Генератор\nшума", Look::Lit},
    {kGenshumDark, "Генератор\nшума", Look::Dim},
    {kGenshumGray, "Генератор\nшума", Look::Grey},
}};

// The program's icon: an instrument with an oscilloscope screen whose trace steps down to half
// its swing and settles, like a regulator after a step of the radio pulse, and a lit lamp in the
// buttons' lit colour. Drawn at each size the desktop's icon theme is given, with fewer details
// at the small sizes so that they stay legible.
inline constexpr std::array<int, 7> kIconSizes{16, 24, 32, 48, 64, 128, 256};

// "vetrel_SIZE.png", the icon's file at one size in the pictures' folder "icons".
QString IconFileName(int size);

// A square ARGB picture `size` pixels across (1 to 1024), transparent around the instrument's
// rounded body. Needs no font; the same on every run.
QImage DrawIcon(int size);

// "vetrel.svg", the icon as a scalable picture in the pictures' folder "icons".
inline constexpr const char* kIconSvgFileName = "vetrel.svg";

// The icon's scene with every detail, as an SVG document of 256 x 256 units: the drawing of the
// largest PNG sizes, for the desktop's scalable icon. The same on every run.
QByteArray DrawIconSvg();

// Registers the lettering's font file with the application's font database; needs a
// QGuiApplication. Returns false and sets `error` when the file cannot be loaded or would not be
// the font drawn.
bool LoadLetteringFont(QString& error);

// Both need LoadLetteringFont first. The result depends only on the font file and is the same
// on every run. Throw std::runtime_error when a label does not fit its box.
QImage DrawDiagram();
QImage DrawButton(const QString& label, Look look);

}  // namespace vetrel::pictures
