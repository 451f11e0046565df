#pragma once
// The beam data of a calculated cavity as a table, for the window and for files: one row per
// element, one column per quantity and plane ("T" tangential, "S" sagittal), every header with
// its unit. Cells hold numbers (shown rounded, written in full) or texts; a quantity that does
// not apply to an element (a waist at a mirror, the physical radius outside Brewster elements)
// leaves its cell empty.
// Units: positions, lengths and wavefront radii in mm, beam radii in µm, divergence in mrad,
// Gouy phases in rad.

#include "optics/beamData.h"

#include <optional>
#include <string>
#include <vector>

namespace orlenz {

struct BeamDataCell {
    std::optional<double> value;
    std::string text; // for cells that hold a text
};

struct BeamDataColumn {
    std::string header;
    int decimals = 0; // places shown for numbers
};

class BeamDataTable {
public:
    BeamDataTable() = default;
    // elementNames: each element's entry text ("2 Curved Mirror"), in list order.
    BeamDataTable(const CavityBeamData& data, const std::vector<std::string>& elementNames);

    static const std::vector<BeamDataColumn>& columns();
    std::size_t rowCount() const { return rows_.size(); }
    const BeamDataCell& cell(std::size_t row, std::size_t column) const { return rows_[row][column]; }

    // A number rounded to its column's places; a text as it is; empty for an empty cell.
    std::string shownText(std::size_t row, std::size_t column) const;
    // A number in full by the number-to-text rule; a text as it is; empty for an empty cell.
    std::string fullText(std::size_t row, std::size_t column) const;

    // The header line and one line per row, cells separated by `separator` and written in full
    // (',' for CSV, '\t' for the clipboard). No header or cell holds a separator or a quote.
    std::string delimitedText(char separator) const;

private:
    std::vector<std::vector<BeamDataCell>> rows_;
};

} // namespace orlenz
