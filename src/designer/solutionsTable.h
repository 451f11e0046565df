#pragma once
// The solutions table: the combinations of a search that answered every condition, with the
// table's two header rows, its columns, its cell texts and styles. Texts are made when asked for
// and rows are kept as the search stored them, so the table holds millions of rows in little
// memory. It can be sorted by any column and written as CSV.
//
// Columns: one per varying parameter and one per varying element (every element when nothing
// varies), then the stability of the
// tangential and of the sagittal plane, then two per condition other than "Stability" (its
// tangential and sagittal answers; a "Cav. length" total fills both as one cell).

#include "designer/designSearch.h"

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace orlenz {

// A header cell: its text, its first column and the number of columns it spans.
struct HeaderCell {
    std::string text;
    int column = 0;
    int span = 1;
};

struct TableColumn {
    enum class Kind { Parameter, Element, Stability, Answer };
    Kind kind = Kind::Element;
    std::size_t index = 0; // the parameter (Parameter), the element (Element) or the condition (Answer)
    Plane plane = Tangential;
    // 2 for a "Cav. length" total, which also covers the next column; 0 for that covered column.
    int span = 1;
};

// What a style sheet tells cells apart by: `impar` alternates from row to row (false for the
// first row shown), `grupo` is "stab" for stability cells, "solution" for answers and empty
// for element values.
struct CellStyle {
    bool impar = false;
    std::string grupo;
};

class SolutionsTable {
public:
    explicit SolutionsTable(DesignSolutions solutions);

    const DesignSolutions& solutions() const { return solutions_; }
    std::size_t rowCount() const { return order_.size(); }
    int columnCount() const { return static_cast<int>(columns_.size()); }
    const TableColumn& column(int column) const { return columns_[static_cast<std::size_t>(column)]; }

    // Header row 0: "Varying parameters" where some vary, "Varying elements", "Stability" and each
    // condition's title ("Waist 4 Brewster Crystal") over their columns.
    const std::vector<HeaderCell>& titles() const { return titles_; }
    // Header row 1: the parameter and element names, then "Tangential" and "Sagittal" under the stability and
    // under each condition ("Total" under a "Cav. length").
    const std::vector<HeaderCell>& subtitles() const { return subtitles_; }

    // Rows are counted in the order shown. The value of a cell as computed; no value for the
    // column covered by a total.
    std::optional<double> cellValue(std::size_t row, int column) const;
    // The value rounded to two decimals, ties to even, by the number-to-text rule; empty for a
    // covered column.
    std::string cellText(std::size_t row, int column) const;
    CellStyle cellStyle(std::size_t row, int column) const;
    // The row of the search's result shown at `row`.
    std::size_t searchRow(std::size_t row) const { return order_[row]; }

    // Orders the rows by the values of a column; rows with equal values keep the search's order.
    void sortByColumn(int column, bool ascending);

    // The name of a column in CSV and copied text: its header texts ("3 Distance", "Stability
    // Tangential", "Waist 4 Brewster Crystal (physical) Sagittal", "Cav. length" for a total).
    std::string columnName(int column) const;

    // CSV: one column per value (a total takes one), named by its header texts; values written in
    // full by the number-to-text rule (see SolutionsCsv), rows in the order shown.
    std::string csvHeader() const;
    void writeCsv(std::ostream& out) const;

private:
    void addColumns();
    void addHeaders();
    const std::string& conditionTitle(std::size_t condition) const;
    void restoreSearchOrder();

    DesignSolutions solutions_;
    std::vector<TableColumn> columns_;
    std::vector<HeaderCell> titles_;
    std::vector<HeaderCell> subtitles_;
    std::vector<std::size_t> order_;
};

} // namespace orlenz
