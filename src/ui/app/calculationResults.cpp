/*
 * Keeps one record per kind of result of the state it was computed from, and compares these
 * records with the rows on each refresh to mark the views. Views are callbacks registered once;
 * matrices windows are held separately, each with its own digest, because several can be open for
 * different round trips.
 */
#include "ui/app/calculationResults.h"

#include "ui/plots/matrixWidget.h"

#include <algorithm>

namespace orlenz {

namespace {

// The enumerator's value is the index into madeFor_, so a new Result needs the array enlarged to
// match.
std::size_t indexOf(Result result) {
    return static_cast<std::size_t>(result);
}

QString noteFor(Result result) {
    switch (result) {
    case Result::designSolutions:
        return QStringLiteral("Out of date: the cavity has changed since this search");
    case Result::lensArrangements:
        return QStringLiteral("Out of date: the cavity or the setup has changed since this lens search");
    default:
        return QStringLiteral("Out of date: the cavity has changed since this calculation");
    }
}

} // namespace

CalculationResults::~CalculationResults() {
    // A window already destroyed leaves its QPointer null, and deleting null does nothing.
    for (const MatricesWindow& matrices : matrixWindows)
        delete matrices.window.data();
}

void CalculationResults::follow(Result result, Mark mark) {
    views.emplace_back(result, std::move(mark));
}

void CalculationResults::madeFor(Result result, const Digest& digest) {
    madeFor_[indexOf(result)] = ComputedFrom{digest, {}, std::nullopt};
}

void CalculationResults::madeFor(Result result, ComputedFrom state) {
    madeFor_[indexOf(result)] = std::move(state);
}

void CalculationResults::forget(Result result) {
    madeFor_[indexOf(result)].reset();
}

std::optional<Digest> CalculationResults::digestOf(Result result) const {
    const std::optional<ComputedFrom>& state = madeFor_[indexOf(result)];
    return state ? std::optional<Digest>(state->digest) : std::nullopt;
}

// Points into madeFor_, so the next madeFor or forget for this result changes or ends what the
// caller sees.
const ComputedFrom* CalculationResults::computedFrom(Result result) const {
    const std::optional<ComputedFrom>& state = madeFor_[indexOf(result)];
    return state ? &*state : nullptr;
}

void CalculationResults::addMatricesWindow(MainWidget* window) {
    // Windows closed and destroyed since the last call are dropped here, which keeps the list from
    // growing.
    matrixWindows.erase(std::remove_if(matrixWindows.begin(), matrixWindows.end(),
                                       [](const MatricesWindow& open) { return !open.window; }),
                        matrixWindows.end());
    // Copies the digest recorded at this moment, so madeFor has to be called for the matrices
    // before their window is added.
    matrixWindows.push_back({window, digestOf(Result::matrices)});
}

std::vector<MainWidget*> CalculationResults::matricesWindows() const {
    std::vector<MainWidget*> open;
    for (const MatricesWindow& matrices : matrixWindows)
        if (matrices.window)
            open.push_back(matrices.window.data());
    return open;
}

void CalculationResults::refresh(const Digest& shown, const MatchingSetup& shownSetup) const {
    for (const auto& [result, mark] : views) {
        const ComputedFrom* state = computedFrom(result);
        // A view whose result has no record is marked current, as there is nothing to be out of
        // date.
        mark(state && isOutOfDate(*state, shown, shownSetup), noteFor(result));
    }
    for (const MatricesWindow& matrices : matrixWindows)
        if (matrices.window)
            matrices.window->setOutOfDate(matrices.madeFor && *matrices.madeFor != shown,
                                          noteFor(Result::matrices));
}

} // namespace orlenz
