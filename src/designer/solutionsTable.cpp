/*
 * Presents a finished search as rows and columns for display, sorting and CSV. The constructor
 * takes over the solutions, lists in order_ the search rows that answered every condition, then
 * lays out the columns and derives both header rows from them. Cell and CSV reads go through
 * order_ to reach the stored values, and sorting rearranges only order_, so the solutions
 * themselves stay as the search left them. Names and values both depend on the column layout:
 * parameters, elements, stability, then a pair of columns per condition.
 */
#include "designer/solutionsTable.h"

#include "common/numberText.h"
#include "designer/solutionsCsv.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace orlenz {

namespace {
const char* planeName(Plane plane) {
    return plane == Tangential ? "Tangential" : "Sagittal";
}

// Quotes a field only when a comma, a quote or a line break would split it, and doubles the quotes
// inside: a"b becomes "a""b".
std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\n\r") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// Text written to a stream at a time.
constexpr std::size_t csvChunk = std::size_t{1} << 16;

// Ascending order with not-a-number last.
bool before(double a, double b) {
    // Not-a-number compares false with everything, so a plain a < b would make it equal to every
    // number and break the consistent ordering std::stable_sort requires. Two of them count as
    // equal here.
    return a < b || (!std::isnan(a) && std::isnan(b));
}
} // namespace

SolutionsTable::SolutionsTable(DesignSolutions solutions) : solutions_(std::move(solutions)) {
    for (std::size_t row = 0; row < solutions_.size(); ++row)
        if (solutions_.answeredEvery(row))
            order_.push_back(row);
    // The columns must exist first, since addHeaders reads their kinds and spans.
    addColumns();
    addHeaders();
}

void SolutionsTable::addColumns() {
    const std::size_t elementCount = solutions_.elementValues.size();
    bool anyVaries = false;
    for (std::size_t j = 0; j < solutions_.parameterValues.size(); ++j)
        if (solutions_.variesParameter(j)) {
            columns_.push_back({TableColumn::Kind::Parameter, j, Tangential, 1});
            anyVaries = true;
        }
    // anyVaries has to be settled over all parameters and elements before the next loop: when a
    // parameter varies but no element does, no element column is added.
    for (std::size_t k = 0; k < elementCount; ++k)
        anyVaries = anyVaries || solutions_.varies(k);
    for (std::size_t k = 0; k < elementCount; ++k)
        if (!anyVaries || solutions_.varies(k))
            columns_.push_back({TableColumn::Kind::Element, k, Tangential, 1});

    for (const Plane plane : {Tangential, Sagittal})
        columns_.push_back({TableColumn::Kind::Stability, 0, plane, 1});

    for (std::size_t c = 0; c < solutions_.conditionNames.size(); ++c) {
        const std::string& name = solutions_.conditionNames[c];
        if (name == ConditionName::Stability)
            continue;
        // A total still takes two columns, with spans 2 and 0, so every condition fills a pair and
        // addHeaders can step by two.
        const bool total = name == ConditionName::CavLength;
        columns_.push_back({TableColumn::Kind::Answer, c, Tangential, total ? 2 : 1});
        columns_.push_back({TableColumn::Kind::Answer, c, Sagittal, total ? 0 : 1});
    }
}

void SolutionsTable::addHeaders() {
    // Counts the parameter names as well as the element names; headerNames must follow the order
    // of the columns made by addColumns. With 2 parameters and 3 elements it is 5: the titles
    // start at columns 0 and 2, and "Stability" at 5.
    const int elementColumns = static_cast<int>(solutions_.headerNames.size());
    const auto parameterColumns =
        static_cast<int>(std::count_if(columns_.begin(), columns_.end(), [](const TableColumn& c) {
            return c.kind == TableColumn::Kind::Parameter;
        }));
    if (parameterColumns > 0)
        titles_.push_back({"Varying parameters", 0, parameterColumns});
    if (parameterColumns < elementColumns)
        titles_.push_back({"Varying elements", parameterColumns, elementColumns - parameterColumns});
    titles_.push_back({"Stability", elementColumns, 2});
    for (int i = 0; i < elementColumns; ++i)
        subtitles_.push_back({solutions_.headerNames[static_cast<std::size_t>(i)], i, 1});
    // c is the left column of each pair. The first pair is the stability, which already has its
    // title.
    for (int c = elementColumns; c < columnCount(); c += 2) {
        if (column(c).kind == TableColumn::Kind::Answer)
            titles_.push_back({conditionTitle(column(c).index), c, 2});
        if (column(c).span == 2) {
            subtitles_.push_back({"Total", c, 2});
        } else {
            subtitles_.push_back({planeName(Tangential), c, 1});
            subtitles_.push_back({planeName(Sagittal), c + 1, 1});
        }
    }
}

// A search gives every condition a title; rows made by hand may come without them.
const std::string& SolutionsTable::conditionTitle(std::size_t condition) const {
    return condition < solutions_.conditionTitles.size() ? solutions_.conditionTitles[condition]
                                                         : solutions_.conditionNames[condition];
}

