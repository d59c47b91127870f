#include "CompanyLogo.h"

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

QByteArray TCompanyLogo::Bitmap() {
    // Shapes only: no fonts, so that a tool without a GUI application can draw it.
    QImage image(240, 96, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient band(0, 0, 0, 96);
        band.setColorAt(0, QColor(10, 36, 106));
        band.setColorAt(1, QColor(40, 90, 180));
        p.setPen(Qt::NoPen);
        p.setBrush(band);
        p.drawRoundedRect(QRectF(4, 4, 232, 88), 12, 12);
        // A ring with a tail: the suite's "Q".
        p.setPen(QPen(Qt::white, 10, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(52, 48), 26, 26);
        p.drawLine(QPointF(66, 62), QPointF(82, 80));
        // Three ledger bars.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 220));
        p.drawRoundedRect(QRectF(104, 26, 112, 10), 4, 4);
        p.drawRoundedRect(QRectF(104, 44, 84, 10), 4, 4);
        p.drawRoundedRect(QRectF(104, 62, 100, 10), 4, 4);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}
