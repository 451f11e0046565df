#include "designer/solutionsCsv.h"

#include "common/numberText.h"

#include <cstring>

namespace orlenz {

SolutionsCsv::SolutionsCsv(const SolutionsTable& table) : header_(table.csvHeader() + "\n") {
    const DesignSolutions& solutions = table.solutions();
    valueTexts_.resize(solutions.elementValues.size());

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
            for (const double value : solutions.elementValues[column.index]) {
                char number[numberRoom];
                const auto length = static_cast<std::uint8_t>(writeNumber(number, value) - number);
                ValueText& text = valueTexts_[column.index].emplace_back();
                std::memcpy(text.text, number, maxNumberLength);
                text.length = length;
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
    lineRoom_ = columns_.size() * (maxNumberLength + 1) + numberRoom;
}

std::size_t SolutionsCsv::valueIndex(const Column& column, ValueRuns::Run& run,
                                     std::uint64_t combination) const {
    const std::size_t values = valueTexts_[static_cast<std::size_t>(column.element)].size();
    // Unsigned differences: a combination before the run is as far from it as can be.
    if (run.known && combination - run.first < column.stride)
        return run.index;
    if (run.known && combination - run.first - column.stride < column.stride) {
        run.first += column.stride;
        run.index = run.index + 1 == values ? 0 : run.index + 1;
        return run.index;
    }
    const std::uint64_t quotient = combination / column.stride;
    run = {true, quotient * column.stride, static_cast<std::size_t>(quotient % values)};
    return run.index;
}

char* SolutionsCsv::writeRow(char* out, std::uint64_t combination, const double* rowValues,
                             ValueRuns& runs) const {
    runs.runs_.resize(columns_.size());
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        if (c > 0)
            *out++ = ',';
        const Column& column = columns_[c];
        if (column.element < 0) {
            out = writeNumber(out, rowValues[column.value]);
            continue;
        }
        const ValueText& text = valueTexts_[static_cast<std::size_t>(column.element)]
                                           [valueIndex(column, runs.runs_[c], combination)];
        std::memcpy(out, text.text, maxNumberLength);
        out += text.length;
    }
    *out++ = '\n';
    return out;
}

void SolutionsCsv::appendRows(TextBuffer& text, const RowBlock& block) const {
    char* end = text.room(block.size() * lineRoom_);
    ValueRuns runs;
    for (std::size_t row = 0; row < block.size(); ++row) {
        bool complete = true;
        for (std::size_t c = 0; c < block.conditions && complete; ++c)
            complete = block.answeredCondition(row, c);
        if (complete)
            end = writeRow(end, block.combination(row), block.rowValues(row), runs);
    }
    text.setEnd(end);
}

} // namespace orlenz
