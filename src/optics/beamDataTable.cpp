/*
 * Builds the beam data table from one list of column rules, each pairing a header with the
 * function that fills its cells. Headers and rows are both derived from that list, so they stay
 * aligned when a column is added or moved. The constructor evaluates the cells once and stores
 * them unrounded; rounding happens only when a cell is shown, so the exported text keeps full
 * precision.
 */
#include "optics/beamDataTable.h"

#include "common/numberText.h"
#include "common/units.h"

#include <functional>

namespace orlenz {

namespace {

using CellOf = std::function<BeamDataCell(const ElementBeam&)>;

// The cell function is empty for the first column, and calling an empty std::function throws, so
// code that walks the rules must start at index 1.
struct ColumnRule {
    BeamDataColumn column;
    CellOf cell;
};

BeamDataCell number(double value) {
    return {value, {}};
}

// A cell of the waist in plane p, empty for elements without one.
CellOf waistCell(Plane p, const std::function<BeamDataCell(const ElementWaist&)>& of) {
    // Both captures are copies because the returned function is kept in the static rule list and
    // outlives this call.
    return [p, of](const ElementBeam& element) {
        return element.waist ? of((*element.waist)[p]) : BeamDataCell{};
    };
}

// Columns for both planes: "<name> T<rest>" then "<name> S<rest>".
void addPlanes(std::vector<ColumnRule>& rules, const std::string& name, const std::string& rest, int decimals,
               const std::function<CellOf(Plane)>& cellIn) {
    // cellIn runs once per plane while the list is built; the function it returns runs once per
    // element. "w" with " (µm)" gives "w T (µm)" and "w S (µm)".
    for (const Plane p : {Tangential, Sagittal})
        rules.push_back({{name + (p == Tangential ? " T" : " S") + rest, decimals}, cellIn(p)});
}

// Built on first use and shared afterwards. The order of the entries is the column order on screen
// and in files.
const std::vector<ColumnRule>& rules() {
    static const std::vector<ColumnRule> all = [] {
        std::vector<ColumnRule> r;
        r.push_back({{"Element", 0}, {}}); // filled from the element names
        r.push_back({{"n", 4}, [](const ElementBeam& e) { return number(e.n); }});
        r.push_back({{"z (mm)", 3}, [](const ElementBeam& e) { return number(e.z); }});
        addPlanes(r, "w", " (µm)", 3, [](Plane p) {
            return [p](const ElementBeam& e) { return number(toMicrometres(e.beam[p].w)); };
        });
        // Only the tangential plane has a physical column, since the sagittal radius is never
        // reduced.
        r.push_back({{"w T physical (µm)", 3}, [](const ElementBeam& e) {
                         return e.equivalent ? number(toMicrometres(e.beam[Tangential].wPhysical))
                                             : BeamDataCell{};
                     }});
        addPlanes(r, "R", " (mm)", 3,
                  [](Plane p) { return [p](const ElementBeam& e) { return number(e.beam[p].R); }; });
        addPlanes(r, "w0", " (µm)", 3, [](Plane p) {
            return waistCell(p, [](const ElementWaist& w) { return number(toMicrometres(w.w0)); });
        });
        r.push_back({{"w0 T physical (µm)", 3}, [](const ElementBeam& e) {
                         // The waist test guards the dereference below it.
                         return e.equivalent && e.waist
                                    ? number(toMicrometres((*e.waist)[Tangential].w0Physical))
                                    : BeamDataCell{};
                     }});
        addPlanes(r, "Waist", " at z (mm)", 3,
                  [](Plane p) { return waistCell(p, [](const ElementWaist& w) { return number(w.z); }); });
        addPlanes(r, "Waist", " from start (mm)", 3, [](Plane p) {
            return waistCell(p, [](const ElementWaist& w) { return number(w.fromStart); });
        });
        addPlanes(r, "Waist", " lies", 0, [](Plane p) {
            return waistCell(p, [](const ElementWaist& w) {
                // The value stays unset so that the text is what gets printed; the 0 decimals have
                // no effect here.
                return BeamDataCell{std::nullopt, w.inside ? "inside" : "virtual"};
            });
        });
        addPlanes(r, "zR", " (mm)", 3, [](Plane p) {
            return waistCell(p, [](const ElementWaist& w) { return number(w.rayleighRange); });
        });
        addPlanes(r, "Divergence", " (mrad)", 4, [](Plane p) {
            return waistCell(p, [](const ElementWaist& w) { return number(toMilliradians(w.divergence)); });
        });
        addPlanes(r, "Gouy phase", " (rad)", 4, [](Plane p) {
            return waistCell(p, [](const ElementWaist& w) { return number(w.gouyPhase); });
        });
        return r;
    }();
    return all;
}

} // namespace

const std::vector<BeamDataColumn>& BeamDataTable::columns() {
    static const std::vector<BeamDataColumn> all = [] {
        std::vector<BeamDataColumn> c;
        for (const ColumnRule& rule : rules())
            c.push_back(rule.column);
        return c;
    }();
    return all;
}

// Makes one row per entry of data.elements, in that order.
BeamDataTable::BeamDataTable(const CavityBeamData& data, const std::vector<std::string>& elementNames) {
    for (const ElementBeam& element : data.elements) {
        std::vector<BeamDataCell> row;
        // The name is looked up by list position, not by row number, because the trace skips
        // unknown types: if position 2 was skipped, row 2 shows name 3. A missing name leaves the
        // cell blank.
        row.push_back(
            {std::nullopt, element.element < elementNames.size() ? elementNames[element.element] : ""});
        for (std::size_t c = 1; c < rules().size(); ++c)
            row.push_back(rules()[c].cell(element));
        rows_.push_back(std::move(row));
    }
}

// A number takes precedence over a text. Row and column must be in range, as cell() does not check
// them.
std::string BeamDataTable::shownText(std::size_t row, std::size_t column) const {
    const BeamDataCell& c = cell(row, column);
    return c.value ? formatFixed(*c.value, columns()[column].decimals) : c.text;
}

std::string BeamDataTable::fullText(std::size_t row, std::size_t column) const {
    const BeamDataCell& c = cell(row, column);
    return c.value ? formatNumber(*c.value) : c.text;
}

// The separator precedes each cell but the first, so lines have no trailing one, and an empty cell
// still holds its place between two separators. A table without rows gives just the header line.
std::string BeamDataTable::delimitedText(char separator) const {
    std::string text;
    for (std::size_t c = 0; c < columns().size(); ++c)
        text += (c > 0 ? std::string(1, separator) : std::string()) + columns()[c].header;
    text += '\n';
    for (std::size_t r = 0; r < rowCount(); ++r) {
        for (std::size_t c = 0; c < columns().size(); ++c)
            text += (c > 0 ? std::string(1, separator) : std::string()) + fullText(r, c);
        text += '\n';
    }
    return text;
}

} // namespace orlenz
