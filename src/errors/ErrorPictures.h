#pragma once

class QPainter;
class QRect;

// The error dialog's pictures, drawn at whatever size and pixel ratio they are shown in.
namespace ErrorPictures {

// White panel in a blue bevelled frame; a blue band over the left third carries the
// product's name in white italic capitals.
void PaintBackground(QPainter& painter, const QRect& rect);

// A dark blue disc with a white exclamation mark.
void PaintExclamation(QPainter& painter, const QRect& rect);

} // namespace ErrorPictures
