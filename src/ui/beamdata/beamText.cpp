/*
 * Turns computed beam data into the texts the user reads. beamSummaryHtml assembles rich text from
 * a table with one column per plane, a warning where the modes are nearly degenerate, and the list
 * of transverse modes. beamReadout gives plain text of three lines for one position, or a single
 * line outside the cavity. The helpers share the fixed-decimals formatting, and frequencies are
 * divided down to MHz only here.
 */
#include "ui/beamdata/beamText.h"

#include "common/numberText.h"
#include "common/units.h"

#include <cmath>

namespace orlenz {

namespace {

constexpr double megahertz = 1e6; // Hz

QString fixed(double value, int decimals) {
    return QString::fromStdString(formatFixed(value, decimals));
}

// The arguments are filled in by one arg call, so a "%1" inside one of the texts is not taken for
// a placeholder. They go in as HTML, which lets the heading row pass bold tags.
QString planeRow(const QString& name, const QString& tangential, const QString& sagittal) {
    return QStringLiteral("<tr><td>%1</td><td align=\"right\">%2</td><td align=\"right\">%3</td></tr>")
        .arg(name, tangential, sagittal);
}

// The phase as a share of a full turn: π/2 rad gives 0.2500. The nearby fraction is added only
// where the modes hold one for this plane.
QString cycles(const CavityModes& modes, int p) {
    QString text = fixed(modes.gouyPhase[p] / (2 * M_PI), 4);
    if (const auto& fraction = modes.nearFraction[p])
        text += QStringLiteral(" ≈ ") + QString::fromStdString(fraction->text());
    return text;
}

QString transverseModes(const CavityModes& modes) {
    QString text = QStringLiteral("<p>Transverse modes TEM<sub>mn</sub> above TEM<sub>00</sub>, "
                                  "modulo the FSR (MHz; m tangential, n sagittal):<br>");
    // The order m + n decides the line breaks. Starting at -1, the first mode of order 1 differs
    // but adds no break, since -1 is not above 0; the first mode of order 2 then adds one. The
    // modes should come grouped by order, as each change of order starts a new line.
    int order = -1;
    for (const TransverseMode& mode : modes.modes) {
        // TEM00 is the reference for the offsets, so it is not listed itself.
        if (mode.m + mode.n == 0)
            continue;
        if (mode.m + mode.n != order) {
            text += order > 0 ? QStringLiteral("<br>") : QString();
            order = mode.m + mode.n;
        }
        text += QStringLiteral("TEM<sub>%1%2</sub> %3&nbsp;&nbsp; ")
                    .arg(mode.m)
                    .arg(mode.n)
                    .arg(fixed(mode.offset / megahertz, 3));
    }
    return text + QStringLiteral("</p>");
}

// One line for one plane. Where `equivalent` is set, w is not the physical radius, so that is
// added in brackets.
QString planeReadout(const char* plane, const LocalBeam& beam, bool equivalent) {
    QString text = QStringLiteral("%1: w = %2 µm").arg(QLatin1String(plane), fixed(toMicrometres(beam.w), 3));
    if (equivalent)
        text += QStringLiteral(" (physical %1 µm)").arg(fixed(toMicrometres(beam.wPhysical), 3));
    return text + QStringLiteral(", R = %1 mm").arg(fixed(beam.R, 3));
}

} // namespace

QString beamSummaryHtml(const CavityModes& modes) {
    QString html =
        QStringLiteral("<p><b>Free spectral range</b> %1 MHz &nbsp;&nbsp; <b>Optical round trip</b> "
                       "%2 mm</p>")
            .arg(fixed(modes.fsr / megahertz, 4), fixed(modes.opticalLength, 3));
    html += QStringLiteral("<table cellspacing=\"0\" cellpadding=\"2\">");
    html += planeRow(QString(), QStringLiteral("<b>Tangential</b>"), QStringLiteral("<b>Sagittal</b>"));
    html += planeRow(QStringLiteral("Round-trip Gouy phase ψ (rad)"), fixed(modes.gouyPhase[Tangential], 4),
                     fixed(modes.gouyPhase[Sagittal], 4));
    html += planeRow(QStringLiteral("ψ / 2π"), cycles(modes, Tangential), cycles(modes, Sagittal));
    html += planeRow(QStringLiteral("Transverse mode spacing (MHz)"),
                     fixed(modes.modeSpacing[Tangential] / megahertz, 4),
                     fixed(modes.modeSpacing[Sagittal] / megahertz, 4));
    html += QStringLiteral("</table>");
    // The limits in the warning come from the constants themselves, so the text follows when they
    // are changed.
    if (modes.degenerate())
        html +=
            QStringLiteral("<p style=\"color:#B00020\"><b>Near-degenerate:</b> ψ / 2π lies within %1 of a "
                           "fraction with a denominator up to %2, so higher-order transverse modes "
                           "resonate together with lower ones.</p>")
                .arg(degenerateTolerance)
                .arg(degenerateDenominator);
    return html + transverseModes(modes);
}

QString beamReadout(const CavityBeamData& data, const std::vector<std::string>& names, double z) {
    const QString position = QStringLiteral("z = %1 mm").arg(fixed(z, 3));
    // Empty for a position outside the cavity, so the cursor may be anywhere on the plot.
    const std::optional<BeamAtPosition> at = beamAt(data, z);
    if (!at)
        return position + QStringLiteral(": outside the cavity");
    // An element without an entry in `names` gets an empty name instead of a read past the end.
    const QString element =
        at->element < names.size() ? QString::fromStdString(names[at->element]) : QString();
    // Only the tangential line can carry a physical radius; the sagittal one passes false whatever
    // the element.
    return position +
           QStringLiteral(" in %1 (n = %2)\n").arg(element, QString::fromStdString(formatNumber(at->n))) +
           planeReadout("Tangential", at->beam[Tangential], at->equivalent) + '\n' +
           planeReadout("Sagittal", at->beam[Sagittal], false);
}

} // namespace orlenz
