#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QString>
#include <QStringList>
#include <optional>

// Measures text in millimetres the way the PDF and the printer will draw it: fonts are
// resolved at 1200 dpi, where hinting no longer changes widths, so that a layout made
// once fits every device it is painted on.
class TTextMetrics {
public:
    TTextMetrics();

    double WidthMm(const QFont& font, const QString& text);
    double LineHeightMm(const QFont& font);
    // Lines of the text within the width: breaks at line feeds (an empty line stays a
    // line), then wraps at words, and inside a word only when it is wider than the whole
    // width. A final line feed does not start another line.
    QStringList Wrap(const QFont& font, const QString& text, double widthMm);

    // The font's size in points, also for fonts given in pixels (taken as 1/96 inch).
    static double PointSize(const QFont& font);

private:
    const QFontMetricsF& Metrics(const QFont& font);

    QImage device_;
    QFont lastFont_;
    std::optional<QFontMetricsF> metrics_;
};
