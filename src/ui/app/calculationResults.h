#pragma once
// CalculationResults: which cavity each result on show was made for. A result (the solution that
// the cavity plot, the beam data and the cross-section show, either sweep, the map, the matrices
// of the last round trip) remembers the digest of the cavity it was calculated for. Its views
// follow it: whenever the rows show another cavity they are marked out of date, and marked
// current again when the rows come back to that cavity. The matrices windows keep the digest
// of the round trip they were opened on, each its own.

#include "document/snapshot.h"

#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace orlenz {

class MainWidget;

enum class Result { solution, stability, beamsize, map, matrices };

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
    // None before the first result of its kind.
    const std::optional<Digest>& digestOf(Result result) const;

    // Each successful calculation of the eigenmode gets the next number; 0 before the first.
    void countCalculation() { ++calculationNumber_; }
    std::uint64_t calculationNumber() const { return calculationNumber_; }

    // A matrices window, made for the round trip of the matrices result.
    void addMatricesWindow(MainWidget* window);
    // The matrices windows that are still open.
    std::vector<MainWidget*> matricesWindows() const;

    // Marks every view by whether its result was made for another cavity than `shown`.
    void refresh(const Digest& shown) const;

private:
    struct MatricesWindow {
        QPointer<MainWidget> window;
        std::optional<Digest> madeFor;
    };
    std::array<std::optional<Digest>, 5> madeFor_;
    std::vector<std::pair<Result, Mark>> views;
    std::vector<MatricesWindow> matrixWindows;
    std::uint64_t calculationNumber_ = 0;
};

} // namespace orlenz
