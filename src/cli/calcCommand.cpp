// orlenz-cli calc: the cavity's round trip, stability, eigenmode and beam radii.

#include "cli/commandSupport.h"
#include "cli/commands.h"
#include "cli/jsonWriter.h"

#include "common/numberText.h"

#include <cmath>
#include <cstdio>
#include <iostream>

namespace orlenz::cli {

namespace {

constexpr double micrometresPerMillimetre = 1000.0;

// The beam radius (mm) where each element stands: a length-bearing element's at its end, any
// other element's where it stands between two segments (the first segment's start for those in
// front of every segment).
std::vector<double> radiiAtElements(const cavity& model, const std::vector<Segment>& w) {
    std::vector<double> radii;
    std::size_t segment = 0;
    for (const ElementRecord& record : model.elementList) {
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

struct Waist {
    double w = std::nan(""); // mm
    double z = std::nan(""); // mm
};

// The smallest sampled radius of a segment and where it is; not-a-number samples are skipped.
Waist waistOf(const Segment& z, const Segment& w) {
    Waist waist;
    for (int i = 0; i < samplesPerSegment; ++i)
        if (!std::isnan(w[i]) && !(w[i] >= waist.w)) {
            waist.w = w[i];
            waist.z = z[i];
        }
    return waist;
}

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

void writeMatrix(JsonWriter& json, const Matrix2& m) {
    json.beginArray();
    json.beginArray().value(m.A).value(m.B).endArray();
    json.beginArray().value(m.C).value(m.D).endArray();
    json.endArray();
}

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

void writeBeamJson(JsonWriter& json, const cavity& model) {
    const auto& q0 = *model.q0;
    json.key("q0").beginObject();
    json.key("tangential").beginArray().value(q0[Tangential].real()).value(q0[Tangential].imag()).endArray();
    json.key("sagittal").beginArray().value(q0[Sagittal].real()).value(q0[Sagittal].imag()).endArray();
    json.endObject();
    json.key("limits").array(model.z_limits_tan);
    json.key("names").array(model.z_names_tan);

    const auto radiiTan = radiiAtElements(model, model.wz_tan);
    const auto radiiSag = radiiAtElements(model, model.wz_sag);
    json.key("elements").beginArray();
    for (std::size_t k = 0; k < model.elementList.size(); ++k) {
        json.beginObject();
        json.key("order").value(model.elementList[k].Order);
        json.key("type").value(model.elementList[k].Type);
        json.key("z").value(model.z_limits_tan[k]);
        json.key("w_tangential").value(radiiTan[k] * micrometresPerMillimetre);
        json.key("w_sagittal").value(radiiSag[k] * micrometresPerMillimetre);
        json.endObject();
    }
    json.endArray();

    const auto records = lengthBearing(model);
    json.key("segments").beginArray();
    for (std::size_t s = 0; s < records.size(); ++s) {
        const Waist tan = waistOf(model.z_tan[s], model.wz_tan[s]);
        const Waist sag = waistOf(model.z_sag[s], model.wz_sag[s]);
        json.beginObject();
        json.key("order").value(records[s]->Order);
        json.key("type").value(records[s]->Type);
        json.key("z").array(model.z_tan[s]);
        json.key("w_tangential").array(inMicrometres(model.wz_tan[s]));
        json.key("w_sagittal").array(inMicrometres(model.wz_sag[s]));
        json.key("waist").beginObject();
        json.key("tangential").beginObject().key("w").value(tan.w * micrometresPerMillimetre);
        json.key("z").value(tan.z).endObject();
        json.key("sagittal").beginObject().key("w").value(sag.w * micrometresPerMillimetre);
        json.key("z").value(sag.z).endObject();
        json.endObject();
        json.endObject();
    }
    json.endArray();
}

std::string formatted(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

void printReport(const cavity& model, bool stable) {
    const MatrixPair& m = *model.cavityMatrix;
    const auto stability = cavity::stabilityValue(m);
    const char* planes[] = {"tangential", "sagittal"};
    std::cout << "Wavelength: " << formatNumber(model.wl_mm * 1000000.0) << " nm\n\n";
    for (int p = 0; p < 2; ++p) {
        std::cout << "Round trip (" << planes[p] << "): [[" << formatted("%.10g", m[p].A) << ", "
                  << formatted("%.10g", m[p].B) << "], [" << formatted("%.10g", m[p].C) << ", "
                  << formatted("%.10g", m[p].D) << "]]\n";
    }
    for (int p = 0; p < 2; ++p)
        std::cout << "Stability (" << planes[p] << "): " << formatted("%.6f", stability[p]) << "\n";
    std::cout << "Stable: " << (stable ? "yes" : "no") << "\n";
    if (!stable)
        return;
    const auto& q0 = *model.q0;
    for (int p = 0; p < 2; ++p)
        std::cout << "q0 (" << planes[p] << "): " << formatted("%.6f", q0[p].real()) << " "
                  << (q0[p].imag() < 0 ? "-" : "+") << " " << formatted("%.6f", std::fabs(q0[p].imag()))
                  << "i mm\n";

    const auto radiiTan = radiiAtElements(model, model.wz_tan);
    const auto radiiSag = radiiAtElements(model, model.wz_sag);
    std::cout << "\nElements          z (mm)   w tangential (µm)   w sagittal (µm)\n";
    for (std::size_t k = 0; k < model.elementList.size(); ++k) {
        char line[160];
        std::snprintf(line, sizeof line, "%3d %-18s %10.3f %17.3f %17.3f\n", model.elementList[k].Order,
                      model.elementList[k].Type.c_str(), model.z_limits_tan[k],
                      radiiTan[k] * micrometresPerMillimetre, radiiSag[k] * micrometresPerMillimetre);
        std::cout << line;
    }
    const auto records = lengthBearing(model);
    std::cout << "\nWaists            w0 tangential (µm) at z (mm)   w0 sagittal (µm) at z (mm)\n";
    for (std::size_t s = 0; s < records.size(); ++s) {
        const Waist tan = waistOf(model.z_tan[s], model.wz_tan[s]);
        const Waist sag = waistOf(model.z_sag[s], model.wz_sag[s]);
        char line[200];
        std::snprintf(line, sizeof line, "%3d %-18s %12.3f %12.3f %16.3f %12.3f\n", records[s]->Order,
                      records[s]->Type.c_str(), tan.w * micrometresPerMillimetre, tan.z,
                      sag.w * micrometresPerMillimetre, sag.z);
        std::cout << line;
    }
}

} // namespace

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
        DiagnosticsToStderr diagnostics;
        setUp = model.basicSetup();
        calculated = setUp && model.calcCavity();
    }
    if (!setUp) {
        const std::string message = setupFaultMessage(*model.lastSetupFault(), model.elementList);
        if (json) {
            JsonWriter writer(std::cout);
            writer.beginObject().key("stable").value(false).key("error").value(message).endObject();
            std::cout << "\n";
        }
        std::cerr << message << "\n";
        return NotCalculated;
    }
    const std::string fault =
        calculated ? std::string() : beamFaultMessage(*model.lastBeamFault(), *model.cavityMatrix);
    if (json) {
        JsonWriter writer(std::cout);
        writer.beginObject().key("stable").value(calculated).key("wavelength").value(model.wl_mm);
        writeRoundTrip(writer, model);
        if (calculated)
            writeBeamJson(writer, model);
        else
            writer.key("error").value(fault);
        writer.endObject();
        std::cout << "\n";
    } else {
        printReport(model, calculated);
    }
    if (!calculated) {
        std::cerr << fault << "\n";
        return NotCalculated;
    }
    return Success;
}

} // namespace orlenz::cli
