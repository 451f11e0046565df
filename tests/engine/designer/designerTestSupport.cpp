/*
 * Builds cavities and search requests for the designer tests and holds a plain search to measure
 * the real one against. Rows of text become a calculated cavity, requestFor turns that into a
 * request, and referenceSearch goes through its combinations one at a time. For each it rebuilds
 * the elements, drops the combination if either plane has no beam, and asks the conditions. It
 * takes no shortcuts between combinations, so expectSameRows can demand exact equality from the
 * search under test.
 */
#include "designerTestSupport.h"

#include "common/numberText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace orlenz {
// GoogleTest finds this through the namespace of its argument, so it has to stay in orlenz. A
// total prints as one number, other answers as two.
void PrintTo(const ConditionAnswer& answer, std::ostream* out) {
    *out << "(" << formatNumber(answer.values[0]);
    if (!answer.isTotal)
        *out << ", " << formatNumber(answer.values[1]);
    *out << ")";
}
} // namespace orlenz

namespace orlenz::testing {

// Between the two flat interfaces the index is 1.5, which the distances there repeat as their
// second entry.
ElementRows blockInAMedium() {
    return {{"Flat Mirror", "0", "0"},    {"Distance", "50", "1"}, {"Flat Interface", "0", "1.5"},
            {"Distance", "30", "1.5"},    {"Block", "20", "2"},    {"Distance", "30", "1.5"},
            {"Flat Interface", "0", "1"}, {"Distance", "10", "1"}, {"Curved Mirror", "300", "0"}};
}

TextCavity calculatedCavity(const ElementRows& rows, const Matrix2& custom) {
    TextCavity c;
    for (const auto& row : rows)
        c.addTyped(row[0], row[1], row[2]);
    // Has to be set before calcCavity, which asks it for the entries of custom elements. The
    // matrix is captured by value because the function leaves with the returned cavity, after the
    // parameter is gone.
    c.model.customEntryPrompt = [custom](char letter) -> std::optional<double> {
        switch (letter) {
        case 'A':
            return custom.A;
        case 'B':
            return custom.B;
        case 'C':
            return custom.C;
        default:
            return custom.D;
        }
    };
    // ASSERT needs a function returning void, so a failure is only recorded here and the cavity is
    // returned all the same.
    EXPECT_TRUE(c.model.calcCavity()) << "the test cavity must be stable";
    return c;
}

DesignRequest requestFor(const cavity& model, const std::vector<Vary>& ranges,
                         const std::vector<DesignCondition>& conditions) {
    DesignRequest request;
    // Starts from the cavity's own values with a count of 1, so elements without a range stay
    // fixed.
    request.elements = designerElements(model);
    for (const Vary& range : ranges) {
        // The order must be a valid position. A second range for the same element replaces the
        // first.
        DesignerElement& element = request.elements[static_cast<std::size_t>(range.order)];
        element.start = range.start;
        element.end = range.end;
        element.count = range.count;
    }
    request.conditions = conditions;
    request.wl_mm = model.wl_mm;
    return request;
}

namespace {
// State of the recursion: records and chosen are overwritten for each combination, rows collects
// the results. The model and the request are only referenced and must outlive it.
struct Reference {
    const cavity& model;
    const DesignRequest& request;
    std::vector<std::vector<double>> values;
    std::vector<ElementRecord> records;
    std::vector<double> chosen;
    std::vector<ReferenceRow> rows;

    // Element k is the loop at depth k, so the last element changes fastest, in the order the
    // search promises. An element without values ends its branch before anything is examined.
    void walk(std::size_t k) {
        if (k == records.size()) {
            examine();
            return;
        }
        for (const double value : values[k]) {
            chosen[k] = value;
            walk(k + 1);
        }
    }

    // Every record built from the chosen values behind the medium in front of it, as the beam
    // trace carries that medium along.
    void rebuild() {
        double front = 1.0;
        for (std::size_t k = 0; k < records.size(); ++k) {
            ElementRecord& record = records[k];
            if (record.Type != ElementType::CustomElement) { // keeps the matrix of the cavity's calculation
                // The entry that is not swept is read from the untouched model. Both entries must
                // be set there, as they are read without a test.
                const ElementRecord& original = model.elementList[k];
                const std::optional<EntryField>& swept = request.elements[k].swept;
                const bool second =
                    swept ? *swept == EntryField::entry2 : record.Type == ElementType::FlatInterface;
                const double entry1 = second ? *original.entry1 : chosen[k];
                const double entry2 = second ? chosen[k] : *original.entry2;
                // The index in front goes into the calculation, so a changed interface also
                // changes the elements behind it. This is why the loop must run from front to
                // back.
                record.merge(assign(record.Type, entry1, entry2, front));
            }
            front = outsideIndexBehind(record, front);
        }
    }

