#pragma once
#include <QImage>

namespace orvelle {

// A Gaussian blur of the given standard deviation in both directions, approximated by three
// box blurs per axis; edges extend their last pixel. Sigma 0 or less gives the image as it is.
QImage gaussianBlur(const QImage& image, double sigma);

} // namespace orvelle
