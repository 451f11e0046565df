#include "designer/solutionsCsv.h"

#include "common/numberText.h"

#include <cstring>

namespace orlenz {

namespace {
// Prefixes are copied in blocks of this length.
constexpr std::size_t copyBlock = 32;
} // namespace

SolutionsCsv::SolutionsCsv(const SolutionsTable& table) : header_(table.csvHeader() + "\n") {
    const DesignSolutions& solutions = table.solutions();

    // Where each condition's pair sits among the row's values: after the stability pair, in the
    // order of the conditions that store one.
    std::vector<std::size_t> pairs;
    std::size_t stored = 1;
    for (const std::string& name : solutions.conditionNames)
        pairs.push_back(name == ConditionName::Stability ? 0 : stored++);

    for (int c = 0; c < table.columnCount(); ++c) {
        const TableColumn& column = table.column(c);
        switch (column.kind) {
        case TableColumn::Kind::Parameter:
        case TableColumn::Kind::Element: {
            // The value changes every `stride` combinations: the last element's fastest, the
            // parameters' slower than every element's.
            const bool parameter = column.kind == TableColumn::Kind::Parameter;
            ElementColumn& shown = elementColumns_.emplace_back();
            for (std::size_t j = parameter ? column.index + 1 : solutions.parameterValues.size();
                 j < solutions.parameterValues.size(); ++j)
                shown.stride *= solutions.parameterValues[j].size();
            for (std::size_t k = parameter ? 0 : column.index + 1; k < solutions.elementValues.size(); ++k)
                shown.stride *= solutions.elementValues[k].size();
            for (const double value :
                 (parameter ? solutions.parameterValues : solutions.elementValues)[column.index]) {
                char number[numberRoom];
                ValueText& text = shown.texts.emplace_back();
                text.length = static_cast<std::uint8_t>(writeNumber(number, value) - number);
                std::memcpy(text.text, number, maxNumberLength);
            }
            break;
        }
        case TableColumn::Kind::Stability:
            valueColumns_.push_back(static_cast<std::size_t>(column.plane));
            break;
        case TableColumn::Kind::Answer:
            if (column.span != 0)
                valueColumns_.push_back(2 * pairs[column.index] + static_cast<std::size_t>(column.plane));
            break;
        }
    }
    // Every value's text and its comma or line end, what the prefix's last block of copying may
    // write past it, and the room the last value is written in.
    lineRoom_ =
        (elementColumns_.size() + valueColumns_.size()) * (maxNumberLength + 1) + copyBlock + numberRoom;
}

void SolutionsCsv::makePrefix(LinePrefix& prefix, std::uint64_t combination) const {
    const std::size_t columns = elementColumns_.size() - 1;
    prefix.text.resize(columns * (maxNumberLength + 1) + copyBlock);
    char* const begin = prefix.text.data();
    char* end = begin;
    for (std::size_t c = 0; c < columns; ++c) {
        const ElementColumn& column = elementColumns_[c];
        const ValueText& text = column.texts[combination / column.stride % column.texts.size()];
        std::memcpy(end, text.text, maxNumberLength);
        end += text.length;
        *end++ = ',';
    }
    prefix.length = static_cast<std::size_t>(end - begin);
    const std::size_t shared = elementColumns_.back().texts.size();
    prefix.first = combination - combination % shared;
    prefix.known = true;
}

// Every element's values but the last column's are shared by the combinations of a prefix. The
// last column's value changes with every combination: each element after it has one value (an
// element with more is shown, and one with none leaves no combination and no row).
char* SolutionsCsv::writeRow(char* out, std::uint64_t combination, const double* rowValues,
                             LinePrefix& prefix) const {
    const std::vector<ValueText>& lastTexts = elementColumns_.back().texts;
    // Unsigned difference: a combination before the prefix's is as far from it as can be.
    std::uint64_t offset = combination - prefix.first;
    if (!prefix.known || offset >= lastTexts.size()) {
        makePrefix(prefix, combination);
        offset = combination - prefix.first;
    }
    // What the line is made of, read once: as far as the compiler knows, each character written
    // might change any of it.
    const char* const prefixText = prefix.text.data();
    const std::size_t prefixLength = prefix.length;
    const ValueText& last = lastTexts[static_cast<std::size_t>(offset)];
    const std::size_t lastLength = last.length;
    const std::size_t* column = valueColumns_.data();
    const std::size_t* const columnsEnd = column + valueColumns_.size();

    for (std::size_t i = 0; i < prefixLength; i += copyBlock)
        std::memcpy(out + i, prefixText + i, copyBlock);
    out += prefixLength;
    std::memcpy(out, last.text, maxNumberLength);
    out += lastLength;
    for (; column != columnsEnd; ++column) {
        *out++ = ',';
        out = writeNumber(out, rowValues[*column]);
    }
    *out++ = '\n';
    return out;
}

void SolutionsCsv::appendRows(TextBuffer& text, const RowBlock& block) const {
    const std::size_t rows = block.size();
    const std::size_t conditions = block.conditions;
    char* end = text.room(rows * lineRoom_);
    LinePrefix prefix;
    for (std::size_t row = 0; row < rows; ++row) {
        bool complete = true;
        for (std::size_t c = 0; c < conditions && complete; ++c)
            complete = block.answeredCondition(row, c);
        if (complete)
            end = writeRow(end, block.combination(row), block.rowValues(row), prefix);
    }
    text.setEnd(end);
}

} // namespace orlenz
