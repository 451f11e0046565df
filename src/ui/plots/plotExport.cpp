// Saving a canvas: the image as PNG or PDF, the data drawn as CSV.

#include "ui/plots/plotCanvas.h"

#include "common/numberText.h"
#include "document/safeSave.h"
#include "ui/plots/plotParts.h"

#include <QBuffer>
#include <QFileInfo>
#include <QHash>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

namespace orlenz {

namespace {

constexpr double imageScale = 2.0; // a PNG image has twice the widget's pixels
constexpr double imageDotsPerInch = 192.0;

// A gap in a curve (a sample without a value) is an empty cell.
QString csvNumber(double value) {
    return std::isnan(value) ? QString() : QString::fromStdString(formatNumber(value));
}

QString csvField(const QString& text) {
    if (!text.contains(',') && !text.contains('"') && !text.contains('\n'))
        return text;
    return '"' + QString(text).replace('"', QStringLiteral("\"\"")) + '"';
}

struct CsvColumn {
    QString header;
    std::vector<double> values;
};

// "w (µm)" for the tangential plane gives "w tangential (µm)".
QString withPlane(const QString& label, const QString& plane) {
    const int unit = label.lastIndexOf(QLatin1String(" ("));
    return unit < 0 ? label + ' ' + plane : label.left(unit) + ' ' + plane + label.mid(unit);
}

// Two columns per curve, named by the curve; curves sharing a name are numbered from 1.
std::vector<CsvColumn> curveColumns(const PlotSummary& shown, const QString& xName, const QString& yName) {
    QHash<QString, int> curvesNamed;
    for (const PlotCurveInfo& curve : shown.curves)
        ++curvesNamed[curve.name];
    std::vector<CsvColumn> columns;
    QHash<QString, int> numbered;
    for (const PlotCurveInfo& curve : shown.curves) {
        QString name = curve.name;
        if (curvesNamed[name] > 1)
            name += ' ' + QString::number(++numbered[curve.name]);
        columns.push_back({name + ": " + xName, curve.x});
        columns.push_back({name + ": " + yName, curve.y});
    }
    return columns;
}

// The columns of the named segments of a cavity drawing, whose curves are the tangential ones
// and then the sagittal ones, one each per segment: the position (once where both planes share
// it) and the radius in each plane. None when the curves do not match the names.
std::vector<CsvColumn> segmentColumns(const PlotSummary& shown, const QStringList& names,
                                      const QString& xName, const QString& yName) {
    const auto segments = static_cast<std::size_t>(names.size());
    if (segments == 0 || shown.curves.size() != 2 * segments)
        return {};
    std::vector<CsvColumn> columns;
    for (std::size_t i = 0; i < segments; ++i) {
        const QString name = names[static_cast<int>(i)] + QStringLiteral(": ");
        const PlotCurveInfo& tangential = shown.curves[i];
        const PlotCurveInfo& sagittal = shown.curves[segments + i];
        if (tangential.x == sagittal.x) {
            columns.push_back({name + xName, tangential.x});
        } else {
            columns.push_back({name + withPlane(xName, QStringLiteral("tangential")), tangential.x});
            columns.push_back({name + withPlane(xName, QStringLiteral("sagittal")), sagittal.x});
        }
        columns.push_back({name + withPlane(yName, QStringLiteral("tangential")), tangential.y});
        columns.push_back({name + withPlane(yName, QStringLiteral("sagittal")), sagittal.y});
    }
    return columns;
}

} // namespace

bool PlotCanvas::saveImage(const QString& path) {
    QCPLayer* cursor = m_plot->layer(cursorLayer);
    cursor->setVisible(false);
    const bool pdf = QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
    const QByteArray bytes = pdf ? pdfDocument() : pngImage();
    cursor->setVisible(true);
    return !bytes.isEmpty() && saveFileSafely(path, bytes);
}

QByteArray PlotCanvas::pngImage() const {
    QImage image = m_plot->toPixmap(0, 0, imageScale).toImage();
    const int dotsPerMeter = qRound(imageDotsPerInch / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return {};
    return bytes;
}

// One page of the widget's size in points, the plot drawn as vectors.
QByteArray PlotCanvas::pdfDocument() const {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return {};
    {
        QPdfWriter writer(&buffer);
        writer.setPageLayout(
            QPageLayout(QPageSize(m_plot->size(), QPageSize::Point, QString(), QPageSize::ExactMatch),
                        QPageLayout::Portrait, QMarginsF()));
        QCPPainter painter;
        if (!painter.begin(&writer))
            return {};
        painter.setMode(QCPPainter::pmVectorized);
        painter.setWindow(m_plot->rect());
        m_plot->toPainter(&painter);
        painter.end();
    }
    return bytes;
}

bool PlotCanvas::exportCsv(const QString& path) const {
    const QString text = csvText();
    if (text.isEmpty())
        return false;
    return saveFileSafely(path, text.toUtf8());
}

QString PlotCanvas::csvText() const {
    if (m_map)
        return mapCsvText();
    const PlotSummary shown = summary();
    const QString xName = shown.xLabel.isEmpty() ? QStringLiteral("x") : shown.xLabel;
    const QString yName = shown.yLabel.isEmpty() ? QStringLiteral("y") : shown.yLabel;
    std::vector<CsvColumn> columns = segmentColumns(shown, m_segmentNames, xName, yName);
    if (columns.empty())
        columns = curveColumns(shown, xName, yName);
    if (shown.ellipse) {
        const PlotEllipseInfo& ellipse = *shown.ellipse;
        columns.push_back({"Centre: " + xName, {ellipse.centre.x()}});
        columns.push_back({"Centre: " + yName, {ellipse.centre.y()}});
        columns.push_back({"Semi-axis: " + xName, {ellipse.semiAxisX}});
        columns.push_back({"Semi-axis: " + yName, {ellipse.semiAxisY}});
    }
    if (columns.empty())
        return QString();

    size_t rows = 0;
    QStringList headers;
    for (const CsvColumn& column : columns) {
        rows = std::max(rows, column.values.size());
        headers << csvField(column.header);
    }
    QString text = headers.join(',') + '\n';
    for (size_t row = 0; row < rows; ++row) {
        QStringList cells;
        for (const CsvColumn& column : columns)
            cells << (row < column.values.size() ? csvNumber(column.values[row]) : QString());
        text += cells.join(',') + '\n';
    }
    return text;
}

} // namespace orlenz
