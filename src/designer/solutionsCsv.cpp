#include "designer/solutionsCsv.h"

#include "common/numberText.h"

#include <cstring>

namespace orlenz {

SolutionsCsv::SolutionsCsv(const SolutionsTable& table) : header_(table.csvHeader() + "\n") {
    const DesignSolutions& solutions = table.solutions();
    valueTexts_.resize(solutions.elementValues.size());
    valueEnds_.resize(solutions.elementValues.size());

    // Where each condition's pair sits among the row's values: after the stability pair, in the
    // order of the conditions that store one.
    std::vector<std::size_t> pairs;
    std::size_t stored = 1;
    for (const std::string& name : solutions.conditionNames)
        pairs.push_back(name == ConditionName::Stability ? 0 : stored++);

    for (int c = 0; c < table.columnCount(); ++c) {
        const TableColumn& column = table.column(c);
        switch (column.kind) {
        case TableColumn::Kind::Element: {
            // The element's value changes every `stride` combinations: the last element's fastest.
            std::uint64_t stride = 1;
            for (std::size_t k = column.index + 1; k < solutions.elementValues.size(); ++k)
                stride *= solutions.elementValues[k].size();
            columns_.push_back({static_cast<int>(column.index), stride, 0});
            std::string& texts = valueTexts_[column.index];
            char number[numberRoom];
            for (const double value : solutions.elementValues[column.index]) {
                texts.append(number, writeNumber(number, value));
                valueEnds_[column.index].push_back(static_cast<std::uint32_t>(texts.size()));
            }
            break;
        }
        case TableColumn::Kind::Stability:
            columns_.push_back({-1, 1, static_cast<std::size_t>(column.plane)});
            break;
        case TableColumn::Kind::Answer:
            if (column.span != 0)
                columns_.push_back({-1, 1, 2 * pairs[column.index] + static_cast<std::size_t>(column.plane)});
            break;
        }
    }
    // Every value's text and its comma or line end, and the room the last value is written in.
    longestLine_ = columns_.size() * (maxNumberLength + 1) + (numberRoom - maxNumberLength);
}

void SolutionsCsv::appendRow(std::string& text, std::uint64_t combination, const double* rowValues) const {
    const std::size_t start = text.size();
    text.resize(start + longestLine_);
    char* out = &text[start];
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        if (c > 0)
            *out++ = ',';
        const Column& column = columns_[c];
        if (column.element < 0) {
            out = writeNumber(out, rowValues[column.value]);
            continue;
        }
        const auto element = static_cast<std::size_t>(column.element);
        const std::vector<std::uint32_t>& ends = valueEnds_[element];
        const std::size_t i = (combination / column.stride) % ends.size();
        const std::uint32_t begin = i == 0 ? 0 : ends[i - 1];
        std::memcpy(out, valueTexts_[element].data() + begin, ends[i] - begin);
        out += ends[i] - begin;
    }
    *out++ = '\n';
    text.resize(static_cast<std::size_t>(out - text.data()));
}

void SolutionsCsv::appendRows(std::string& text, const RowBlock& block) const {
    text.reserve(text.size() + block.size() * longestLine_);
    for (std::size_t row = 0; row < block.size(); ++row) {
        bool complete = true;
        for (std::size_t c = 0; c < block.conditions && complete; ++c)
            complete = block.answeredCondition(row, c);
        if (complete)
            appendRow(text, block.combination(row), block.rowValues(row));
    }
}

} // namespace orlenz