    // Counts the length-bearing elements in front: if 1, 3 and 4 bear length, element 4 has
    // position 2. Other elements and positions outside the cavity give none.
    std::optional<int> lengthBearingPosition(int element) const {
        if (element < 0 || element >= static_cast<int>(records.size()) ||
            !isLengthBearing(records[static_cast<std::size_t>(element)].Type))
            return std::nullopt;
        int position = 0;
        for (int k = 0; k < element; ++k)
            position += isLengthBearing(records[static_cast<std::size_t>(k)].Type) ? 1 : 0;
        return position;
    }

    void examine() {
        rebuild();
        const MatrixPair roundTrip{cavity::calcCavityMatrix(records, Tangential),
                                   cavity::calcCavityMatrix(records, Sagittal)};
        const double n = indexInFrontOf(1, records);
        // One plane without a beam is enough to drop the combination, before any condition is
        // asked.
        for (const Plane plane : {Tangential, Sagittal}) {
            const Eigenmode mode = eigenmode(roundTrip[plane], request.wl_mm, n);
            if (mode.kind != Eigenmode::Confined)
                return;
            // As the cavity's calculation traces it: a beam at every sample along the cavity.
            for (const Segment& radii : propagation(records, mode.q0, request.wl_mm, plane).w)
                if (!std::all_of(radii.begin(), radii.end(), isBeamRadius))
                    return;
        }
        const std::array<double, 2> stability = cavity::stabilityValue(roundTrip);
        ReferenceRow row{chosen, stability, {}};
        bool any = false;
        for (const DesignCondition& condition : request.conditions) {
            const bool needsElement = conditionNeedsElement(condition.name);
            const std::optional<int> at = needsElement ? condition.element : std::nullopt;
            const std::optional<int> position =
                needsElement && condition.element ? lengthBearingPosition(*condition.element) : std::nullopt;
            // All conditions are evaluated, even after one has failed, since the tests compare
            // each answer. Empty bounds count as 0.
            row.answers.push_back(evalConditions(roundTrip, records, condition.name, at, position,
                                                 condition.start.value_or(0.0), condition.end.value_or(0.0),
                                                 request.wl_mm, condition.radius));
            any = any || row.answers.back();
        }
        // The keep rule of the request is not read: one answer is enough to keep the row.
        if (any)
            rows.push_back(row);
    }
};
} // namespace

std::vector<ReferenceRow> referenceSearch(const cavity& model, const DesignRequest& request) {
    // The braces fill the members in the order of their declaration. The element list is copied,
    // so rebuilding leaves the model as it was.
    Reference reference{model, request, {}, model.elementList, {}, {}};
    for (const DesignerElement& element : request.elements) {
        const int count = static_cast<int>(std::trunc(element.count.value_or(0.0)));
        reference.values.push_back(linspace(element.start.value_or(0.0), element.end.value_or(0.0), count));
    }
    // Must come before walk, which writes to chosen by index.
    reference.chosen.resize(model.elementList.size());
    reference.walk(0);
    return reference.rows;
}

// The sizes are compared first, so that each row read below exists in both results.
void expectSameRows(const DesignSolutions& found, const std::vector<ReferenceRow>& reference) {
    ASSERT_EQ(found.size(), reference.size());
    for (std::size_t row = 0; row < reference.size(); ++row) {
        const ReferenceRow& expected = reference[row];
        ASSERT_EQ(found.combination(row), expected.combination) << "row " << row;
        ASSERT_EQ(found.stability(row), expected.stability) << "row " << row;
        for (std::size_t c = 0; c < expected.answers.size(); ++c)
            ASSERT_EQ(found.answer(row, c), expected.answers[c]) << "row " << row << ", condition " << c;
    }
}

} // namespace orlenz::testing
