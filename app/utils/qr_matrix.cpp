#include "utils/qr_matrix.h"

#include <qrencode.h>

#include <memory>

namespace tamrivel {

QImage QrMatrix::toImage(QRgb darkColor, QRgb lightColor) const {
    QImage image(width, width, QImage::Format_ARGB32);
    for (int y = 0; y < width; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) line[x] = at(x, y) ? darkColor : lightColor;
    }
    return image;
}

QrMatrix encodeQr(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty()) return {};
    // encodeData takes the bytes as they are (8-bit mode), unlike encodeString's
    // mode guessing; version 0 lets it choose the smallest that fits.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(static_cast<int>(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()),
                          0, QR_ECLEVEL_L),
        &QRcode_free);
    if (!code) return {};
    QrMatrix matrix;
    matrix.width = code->width;
    matrix.dark.resize(matrix.width * matrix.width);
    for (int i = 0; i < matrix.dark.size(); ++i) matrix.dark[i] = (code->data[i] & 1) != 0;
    return matrix;
}

}  // namespace tamrivel
