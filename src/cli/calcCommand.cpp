// orlenz-cli calc: the cavity's round trip, stability, eigenmode and beam radii.

#include "cli/commandSupport.h"
#include "cli/commands.h"
#include "cli/jsonWriter.h"
#include "cli/matchingReport.h"

#include "common/numberText.h"
#include "common/units.h"
#include "optics/sampledWaist.h"

#include <cmath>
#include <cstdio>
#include <iostream>

namespace orlenz::cli {

namespace {

// The text report divides frequencies by this; the JSON output writes fsr, mode spacing and mode
// offsets undivided.
constexpr double hertzPerMegahertz = 1e6;

// The format must hold exactly one conversion for a double. snprintf limits the result to 63
// characters, so a longer text is cut off instead of overrunning the buffer.
std::string formatted(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The beam radius (mm) where each element stands: a length-bearing element's at its end, any
// other element's where it stands between two segments (the first segment's start for those in
// front of every segment).
std::vector<double> radiiAtElements(const cavity& model, const std::vector<Segment>& w) {
    std::vector<double> radii;
    // Index of the next length-bearing element's segment, so a non-empty w must hold one segment
    // for each of them. For a mirror, a distance and a mirror with a single segment, the result is
    // the segment's first radius, its last radius and its last radius again.
    std::size_t segment = 0;
    for (const ElementRecord& record : model.elementList) {
        // Without a trace the list still gets one entry per element, NaN, because the callers
        // index it by the element's position.
        if (w.empty()) {
            radii.push_back(std::nan(""));
        } else if (record.isVector) {
            radii.push_back(w[segment++].back());
        } else {
            radii.push_back(segment == 0 ? w.front().front() : w[segment - 1].back());
        }
    }
    return radii;
}

// Stays NaN in both fields when a segment has no smallest sample.
struct Waist {
    double w = std::nan(""); // mm
    double z = std::nan(""); // mm
};

// The sampled waist of a segment (smallestSample) and where it is.
Waist waistOf(const Segment& z, const Segment& w) {
    // The index found in w is used in z too, so both segments must be sampled at the same points.
    const std::optional<int> sample = smallestSample(w);
    if (!sample)
        return {};
    return {w[*sample], z[*sample]};
}

// Keeps the order of elementList, so that record s belongs to segment s of a beam trace. The
// pointers lead into the model's list and hold only while that list is neither changed nor
// destroyed.
std::vector<const ElementRecord*> lengthBearing(const cavity& model) {
    std::vector<const ElementRecord*> records;
    for (const ElementRecord& record : model.elementList)
        if (record.isVector)
            records.push_back(&record);
    return records;
}

std::vector<double> inMicrometres(const Segment& w) {
    std::vector<double> values;
    for (const double radius : w)
        values.push_back(radius * micrometresPerMillimetre);
    return values;
}

// Row by row, as [[A, B], [C, D]], the same layout the text report prints.
void writeMatrix(JsonWriter& json, const Matrix2& m) {
    json.beginArray();
    json.beginArray().value(m.A).value(m.B).endArray();
    json.beginArray().value(m.C).value(m.D).endArray();
    json.endArray();
}

// Reads nothing but cavityMatrix, which is there once basicSetup has succeeded. That is why
// runCalc can write these keys for a cavity without an eigenmode as well.
void writeRoundTrip(JsonWriter& json, const cavity& model) {
    const MatrixPair& m = *model.cavityMatrix;
    const auto stability = cavity::stabilityValue(m);
    json.key("roundtrip").beginObject();
    json.key("tangential");
    writeMatrix(json, m[Tangential]);
    json.key("sagittal");
    writeMatrix(json, m[Sagittal]);
    json.endObject();
    json.key("stability").beginObject();
    json.key("tangential").value(stability[Tangential]);
    json.key("sagittal").value(stability[Sagittal]);
    json.endObject();
}

// A wavefront radius (mm): the text "Infinity" for a flat wavefront, which a JSON number
// cannot hold.
void writeRadius(JsonWriter& json, double R) {
    if (std::isinf(R))
        json.value(R > 0 ? "Infinity" : "-Infinity");
    else
        json.value(R);
}

// Adds its keys to the element's object, which the caller has opened and closes. The physical
// radius exists for the tangential plane alone, and its key is left out, not set to null, where
// the element is not marked equivalent.
void writeElementBeam(JsonWriter& json, const ElementBeam& element) {
    json.key("R_tangential");
    writeRadius(json, element.beam[Tangential].R);
    json.key("R_sagittal");
    writeRadius(json, element.beam[Sagittal].R);
    if (element.equivalent)
        json.key("w_tangential_physical")
            .value(element.beam[Tangential].wPhysical * micrometresPerMillimetre);
}

// Radii go out in micrometres and the divergence in milliradians, while z and zR keep the model's
// unit. The caller decides through `equivalent` whether w0_physical appears; writeBeamData passes
// false for the sagittal plane.
void writeWaist(JsonWriter& json, const ElementWaist& waist, bool equivalent) {
    json.beginObject();
    json.key("w0").value(waist.w0 * micrometresPerMillimetre);
    if (equivalent)
        json.key("w0_physical").value(waist.w0Physical * micrometresPerMillimetre);
    json.key("z").value(waist.z);
    json.key("inside").value(waist.inside);
    json.key("zR").value(waist.rayleighRange);
    json.key("divergence").value(waist.divergence * milliradiansPerRadian);
    json.endObject();
}

void writePlanes(JsonWriter& json, const std::array<double, 2>& values) {
    json.beginObject();
    json.key("tangential").value(values[Tangential]);
    json.key("sagittal").value(values[Sagittal]);
    json.endObject();
}

void writeBeamData(JsonWriter& json, const CavityBeamData& data) {
    json.key("waists").beginArray();
    for (const ElementBeam& element : data.elements) {
        // Elements without a waist are skipped, so a position in this array is not a position in
        // the element list; readers have to go by "order".
        if (!element.waist)
            continue;
        json.beginObject();
        json.key("order").value(static_cast<int>(element.element));
        json.key("tangential");
        writeWaist(json, (*element.waist)[Tangential], element.equivalent);
        json.key("sagittal");
        writeWaist(json, (*element.waist)[Sagittal], false);
        json.endObject();
    }
    json.endArray();
    const CavityModes& modes = data.modes;
    json.key("gouy");
    writePlanes(json, modes.gouyPhase);
    json.key("optical_length").value(modes.opticalLength);
    json.key("fsr").value(modes.fsr);
    json.key("mode_spacing");
    writePlanes(json, modes.modeSpacing);
    json.key("modes").beginArray();
    for (const TransverseMode& mode : modes.modes)
        json.beginObject()
            .key("m")
            .value(mode.m)
            .key("n")
            .value(mode.n)
            .key("offset")
            .value(mode.offset)
            .endObject();
    json.endArray();
    json.key("degenerate").value(modes.degenerate());
}

// Needs q0, both beam traces and beamData, which are dereferenced unchecked, so it may be called
// only after calcCavity has returned true. The keys go into the object that runCalc has open.
void writeBeamJson(JsonWriter& json, const cavity& model) {
    const auto& q0 = *model.q0;
    json.key("q0").beginObject();
    json.key("tangential").beginArray().value(q0[Tangential].real()).value(q0[Tangential].imag()).endArray();
    json.key("sagittal").beginArray().value(q0[Sagittal].real()).value(q0[Sagittal].imag()).endArray();
    json.endObject();
    const BeamTrace& tangential = model.beamTrace[Tangential];
    const BeamTrace& sagittal = model.beamTrace[Sagittal];
    json.key("limits").array(tangential.limits);
    json.key("names").array(tangential.names);

    const auto radiiTan = radiiAtElements(model, tangential.w);
    const auto radiiSag = radiiAtElements(model, sagittal.w);
    json.key("elements").beginArray();
    // One index runs through elementList, the tangential limits, both radius lists and beamData's
    // elements; these must all have an entry per element in the same order. The position z is
    // taken from the tangential trace for both planes.
    for (std::size_t k = 0; k < model.elementList.size(); ++k) {
        json.beginObject();
        json.key("order").value(model.elementList[k].Order);
        json.key("type").value(model.elementList[k].Type);
        json.key("z").value(tangential.limits[k]);
        json.key("w_tangential").value(radiiTan[k] * micrometresPerMillimetre);
        json.key("w_sagittal").value(radiiSag[k] * micrometresPerMillimetre);
        writeElementBeam(json, model.beamData->elements[k]);
        json.endObject();
    }
    json.endArray();

    const auto records = lengthBearing(model);
    json.key("segments").beginArray();
    // Here the index counts length-bearing elements, not all elements: for a mirror, a distance
    // and a mirror there is one segment, s = 0, whose record is the distance.
    for (std::size_t s = 0; s < records.size(); ++s) {
        // This waist is the smallest of the plotted samples, so it lies on a sample point within
        // the segment. The "waists" array written by writeBeamData holds the computed ones, which
        // may also lie outside their element.
        const Waist tan = waistOf(tangential.z[s], tangential.w[s]);
        const Waist sag = waistOf(sagittal.z[s], sagittal.w[s]);
        json.beginObject();
        json.key("order").value(records[s]->Order);
        json.key("type").value(records[s]->Type);
        json.key("z").array(tangential.z[s]);
        json.key("w_tangential").array(inMicrometres(tangential.w[s]));
        json.key("w_sagittal").array(inMicrometres(sagittal.w[s]));
        json.key("waist").beginObject();
        json.key("tangential").beginObject().key("w").value(tan.w * micrometresPerMillimetre);
        json.key("z").value(tan.z).endObject();
        json.key("sagittal").beginObject().key("w").value(sag.w * micrometresPerMillimetre);
        json.key("z").value(sag.z).endObject();
        json.endObject();
        json.endObject();
    }
    json.endArray();
    writeBeamData(json, *model.beamData);
}

// The exact waist of every length-bearing element in both planes.
void printWaists(const cavity& model, const CavityBeamData& data) {
    const char* planes[] = {"tangential", "sagittal"};
    std::cout << "\nWaists                 plane        w0 (µm)     z (mm)  from start (mm)  where     "
                 "zR (mm)  divergence (mrad)  Gouy phase (rad)\n";
    for (const ElementBeam& element : data.elements) {
        if (!element.waist)
            continue;
        for (int p = 0; p < 2; ++p) {
            const ElementWaist& waist = (*element.waist)[p];
            // Number and type are printed on the tangential row alone; the sagittal row below
            // leaves these columns blank.
            const bool first = p == Tangential;
            char line[320];
            // The strings behind the c_str() pointers are temporaries that live until the end of
            // this statement, so the formatting has to stay within the one call. Splitting it by
            // storing the pointers first would leave them dangling.
            std::snprintf(line, sizeof line, "%3s %-18s %-10s %10s %10s %16s  %-7s %10s %18s %17s",
                          first ? std::to_string(element.element).c_str() : "",
                          first ? model.elementList[element.element].Type.c_str() : "", planes[p],
                          formatFixed(waist.w0 * micrometresPerMillimetre, 3).c_str(),
                          formatFixed(waist.z, 3).c_str(), formatFixed(waist.fromStart, 3).c_str(),
                          waist.inside ? "inside" : "virtual", formatFixed(waist.rayleighRange, 3).c_str(),
                          formatFixed(waist.divergence * milliradiansPerRadian, 4).c_str(),
                          formatFixed(waist.gouyPhase, 6).c_str());
            std::cout << line;
            if (first && element.equivalent)
                std::cout << "   physical w0 " << formatFixed(waist.w0Physical * micrometresPerMillimetre, 3)
                          << " µm";
            std::cout << "\n";
        }
    }
}

// Optical length, free spectral range, Gouy phases, mode spacings and the transverse modes.
void printModes(const CavityModes& modes) {
    const char* planes[] = {"tangential", "sagittal"};
    std::cout << "\nOptical round trip: " << formatFixed(modes.opticalLength, 3) << " mm\n";
    std::cout << "Free spectral range: " << formatFixed(modes.fsr / hertzPerMegahertz, 6) << " MHz\n";
    for (int p = 0; p < 2; ++p)
        std::cout << "Round-trip Gouy phase (" << planes[p] << "): " << formatFixed(modes.gouyPhase[p], 6)
                  << " rad\n";
    for (int p = 0; p < 2; ++p)
        std::cout << "Mode spacing (" << planes[p]
                  << "): " << formatFixed(modes.modeSpacing[p] / hertzPerMegahertz, 6) << " MHz\n";
    std::cout << "Near-degenerate: " << (modes.degenerate() ? "yes" : "no");
    // Opens the bracket before the first plane that has a near fraction and turns into a comma for
    // the second. The closing bracket depends on degenerate(), so that must be true exactly when
    // at least one plane has a fraction, or the brackets would not match.
    const char* separator = " (";
    for (int p = 0; p < 2; ++p) {
        if (const auto& fraction = modes.nearFraction[p]) {
            std::cout << separator << planes[p] << " ψ/2π ≈ " << fraction->text();
            separator = ", ";
        }
    }
    if (modes.degenerate())
        std::cout << ")";
    std::cout << "\nTransverse modes TEMmn above TEM00, modulo the FSR (MHz):";
    // No mode has m + n = -1, so the first mode starts a line of its own. The modes must come
    // grouped by m + n; otherwise a heading for the same order would be printed more than once.
    int order = -1;
    for (const TransverseMode& mode : modes.modes) {
        if (mode.m + mode.n != order) {
            order = mode.m + mode.n;
            std::cout << "\n  m + n = " << order << ":";
        }
        std::cout << "   TEM" << mode.m << mode.n << " " << formatFixed(mode.offset / hertzPerMegahertz, 3);
    }
    std::cout << "\n";
}

void printReport(const cavity& model, bool stable) {
    const MatrixPair& m = *model.cavityMatrix;
    const auto stability = cavity::stabilityValue(m);
    // Indexed by the same p as the matrices and q0, so the names rely on Tangential being 0 and
    // Sagittal 1.
    const char* planes[] = {"tangential", "sagittal"};
    // Millimetres to nanometres: 0.001064 mm is printed as 1064 nm.
    std::cout << "Wavelength: " << formatNumber(model.wl_mm * 1000000.0) << " nm\n\n";
    for (int p = 0; p < 2; ++p) {
        std::cout << "Round trip (" << planes[p] << "): ";
        // The error says why a round trip that holds no numbers cannot be formed.
        if (unformableFactor(model.elementList, static_cast<Plane>(p)))
            std::cout << "cannot be formed\n";
        else
            std::cout << "[[" << formatted("%.10g", m[p].A) << ", " << formatted("%.10g", m[p].B) << "], ["
                      << formatted("%.10g", m[p].C) << ", " << formatted("%.10g", m[p].D) << "]]\n";
    }
    for (int p = 0; p < 2; ++p)
        std::cout << "Stability (" << planes[p] << "): " << formatted("%.6f", stability[p]) << "\n";
    std::cout << "Stable: " << (stable ? "yes" : "no") << "\n";
    // Everything below dereferences q0 and beamData, which are relied on only after a successful
    // calcCavity; an unstable cavity's report ends with its matrices and stability.
    if (!stable)
        return;
    const auto& q0 = *model.q0;
    // The sign is printed apart from the absolute value, so that 12 - 340i reads "12.000000 -
    // 340.000000i mm" and not "12.000000 + -340.000000i mm".
    for (int p = 0; p < 2; ++p)
        std::cout << "q0 (" << planes[p] << "): " << formatted("%.6f", q0[p].real()) << " "
                  << (q0[p].imag() < 0 ? "-" : "+") << " " << formatted("%.6f", std::fabs(q0[p].imag()))
                  << "i mm\n";

    const BeamTrace& tangential = model.beamTrace[Tangential];
    const auto radiiTan = radiiAtElements(model, tangential.w);
    const auto radiiSag = radiiAtElements(model, model.beamTrace[Sagittal].w);
    const CavityBeamData& data = *model.beamData;
    std::cout << "\nElements          z (mm)   w tangential (µm)   w sagittal (µm)   R tangential (mm)"
                 "   R sagittal (mm)\n";
    for (std::size_t k = 0; k < model.elementList.size(); ++k) {
        char line[320];
        std::snprintf(line, sizeof line, "%3d %-18s %10.3f %17.3f %17.3f %19s %17s\n",
                      model.elementList[k].Order, model.elementList[k].Type.c_str(), tangential.limits[k],
                      radiiTan[k] * micrometresPerMillimetre, radiiSag[k] * micrometresPerMillimetre,
                      formatFixed(data.elements[k].beam[Tangential].R, 3).c_str(),
                      formatFixed(data.elements[k].beam[Sagittal].R, 3).c_str());
        std::cout << line;
    }
    printWaists(model, data);
    printModes(data.modes);
}

// The distances that the medium changes in front of without an interface: their element, the two
// indices and the row's warning.
void writeMediumWarnings(JsonWriter& writer, const std::vector<MediumWithoutInterface>& warnings) {
    // The key is written even without warnings, then with an empty array.
    writer.key("warnings").beginArray();
    for (const MediumWithoutInterface& warning : warnings)
        writer.beginObject()
            .key("element")
            .value(warning.order)
            .key("indexInFront")
            .value(warning.indexInFront)
            .key("index")
            .value(warning.index)
            .key("message")
            .value(mediumWarningText(warning))
            .endObject();
    writer.endArray();
}

// The table's names in its order, each once.
std::vector<std::string> parameterNames(const ParameterValues& parameters) {
    // A linear search instead of a set keeps the table's order: L, theta, L gives L, theta.
    // Without the check a repeated name would become a repeated key in the JSON object.
    std::vector<std::string> names;
    for (const ParameterDefinition& definition : parameters.table())
        if (std::find(names.begin(), names.end(), definition.name) == names.end())
            names.push_back(definition.name);
    return names;
}

// The parameters as evaluated, --param overrides held: each name's value, null where it has none.
void writeParameters(JsonWriter& writer, const ParameterValues& parameters) {
    writer.key("parameters").beginObject();
    for (const std::string& name : parameterNames(parameters))
        writer.key(name).value(parameters.find(name)->value);
    writer.endObject();
}

// "Parameters: L_total = 1000, theta = 7.6116" (nothing without parameters).
void printParameters(const ParameterValues& parameters) {
    const std::vector<std::string> names = parameterNames(parameters);
    if (names.empty())
        return;
    std::cout << "Parameters:";
    for (std::size_t i = 0; i < names.size(); ++i) {
        // A parameter whose formula gave no value is still listed, with the problem in place of
        // the number.
        const FormulaResult& result = *parameters.find(names[i]);
        std::cout << (i == 0 ? " " : ", ") << names[i] << " = "
                  << (result.value ? formatNumber(*result.value) : "no value (" + result.problem + ")");
    }
    std::cout << "\n\n";
}

} // namespace

// Results go to stdout, as one JSON object or as the text report; faults and medium warnings go to
// stderr in both modes. Success is returned only when the beam was calculated. A failed setup or a
// missing eigenmode gives NotCalculated, and input that could not be prepared gives the status set
// by prepareCavity.
int runCalc(const Arguments& arguments) {
    int status = Success;
    auto input = prepareCavity(arguments, 1, {}, status);
    if (!input)
        return status;
    cavity& model = input->cavity->model;
    const bool json = arguments.has("--json");

    bool calculated = false;
    bool setUp = false;
    {
        // Lives only within these braces, around the two calculating calls, and is destroyed
        // before the JSON or the report is written.
        DiagnosticsToStderr diagnostics;
        setUp = model.basicSetup();
        // calcCavity runs only on a cavity that was set up. The two flags therefore tell the
        // failures apart: setUp false means lastSetupFault holds the reason, setUp true with
        // calculated false means lastBeamFault does.
        calculated = setUp && model.calcCavity();
    }
    if (!setUp) {
        const std::string message = setupFaultMessage(*model.lastSetupFault(), model.elementList);
        // Even a failed setup leaves a complete JSON object on stdout, but with just "stable" and
        // "error": the round trip and the other keys are not written.
        if (json) {
            JsonWriter writer(std::cout);
            writer.beginObject().key("stable").value(false).key("error").value(message).endObject();
            std::cout << "\n";
        }
        std::cerr << message << "\n";
        return NotCalculated;
    }
    // lastBeamFault is dereferenced only after a failed calcCavity; otherwise the text stays empty
    // and is not used.
    const std::string fault =
        calculated ? std::string() : beamFaultMessage(*model.lastBeamFault(), *model.cavityMatrix);
    const std::vector<MediumWithoutInterface> warnings = mediaWithoutInterface(model.elementList);
    if (!warnings.empty())
        std::cerr << mediumWarningMessage(warnings, model.elementList) << "\n";
    if (json) {
        JsonWriter writer(std::cout);
        writer.beginObject().key("stable").value(calculated).key("wavelength").value(model.wl_mm);
        writeParameters(writer, input->cavity->rows.parameterValues());
        writeMediumWarnings(writer, warnings);
        writeRoundTrip(writer, model);
        // Without an eigenmode the object still has the parameters, warnings, round trip and
        // stability, and "error" takes the place of the beam and coupling keys.
        if (calculated) {
            writeBeamJson(writer, model);
            writeStoredCoupling(writer, input->snapshot, model);
        } else
            writer.key("error").value(fault);
        writer.endObject();
        std::cout << "\n";
    } else {
        printParameters(input->cavity->rows.parameterValues());
        printReport(model, calculated);
        if (calculated)
            printStoredCoupling(input->snapshot, model);
    }
    // Comes after the output, so an unstable cavity has its round trip on stdout before the reason
    // goes to stderr and the status reports the failure.
    if (!calculated) {
        std::cerr << fault << "\n";
        return NotCalculated;
    }
    return Success;
}

} // namespace orlenz::cli
