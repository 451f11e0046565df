// orlenz-cli map: one quantity over a grid of two varied quantities (entries or parameters), as
// CSV or JSON.

#include "cli/commandSupport.h"
#include "cli/commands.h"
#include "cli/jsonWriter.h"
#include "cli/quantityOption.h"

#include "common/numberText.h"
#include "designer/parameterMap.h"

#include <iostream>

namespace orlenz::cli {

namespace {

// QUANTITY:FROM:TO:N, QUANTITY an ORDER (its first entry), ORDER:entry1|entry2 or a parameter's
// NAME.
std::optional<MapAxis> parseAxis(const std::string& text) {
    // The last three fields are the range: "3:entry2:0:20:50" leaves "3:entry2" as the quantity
    // and gives from 0, to 20 and count 50.
    const auto parsed = parseQuantityWithFields(text, 3);
    if (!parsed)
        return std::nullopt;
    const auto from = toDouble(parsed->fields[0]);
    const auto to = toDouble(parsed->fields[1]);
    const auto count = toInt(parsed->fields[2]);
    // Only whether the fields are numbers is checked here. The settings as a whole go to
    // mapSettingsProblem() in runMap(), once the model is set up.
    if (!from || !to || !count)
        return std::nullopt;
    const VariedQuantity& quantity = parsed->quantity.quantity;
    // A parameter is varied by its name and an element by its order and entry, so each needs its
    // own form of axis.
    if (quantity.isParameter())
        return MapAxis(quantity.parameter, *from, *to, *count);
    return MapAxis(quantity.element, quantity.field, *from, *to, *count);
}

// On failure there is no value and status holds the code from usageError(), which runMap() returns
// as it stands. On success status is left alone.
std::optional<MapSettings> parseSettings(const Arguments& arguments, int& status) {
    MapSettings settings;
    // The pointers let one loop fill both axes. A missing option and an unreadable one get the
    // same message, and --x is tried first, so with both wrong only --x is reported.
    for (const auto& [option, axis] : {std::pair{"--x", &settings.x}, std::pair{"--y", &settings.y}}) {
        const auto text = arguments.value(option);
        const auto parsed = text ? parseAxis(*text) : std::nullopt;
        if (!parsed) {
            status =
                usageError(std::string(option) + " needs ORDER[:entry1|entry2]:FROM:TO:N or NAME:FROM:TO:N");
            return std::nullopt;
        }
        *axis = *parsed;
    }
    const std::string quantity = arguments.value("--quantity").value_or("");
    if (quantity == "stability")
        settings.quantity = MapQuantity::Stability;
    else if (quantity == "beamsize")
        settings.quantity = MapQuantity::BeamRadius;
    else if (quantity == "ratio")
        settings.quantity = MapQuantity::Ratio;
    else {
        status = usageError("--quantity needs \"stability\", \"beamsize\" or \"ratio\"");
        return std::nullopt;
    }
    // Without --plane both planes are taken. Other words must be refused here, because the choice
    // below would turn an unknown one into Both.
    const std::string plane = arguments.value("--plane").value_or("both");
    if (plane != "tangential" && plane != "sagittal" && plane != "both") {
        status = usageError("--plane needs \"tangential\", \"sagittal\" or \"both\"");
        return std::nullopt;
    }
    settings.plane = plane == "tangential" ? MapPlane::Tangential
                     : plane == "sagittal" ? MapPlane::Sagittal
                                           : MapPlane::Both;
    // Stability needs no element, so --element is not even read for it. The beam size and the
    // ratio cannot do without one.
    if (settings.quantity != MapQuantity::Stability) {
        const auto element = toInt(arguments.value("--element").value_or(""));
        if (!element) {
            status = usageError("--quantity " + quantity + " needs --element K");
            return std::nullopt;
        }
        settings.element = *element;
    }
    return settings;
}

// X runs fastest: 2 X values and 3 Y values give the header and 6 lines, with Y unchanged for 2
// lines at a time.
void printCsv(const ParameterMap& map) {
    std::string text = "x,y,value\n";
    for (std::size_t iy = 0; iy < map.y.size(); ++iy) {
        // Y is the same along the whole row, so its cell is formatted once, commas included.
        const std::string y = "," + formatNumber(map.y[iy]) + ",";
        for (std::size_t ix = 0; ix < map.x.size(); ++ix) {
            text += formatNumber(map.x[ix]);
            text += y;
            text += formatNumber(map.at(ix, iy));
            text += '\n';
        }
        // Writing once per row keeps the text in memory to one row, however many rows the map has.
        std::cout << text;
        text.clear();
    }
}

void printJson(const ParameterMap& map, const cavity& model) {
    const auto label = [&](const MapAxis& axis) { return variationLabel(model, axis.quantity()); };
    JsonWriter writer(std::cout);
    writer.beginObject();
    writer.key("xlabel").value(label(map.settings.x)).key("ylabel").value(label(map.settings.y));
    writer.key("quantity").value(mapQuantityLabel(map.settings));
    writer.key("x").array(map.x).key("y").array(map.y);
    // One row of values per Y value, X along each row; null where the value is not a number.
    writer.key("values").beginArray();
    // The values lie in one flat list, row after row. With 3 X values, the row for iy = 1 is
    // copied from indexes 3 to 5.
    for (std::size_t iy = 0; iy < map.y.size(); ++iy)
        writer.array(
            std::vector<double>(map.values.begin() + static_cast<std::ptrdiff_t>(iy * map.x.size()),
                                map.values.begin() + static_cast<std::ptrdiff_t>((iy + 1) * map.x.size())));
    writer.endArray().endObject();
    std::cout << "\n";
}

} // namespace

int runMap(const Arguments& arguments) {
    int status = Success;
    auto input = prepareCavity(arguments, 1, {"--x", "--y", "--quantity", "--element", "--plane"}, status);
    if (!input)
        return status;
    const auto settings = parseSettings(arguments, status);
    if (!settings)
        return status;
    cavity& model = input->cavity->model;
    // The set-up comes before the check of the settings, so a cavity that cannot be set up ends
    // with NotCalculated even when the settings do not fit it either.
    if (!setUpOrReport(model))
        return NotCalculated;
    if (const auto problem = mapSettingsProblem(model, *settings))
        return usageError(*problem);

    const ParameterMap map = calcMap(mapRequest(model, *settings));
    if (arguments.has("--json"))
        printJson(map, model);
    else
        printCsv(map);
    return Success;
}

} // namespace orlenz::cli