std::optional<double> SolutionsTable::cellValue(std::size_t row, int columnIndex) const {
    const TableColumn& col = column(columnIndex);
    const std::size_t found = order_[row];
    switch (col.kind) {
    case TableColumn::Kind::Parameter:
        return solutions_.parameterValue(found, col.index);
    case TableColumn::Kind::Element:
        return solutions_.value(found, col.index);
    case TableColumn::Kind::Stability:
        return solutions_.stability(found)[col.plane];
    case TableColumn::Kind::Answer:
        if (col.span == 0)
            return std::nullopt;
        // Read without a check, which relies on order_ holding only rows that answered every
        // condition.
        return solutions_.answer(found, col.index)->values[col.plane];
    }
    return std::nullopt;
}

std::string SolutionsTable::cellText(std::size_t row, int column) const {
    const std::optional<double> value = cellValue(row, column);
    return value ? formatNumber(roundHalfEven(*value, 2)) : std::string();
}

CellStyle SolutionsTable::cellStyle(std::size_t row, int columnIndex) const {
    CellStyle style;
    // Follows the position shown, so the alternation survives sorting.
    style.impar = row % 2 == 1;
    const TableColumn::Kind kind = column(columnIndex).kind;
    if (kind == TableColumn::Kind::Stability)
        style.grupo = "stab";
    else if (kind == TableColumn::Kind::Answer)
        style.grupo = "solution";
    return style;
}

void SolutionsTable::sortByColumn(int columnIndex, bool ascending) {
    // The column under a total sorts by the total.
    const int keyColumn = column(columnIndex).span == 0 ? columnIndex - 1 : columnIndex;
    // Equal values then fall back to the search's order instead of that of the previous sort.
    restoreSearchOrder();
    // Pairs each value with its search row, so order_ can be overwritten afterwards. The key
    // column is never a covered one, so each cell read has a value.
    std::vector<std::pair<double, std::size_t>> keyed;
    keyed.reserve(order_.size());
    for (std::size_t row = 0; row < order_.size(); ++row)
        keyed.emplace_back(*cellValue(row, keyColumn), order_[row]);
    std::stable_sort(keyed.begin(), keyed.end(), [ascending](const auto& a, const auto& b) {
        // Descending swaps the arguments instead of reversing the result, which keeps ties in
        // search order: values 3, 1, 3 in rows 0, 1, 2 give 0, 2, 1. It also puts not-a-number
        // first.
        return ascending ? before(a.first, b.first) : before(b.first, a.first);
    });
    for (std::size_t row = 0; row < keyed.size(); ++row)
        order_[row] = keyed[row].second;
}

// The rows shown are a fixed set of the search's rows: marked, then read in the search's order,
// without sorting them.
void SolutionsTable::restoreSearchOrder() {
    // For example, order_ 3, 0, 2 marks three rows and is rebuilt as 0, 2, 3.
    std::vector<bool> shown(solutions_.size());
    for (const std::size_t row : order_)
        shown[row] = true;
    order_.clear();
    for (std::size_t row = 0; row < shown.size(); ++row)
        if (shown[row])
            order_.push_back(row);
}

std::string SolutionsTable::columnName(int columnIndex) const {
    const TableColumn& col = column(columnIndex);
    switch (col.kind) {
    case TableColumn::Kind::Parameter:
    case TableColumn::Kind::Element:
        return solutions_.headerNames[static_cast<std::size_t>(columnIndex)];
    case TableColumn::Kind::Stability:
        return std::string("Stability ") + planeName(col.plane);
    case TableColumn::Kind::Answer: {
        const std::string& title = conditionTitle(col.index);
        return col.span == 2 ? title : title + " " + planeName(col.plane);
    }
    }
    return "";
}

std::string SolutionsTable::csvHeader() const {
    std::string line;
    for (int c = 0; c < columnCount(); ++c) {
        if (column(c).span == 0)
            continue;
        line += (line.empty() ? "" : ",") + csvField(columnName(c));
    }
    // The line end is left to the caller.
    return line;
}

void SolutionsTable::writeCsv(std::ostream& out) const {
    const SolutionsCsv csv(*this);
    out.write(csv.header().data(), static_cast<std::streamsize>(csv.header().size()));
    // Lines are written into a chunk of text, and the chunk out whenever it is full.
    std::string chunk(csvChunk + csv.lineRoom(), '\0');
    // Each line starts less than csvChunk characters in, because a fuller chunk is written out
    // first; the extra lineRoom() therefore always holds the line.
    char* const begin = chunk.data();
    char* end = begin;
    // Kept across rows so that neighbouring combinations can share their leading element texts.
    SolutionsCsv::LinePrefix prefix;
    for (std::size_t row = 0; row < rowCount(); ++row) {
        const std::size_t found = order_[row];
        end = csv.writeRow(end, solutions_.rows.combination(found), solutions_.rows.values(found), prefix);
        if (end - begin >= static_cast<std::ptrdiff_t>(csvChunk)) {
            out.write(begin, end - begin);
            end = begin;
        }
    }
    // Writes the last, partly filled chunk; with no rows it writes nothing and the output is the
    // header alone.
    out.write(begin, end - begin);
}

} // namespace orlenz
