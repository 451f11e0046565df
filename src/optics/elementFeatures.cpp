#include "optics/elementFeatures.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace orlenz {

namespace {
double radians(double degrees) {
    return degrees * M_PI / 180.0;
}

std::optional<MatrixPair> askCustomMatrix(const CustomEntryPrompt& prompt) {
    if (!prompt)
        return std::nullopt;
    double values[4];
    const char letters[4] = {'A', 'B', 'C', 'D'};
    for (int i = 0; i < 4; ++i) {
        const std::optional<double> value = prompt(letters[i]);
        if (!value)
            return std::nullopt;
        values[i] = *value;
    }
    const Matrix2 m{values[0], values[1], values[2], values[3]};
    return MatrixPair{m, m};
}
} // namespace

const std::vector<std::string>& elementTypes() {
    using namespace ElementType;
    static const std::vector<std::string> types = {
        FlatMirror,      CurvedMirror,  Distance,        Block,    BrewsterPlate,
        BrewsterCrystal, FlatInterface, CurvedInterface, ThinLens, CustomElement};
    return types;
}

bool isKnownType(const std::string& type) {
    const auto& types = elementTypes();
    return std::find(types.begin(), types.end(), type) != types.end();
}

bool isLengthBearing(const std::string& type) {
    using namespace ElementType;
    return type == Distance || type == Block || type == BrewsterPlate || type == BrewsterCrystal;
}

bool isInterface(const std::string& type) {
    return type == ElementType::FlatInterface || type == ElementType::CurvedInterface;
}

ElementFragment assign(const std::string& elementType, double entry1, double entry2, double refr_index,
                       const CustomEntryPrompt& prompt) {
    using namespace ElementType;
    ElementFragment fragment;
    fragment.entry1 = entry1;
    fragment.entry2 = entry2;

    if (elementType == FlatMirror) {
        fragment.matrix = flat_mirror(entry1, entry2);
    } else if (elementType == CurvedMirror) {
        fragment.matrix = tilted_curved_mirror(entry1, radians(entry2));
    } else if (elementType == ThinLens) {
        fragment.matrix = thin_lens(entry1, radians(entry2));
    } else if (isLengthBearing(elementType)) {
        if (elementType == Distance)
            fragment.matrix = distance(entry1, entry2);
        else if (elementType == Block)
            fragment.matrix = block(entry1, entry2);
        else if (elementType == BrewsterPlate)
            fragment.matrix = brewster_plate(entry1, entry2);
        else
            fragment.matrix = brewster_crystal(entry1, entry2);
        fragment.distance = entry1;
        fragment.refr_index = entry2;
    } else if (elementType == CustomElement) {
        fragment.matrix = askCustomMatrix(prompt);
        fragment.refr_index = entry2;
    } else if (elementType == FlatInterface) {
        fragment.matrix = flat_interface(refr_index, entry2);
        fragment.refr_index = entry2;
    } else if (elementType == CurvedInterface) {
        fragment.matrix = curved_interface(entry1, refr_index, entry2);
        fragment.refr_index = entry2;
    } else {
        std::cout << elementType << "\nError: Element does not exist." << std::endl;
    }
    return fragment;
}

} // namespace orlenz
