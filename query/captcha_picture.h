// Captcha pictures as the sites send them.
#pragma once

#include <QPixmap>

#include <string>

namespace kesvane {

// A GIF, JPEG or PNG picture from its bytes; a null pixmap for empty bytes,
// other formats and pictures that cannot be decoded.
QPixmap captcha_picture(const std::string& bytes);

} // namespace kesvane
