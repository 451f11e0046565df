#pragma once
// CalculationResults: which cavity each result on show was made for. A result (the solution that
// the cavity plot, the beam data and the cross-section show, either sweep, the map, the matrices
// of the last round trip, the designer's solutions, the lens arrangements) remembers the digest
// of the cavity it was calculated for, and the results one can use (the map, the solutions, the
// arrangements) the cavity itself and the setup a lens search read. Its views follow it: whenever
// the rows (or the setup) show another state they are marked out of date, and marked current
// again when the rows come back to that state. The matrices windows keep the digest of the round
// trip they were opened on, each its own.

#include "document/changeDigests.h"

#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace orlenz {

class MainWidget;

enum class Result { solution, stability, beamsize, map, matrices, designSolutions, lensArrangements };

class CalculationResults {
public:
    CalculationResults() = default;
    // Deletes the matrices windows still open.
    ~CalculationResults();
    CalculationResults(const CalculationResults&) = delete;
    CalculationResults& operator=(const CalculationResults&) = delete;

    // Shows a view of `result` as out of date under the note, or as current.
    using Mark = std::function<void(bool outOfDate, const QString& note)>;
    void follow(Result result, Mark mark);

    // The result on show now was made for the cavity `digest`.
    void madeFor(Result result, const Digest& digest);
    // The result on show now was computed from `state`.
    void madeFor(Result result, ComputedFrom state);
    // The result of its kind is no longer on show.
    void forget(Result result);
    // None before the first result of its kind.
    std::optional<Digest> digestOf(Result result) const;
    // What the result on show was computed from; nullptr before the first of its kind.
    const ComputedFrom* computedFrom(Result result) const;

    // Each successful calculation of the eigenmode gets the next number; 0 before the first.
    void countCalculation() { ++calculationNumber_; }
    std::uint64_t calculationNumber() const { return calculationNumber_; }

    // A matrices window, made for the round trip of the matrices result.
    void addMatricesWindow(MainWidget* window);
    // The matrices windows that are still open.
    std::vector<MainWidget*> matricesWindows() const;

    // Marks every view by whether its result was made for another cavity than `shown`, or for
    // another setup than `shownSetup` (isOutOfDate).
    void refresh(const Digest& shown, const MatchingSetup& shownSetup) const;

private:
    struct MatricesWindow {
        QPointer<MainWidget> window;
        std::optional<Digest> madeFor;
    };
    std::array<std::optional<ComputedFrom>, 7> madeFor_;
    std::vector<std::pair<Result, Mark>> views;
    std::vector<MatricesWindow> matrixWindows;
    std::uint64_t calculationNumber_ = 0;
};

} // namespace orlenz
