/*
 * Measures text against a one-pixel image that claims 1200 dots per inch and returns millimetres.
 * Metrics keeps the measurements of the last font, so runs of calls with one font are cheap. Wrap
 * tries each paragraph whole and lays out only those too wide.
 */
#include "TTextMetrics.h"

#include <QTextLayout>

namespace {
constexpr double kDpi = 1200;
constexpr double kMmPerDot = 25.4 / kDpi;
} // namespace

TTextMetrics::TTextMetrics() : device_(1, 1, QImage::Format_ARGB32) {
    // QImage takes whole dots per metre: 1200 / 0.0254 gives 47244.
    const int dotsPerMetre = qRound(kDpi / 0.0254);
    device_.setDotsPerMeterX(dotsPerMetre);
    device_.setDotsPerMeterY(dotsPerMetre);
}

double TTextMetrics::PointSize(const QFont& font) {
    // A font set in pixels reports a point size of -1; 16 pixels become 12 points.
    return font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / 96.0;
}

// The reference holds only until a call with another font replaces the metrics.
const QFontMetricsF& TTextMetrics::Metrics(const QFont& font) {
    if (!metrics_ || !(font == lastFont_)) {
        lastFont_ = font;
        QFont f = font;
        f.setPointSizeF(PointSize(font));
        metrics_.emplace(f, &device_);
    }
    return *metrics_;
}

double TTextMetrics::WidthMm(const QFont& font, const QString& text) {
    if (text.isEmpty()) return 0;
    return Metrics(font).horizontalAdvance(text) * kMmPerDot;
}

double TTextMetrics::LineHeightMm(const QFont& font) {
    return Metrics(font).lineSpacing() * kMmPerDot;
}

QStringList TTextMetrics::Wrap(const QFont& font, const QString& text, double widthMm) {
    QString plain = text;
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (plain.endsWith(QLatin1Char('\n'))) plain.chop(1);
    QStringList lines;
    // Tests the original text: "" gives no lines, while a lone line feed gives one empty line.
    if (text.isEmpty()) return lines;

    QFont f = font;
    f.setPointSizeF(PointSize(font));
    const double widthDots = std::max(widthMm / kMmPerDot, 1.0);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (const QString& paragraph : plain.split(QLatin1Char('\n'))) {
        if (paragraph.isEmpty() || Metrics(font).horizontalAdvance(paragraph) <= widthDots) {
            lines << paragraph;
            continue;
        }
        QTextLayout layout(paragraph, f, &device_);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width must be set before the line's start and length are read, as it decides
            // where the line breaks.
            line.setLineWidth(widthDots);
            QString part = paragraph.mid(line.textStart(), line.textLength());
            // The blank a line broke at belongs to neither line.
            while (part.endsWith(QLatin1Char(' ')))
                part.chop(1);
            lines << part;
        }
        layout.endLayout();
    }
    return lines;
}
