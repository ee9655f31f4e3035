#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace vetrel::platform {

// The largest picture the loader accepts, in pixels per side. Buttons are 80 x 21; anything
// beyond this is refused from its header, before pixel memory is allocated.
constexpr int kMaxBitmapSide = 4096;

// Reads the whole of a regular file without ever blocking (a FIFO or a device of that name is
// refused). Throws PlatformError "Cannot open file NAME" where NAME is `name` as given.
QByteArray ReadPictureFile(const QString& name);

// Decodes the bytes of a Windows bitmap file. Throws PlatformError "Bitmap image is not valid"
// for anything that is no complete, sane Windows bitmap.
QImage DecodeWindowsBitmap(const QByteArray& bytes);

}  // namespace vetrel::platform
