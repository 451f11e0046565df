#include "ui/app/calculationResults.h"

#include "ui/plots/matrixWidget.h"

#include <algorithm>

namespace orlenz {

namespace {

std::size_t indexOf(Result result) {
    return static_cast<std::size_t>(result);
}

} // namespace

CalculationResults::~CalculationResults() {
    for (const MatricesWindow& matrices : matrixWindows)
        delete matrices.window.data();
}

void CalculationResults::follow(Result result, Mark mark) {
    views.emplace_back(result, std::move(mark));
}

void CalculationResults::madeFor(Result result, const Digest& digest) {
    madeFor_[indexOf(result)] = digest;
}

const std::optional<Digest>& CalculationResults::digestOf(Result result) const {
    return madeFor_[indexOf(result)];
}

void CalculationResults::addMatricesWindow(MainWidget* window) {
    matrixWindows.erase(std::remove_if(matrixWindows.begin(), matrixWindows.end(),
                                       [](const MatricesWindow& open) { return !open.window; }),
                        matrixWindows.end());
    matrixWindows.push_back({window, digestOf(Result::matrices)});
}

std::vector<MainWidget*> CalculationResults::matricesWindows() const {
    std::vector<MainWidget*> open;
    for (const MatricesWindow& matrices : matrixWindows)
        if (matrices.window)
            open.push_back(matrices.window.data());
    return open;
}

void CalculationResults::refresh(const Digest& shown) const {
    const QString note = QStringLiteral("Out of date: the cavity has changed since this calculation");
    const auto outOfDate = [&shown](const std::optional<Digest>& madeFor) {
        return madeFor && *madeFor != shown;
    };
    for (const auto& [result, mark] : views)
        mark(outOfDate(digestOf(result)), note);
    for (const MatricesWindow& matrices : matrixWindows)
        if (matrices.window)
            matrices.window->setOutOfDate(outOfDate(matrices.madeFor), note);
}

} // namespace orlenz
