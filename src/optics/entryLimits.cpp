/*
 * Decides whether an element's entries, an index or a wavelength can enter a calculation, and
 * words the refusal. entryFault stops at the first fault and returns its kind, field and value;
 * entryFaultText turns that into text and needs the same type, because the type selects the
 * parameter's name and the advice given. Checks and messages read the same limit constants, so a
 * changed limit changes both.
 */
#include "optics/entryLimits.h"

#include "common/numberText.h"

#include <cmath>

namespace orlenz {

namespace {
std::string number(double value) {
    return formatNumber(value);
}

// "1", "10": the limits as the messages write them.
std::string limitText(double value) {
    std::string text = number(value);
    // Drops a trailing ".0", so "10.0" becomes "10" while "0.1" stays; the size test keeps at
    // least one character in front of it.
    if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0)
        text.resize(text.size() - 2);
    return text;
}
} // namespace

// Both bounds are allowed values, and a NaN fails both comparisons and is refused.
bool isPhysicalIndex(double n) {
    return n >= minimumIndex && n <= maximumIndex;
}

bool isPhysicalWavelength(double wl_mm) {
    return wl_mm >= minimumWavelength_mm && wl_mm <= maximumWavelength_mm;
}

std::string indexRangeText() {
    return "between " + limitText(minimumIndex) + " and " + limitText(maximumIndex);
}

std::optional<EntryFault> entryFault(const std::string& type, double entry1, double entry2) {
    using namespace ElementType;
    using Kind = EntryFault::Kind;
    const auto first = [entry1](Kind kind) { return EntryFault{kind, EntryField::entry1, entry1}; };
    const auto second = [entry2](Kind kind) { return EntryFault{kind, EntryField::entry2, entry2}; };

    if (isLengthBearing(type)) {
        // Zero is tested before the sign so that it gets its own message, with the advice to
        // remove the element.
        if (entry1 == 0.0)
            return first(Kind::ZeroLength);
        // Written as a negation so that a NaN, for which every ordered comparison is false, is
        // stopped as well.
        if (!(entry1 > 0.0))
            return first(Kind::NegativeLength);
    }
    // Only zero is refused: a negative radius passes, as does a negative focal length below.
    if ((type == CurvedMirror || type == CurvedInterface) && !(entry1 != 0.0))
        return first(Kind::ZeroRadius);
    if (type == ThinLens && !(entry1 != 0.0))
        return first(Kind::ZeroFocalLength);
    // The limit itself is refused: 89.9 passes, 90 and -90 do not.
    if ((type == CurvedMirror || type == ThinLens) && !(std::abs(entry2) < angleLimit))
        return second(Kind::AngleOutOfRange);
    // For these types the second entry is an index; for a curved mirror or thin lens it is the
    // angle tested above. A "Distance" of 10 mm with index 0.05 passes the length tests and is
    // refused here, below 0.1.
    const bool hasIndex = isLengthBearing(type) || isInterface(type) || type == CustomElement;
    if (hasIndex && !isPhysicalIndex(entry2))
        return second(Kind::IndexOutOfRange);
    return std::nullopt;
}

std::string entryFaultText(const std::string& type, const EntryFault& fault) {
    using Kind = EntryFault::Kind;
    const std::optional<ParameterMeaning> meaning = parameterMeaning(type, fault.field);
    // A field without a listed meaning still gets a word to print, which also gives the article
    // test below a first letter to read.
    const std::string name = meaning ? meaning->name : std::string("entry");
    switch (fault.kind) {
    case Kind::ZeroLength:
        return "has a length of 0: the beam needs a path through it, so a length must be greater than 0 "
               "(remove an element that has none)";
    case Kind::NegativeLength:
        return "has a negative length (" + number(fault.value) + " mm)";
    case Kind::ZeroRadius:
        return std::string("has a radius of curvature of 0, a surface curved to a point; ") +
               (type == ElementType::CurvedMirror ? "a flat mirror is a Flat Mirror"
                                                  : "a flat surface is a Flat Interface");
    case Kind::ZeroFocalLength:
        return "has a focal length of 0, which would be a lens of infinite power; a focal length must "
               "be other than 0";
    case Kind::AngleOutOfRange:
        return std::string(name.front() == 'a' ? "has an " : "has a ") + name + " of " + number(fault.value) +
               "°; it must lie between -" + limitText(angleLimit) + "° and " + limitText(angleLimit) + "°";
    case Kind::IndexOutOfRange:
        return "has a refractive index of " + number(fault.value) + "; it must lie " + indexRangeText();
    }
    // Reached only by a kind that matches none of the cases.
    return "has an entry that cannot be calculated";
}

std::string wavelengthFaultMessage(double wl_mm) {
    // 0.001064 mm is thus reported as 1064 nm. The upper limit stays in mm, where its number is
    // short.
    constexpr double nanometresPerMillimetre = 1e6;
    return "Error: the wavelength, " + number(wl_mm * nanometresPerMillimetre) + " nm, must lie between " +
           limitText(minimumWavelength_mm * nanometresPerMillimetre) + " nm and " +
           limitText(maximumWavelength_mm) + " mm.";
}

} // namespace orlenz
