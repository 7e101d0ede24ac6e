#pragma once

// A QR code's modules for a text: the text's UTF-8 bytes in byte mode, error
// correction level L, the smallest version that holds them, no quiet zone.

#include <QImage>
#include <QString>
#include <QVector>

namespace tamrivel {

struct QrMatrix {
    int width = 0;            // modules per side; 0 when nothing could be encoded
    QVector<bool> dark;       // row by row, width * width

    bool isEmpty() const { return width == 0; }
    bool at(int x, int y) const { return dark[y * width + x]; }
    // One pixel per module in the two colours.
    QImage toImage(QRgb darkColor, QRgb lightColor) const;
};

// An empty matrix for an empty text or one too long for any version.
QrMatrix encodeQr(const QString& text);

}  // namespace tamrivel
