// orlenz-cli map: one quantity over a grid of two parameters, as CSV or JSON.

#include "cli/commandSupport.h"
#include "cli/commands.h"
#include "cli/jsonWriter.h"

#include "common/numberText.h"
#include "designer/parameterMap.h"

#include <iostream>
#include <sstream>

namespace orlenz::cli {

namespace {

// ORDER[:entry1|entry2]:FROM:TO:N
std::optional<MapAxis> parseAxis(const std::string& text) {
    std::vector<std::string> parts;
    std::istringstream stream(text);
    for (std::string part; std::getline(stream, part, ':');)
        parts.push_back(part);
    if (parts.size() == 5 && parts[1] != "entry1" && parts[1] != "entry2")
        return std::nullopt;
    if (parts.size() != 4 && parts.size() != 5)
        return std::nullopt;
    const std::size_t range = parts.size() - 3;
    const auto element = toInt(parts[0]);
    const auto from = toDouble(parts[range]);
    const auto to = toDouble(parts[range + 1]);
    const auto count = toInt(parts[range + 2]);
    if (!element || !from || !to || !count)
        return std::nullopt;
    const EntryField field =
        parts.size() == 5 && parts[1] == "entry2" ? EntryField::entry2 : EntryField::entry1;
    return MapAxis{*element, field, *from, *to, *count};
}

std::optional<MapSettings> parseSettings(const Arguments& arguments, int& status) {
    MapSettings settings;
    for (const auto& [option, axis] : {std::pair{"--x", &settings.x}, std::pair{"--y", &settings.y}}) {
        const auto text = arguments.value(option);
        const auto parsed = text ? parseAxis(*text) : std::nullopt;
        if (!parsed) {
            status = usageError(std::string(option) + " needs ORDER[:entry1|entry2]:FROM:TO:N");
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
    const std::string plane = arguments.value("--plane").value_or("both");
    if (plane != "tangential" && plane != "sagittal" && plane != "both") {
        status = usageError("--plane needs \"tangential\", \"sagittal\" or \"both\"");
        return std::nullopt;
    }
    settings.plane = plane == "tangential" ? MapPlane::Tangential
                     : plane == "sagittal" ? MapPlane::Sagittal
                                           : MapPlane::Both;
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

void printCsv(const ParameterMap& map) {
    std::string text = "x,y,value\n";
    for (std::size_t iy = 0; iy < map.y.size(); ++iy) {
        const std::string y = "," + formatNumber(map.y[iy]) + ",";
        for (std::size_t ix = 0; ix < map.x.size(); ++ix) {
            text += formatNumber(map.x[ix]);
            text += y;
            text += formatNumber(map.at(ix, iy));
            text += '\n';
        }
        std::cout << text;
        text.clear();
    }
}

void printJson(const ParameterMap& map, const cavity& model) {
    const auto label = [&](const MapAxis& axis) {
        return variationLabel(model.elementList[static_cast<std::size_t>(axis.element)], axis.field);
    };
    JsonWriter writer(std::cout);
    writer.beginObject();
    writer.key("xlabel").value(label(map.settings.x)).key("ylabel").value(label(map.settings.y));
    writer.key("quantity").value(mapQuantityLabel(map.settings));
    writer.key("x").array(map.x).key("y").array(map.y);
    // One row of values per Y value, X along each row; null where the value is not a number.
    writer.key("values").beginArray();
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
    bool setUp = false;
    {
        DiagnosticsToStderr diagnostics;
        setUp = model.basicSetup();
    }
    if (!setUp) {
        std::cerr << setupFaultMessage(*model.lastSetupFault(), model.elementList) << "\n";
        return NotCalculated;
    }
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
