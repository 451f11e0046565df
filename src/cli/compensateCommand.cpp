// orlenz-cli compensate: the folding angle that compensates the astigmatism of the cavity's
// Brewster element, by both criteria, with the stable ranges of both planes at each.

#include "cli/commandSupport.h"
#include "cli/commands.h"
#include "cli/jsonWriter.h"

#include "common/numberText.h"
#include "optics/astigmatismCompensation.h"

#include <iostream>

namespace orlenz::cli {

namespace {

// The criteria as the output names them: JSON key, and the words of the text.
struct CriterionName {
    // The key appears under "notes", "parameter" and "ranges" alike, so a change here alters all
    // three for readers of the JSON.
    const char* key;
    const char* text;
};
constexpr CriterionName innerLimitsName{"inner_limits", "Inner stability limits coincide"};
constexpr CriterionName equalCentresName{"equal_centres", "Stable ranges share their centre"};

// The orders index elementList directly and must come from the same model; an empty list gives an
// empty text.
std::string elementList(const std::vector<int>& orders, const cavity& model) {
    std::string text;
    for (const int order : orders)
        text += (text.empty() ? "" : ", ") + entryText(model.elementList[static_cast<std::size_t>(order)]);
    return text;
}

void printRanges(const std::array<StableIntervals, 2>& ranges) {
    std::cout << "  tangential stable: " << stableIntervalsText(ranges[Tangential]) << "\n"
              << "  sagittal stable:   " << stableIntervalsText(ranges[Sagittal]) << "\n";
}

// Prints one criterion's angle, or the reason there is none. withRanges must be false when the arm
// has no distance, since the ranges are taken over that length.
void printCriterion(const CriterionName& name, const CompensationAngle& angle, const std::string& parameter,
                    bool withRanges) {
    // Returning here keeps angles.front() from being read for a criterion without a result.
    if (!angle.value) {
        std::cout << name.text << ": no angle (" << angle.problem << ")\n";
        return;
    }
    // When a parameter ties the mirrors, the unknown is the parameter and not the angle. With an
    // entry such as =2*a the two differ, so both are printed.
    std::cout << name.text << ": " << formatFixed(angle.angles.front(), 4) << "°";
    if (!parameter.empty())
        std::cout << " (" << parameter << " = " << formatFixed(*angle.value, 4) << ")";
    std::cout << "\n";
    if (withRanges)
        printRanges(angle.ranges);
}

void printText(const AstigmatismCompensation& result, const cavity& model) {
    const CompensationArm& arm = result.arm;
    std::cout << "Folding mirrors: " << elementList(arm.mirrors, model) << "\n"
              << "Brewster elements: " << elementList(arm.brewster, model) << "\n"
              << "Astigmatism N·t: " << formatFixed(result.astigmatism, 4) << " mm\n";
    if (!result.parameter.empty())
        std::cout << "The mirrors' angles read the parameter " << result.parameter << ", the unknown\n";
    // The stable ranges run over the length of one element; without such an element they are left
    // out here and under both criteria.
    const bool withRanges = arm.distance.has_value();
    if (withRanges) {
        std::cout << "Stable ranges over the length of element " << elementList({*arm.distance}, model)
                  << "\n"
                  << "As entered:\n";
        printRanges(result.currentRanges);
    }
    printCriterion(innerLimitsName, result.innerLimits, result.parameter, withRanges);
    printCriterion(equalCentresName, result.equalCentres, result.parameter, withRanges);
}

// Writes an array of [from, to] pairs, which is empty when the plane has no stable interval.
void writeIntervals(JsonWriter& writer, const StableIntervals& intervals) {
    writer.beginArray();
    for (const StableInterval& interval : intervals)
        writer.beginArray().value(interval.from).value(interval.to).endArray();
    writer.endArray();
}

void writeRanges(JsonWriter& writer, const std::array<StableIntervals, 2>& ranges) {
    writer.beginObject().key("tangential");
    writeIntervals(writer, ranges[Tangential]);
    writer.key("sagittal");
    writeIntervals(writer, ranges[Sagittal]);
    writer.endObject();
}

// The same angle that the text output prints, or no value where the criterion has none, so that
// the key can still be written.
std::optional<double> firstAngle(const CompensationAngle& angle) {
    return angle.value ? std::optional<double>(angle.angles.front()) : std::nullopt;
}

// Every top-level key is written whatever the result, with an empty optional standing for what is
// absent, so a reader need not test for the keys. Only "notes" varies in its keys: it names just
// the criteria that gave no angle.
void writeJson(const AstigmatismCompensation& result) {
    const CompensationArm& arm = result.arm;
    JsonWriter writer(std::cout);
    writer.beginObject();
    writer.key("mirrors").array(arm.mirrors);
    writer.key("inner_limits_deg").value(firstAngle(result.innerLimits));
    writer.key("equal_centres_deg").value(firstAngle(result.equalCentres));
    writer.key("notes").beginObject();
    // The pairs hold pointers, so the results and their ranges are not copied for the loop.
    for (const auto& [name, angle] :
         {std::pair{innerLimitsName, &result.innerLimits}, std::pair{equalCentresName, &result.equalCentres}})
        if (!angle->value)
            writer.key(name.key).value(angle->problem);
    writer.endObject();
    // The parameter that ties the mirrors' angles, and its value by each criterion.
    writer.key("parameter");
    // Without a parameter the mirrors' angles are the unknown themselves, and the angles written
    // above already say everything.
    if (result.parameter.empty())
        writer.value(std::optional<double>());
    else
        writer.beginObject()
            .key("name")
            .value(result.parameter)
            .key(innerLimitsName.key)
            .value(result.innerLimits.value)
            .key(equalCentresName.key)
            .value(result.equalCentres.value)
            .endObject();
    writer.key("brewster").array(arm.brewster);
    writer.key("astigmatism_mm").value(result.astigmatism);
    writer.key("distance");
    // This is the order of the element whose length varies, not a length in mm.
    if (arm.distance)
        writer.value(*arm.distance);
    else
        writer.value(std::optional<double>());
    // The stable values of the distance, in mm: [from, to] pairs, to null where a plane stays
    // stable however long the distance.
    writer.key("ranges").beginObject().key("as_entered");
    // Written whether or not there is a distance, unlike the ranges of the two criteria below.
    writeRanges(writer, result.currentRanges);
    for (const auto& [name, angle] : {std::pair{innerLimitsName, &result.innerLimits},
                                      std::pair{equalCentresName, &result.equalCentres}}) {
        writer.key(name.key);
        // Both are needed: an angle to calculate the ranges at, and a length for them to run over.
        if (angle->value && arm.distance)
            writeRanges(writer, angle->ranges);
        else
            writer.value(std::optional<double>());
    }
    writer.endObject();
    writer.endObject();
    std::cout << "\n";
}

} // namespace

int runCompensate(const Arguments& arguments) {
    int status = Success;
    // Word 0 is the command and word 1 the file. The empty list means no options beyond those
    // prepareCavity adds.
    auto input = prepareCavity(arguments, 1, {}, status);
    if (!input)
        return status;
    cavity& model = input->cavity->model;
    // The model has to be set up before compensateAstigmatism reads it. The fault's message is
    // already printed, so only the status is left to return.
    if (!setUpOrReport(model))
        return NotCalculated;
    const auto result = compensateAstigmatism(model);
    // The result holds either a reason in words or the compensation, so the std::get below relies
    // on this return.
    if (const std::string* problem = std::get_if<std::string>(&result)) {
        std::cerr << "Error: nothing to compensate: " << *problem << ".\n";
        return NotCalculated;
    }
    const auto& compensation = std::get<AstigmatismCompensation>(result);
    if (arguments.has("--json"))
        writeJson(compensation);
    else
        printText(compensation, model);
    // A criterion without an angle is still a result, with its reason in the output, so the status
    // is Success even when neither has one.
    return Success;
}

} // namespace orlenz::cli
