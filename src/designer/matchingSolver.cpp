/*
 * Searches for the lens positions and focal lengths that best couple an input beam into a cavity's
 * eigenmode. matchingProblem checks a setup and reduces it to beam parameters and matrices;
 * solveMatching shares the combinations of focal lengths among threads. For each combination a
 * CombinationSolver evaluates a coarse grid of positions and refines its best local maxima, and
 * BestCandidates keeps the leading results. The survivors are then decoded into arrangements with
 * their full coupling and position tolerances. solveMatching does no checking itself, so it relies
 * on a problem that has passed lensSlotsProblem.
 */
#include "designer/matchingSolver.h"

#include "common/numberText.h"
#include "optics/physics.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <thread>

namespace orlenz {

namespace {

// Grid evaluations per combination of focal lengths are shared out of this budget, within
// gridLimits points per slot (by the number of slots).
constexpr double gridBudget = 1.2e7;
// Wins over the budget: three movable lenses get at least 9 × 9 × 9 = 729 points per combination,
// however many combinations there are.
constexpr int gridMinimum = 9;
// Indexed by the number of slots, so entry 0 is only a filler. Three slots stop at 41 × 41 × 41 =
// 68921 points.
constexpr std::array<int, maxLensSlots + 1> gridLimits = {0, 4001, 161, 41};
// The best local maxima of the grid that are refined, per combination.
constexpr std::size_t seedsPerCombination = 3;
// Tested only at the start of a round, so the last round may run a few evaluations over.
constexpr int refineEvaluations = 600;
constexpr double positionTolerance = 1e-7; // mm: refined positions closer than this are converged
constexpr double sameArrangement = 1e-3;   // mm: refined results this close are one arrangement
// Threads claim work and look for a cancel request once per block, so a larger block means a
// slower response to cancelling.
constexpr std::uint64_t combinationsPerBlock = 16;
constexpr double toleranceLoss = 0.01; // the tolerance is the move that costs this share of coupling

using SlotValues = std::array<double, maxLensSlots>;

// Keeps the combination's index instead of its focal lengths; focalLengthsOf recovers them.
// Positions beyond the lens count stay 0, so they never decide a comparison of z. A total of -1
// marks positions that break the slots' ranges or order.
struct Candidate {
    std::uint64_t combination = 0;
    SlotValues z{};
    double total = -1.0;
};

// Best first; ties by combination, then by position, so the order never depends on threads.
bool better(const Candidate& a, const Candidate& b) {
    if (a.total != b.total)
        return a.total > b.total;
    if (a.combination != b.combination)
        return a.combination < b.combination;
    return a.z < b.z;
}

// The matrix of the lenses `lens` at positions `z` in free space, from the chain's start to the
// entrance mirror (one matrix: free space and unturned thin lenses act alike in both planes).
Matrix2 freeSpaceMatrix(const Matrix2* lens, const double* z, std::size_t lenses, double span) {
    Matrix2 m;
    double at = 0.0;
    for (std::size_t k = 0; k < lenses; ++k) {
        // Later elements multiply from the left. Each gap is measured from the previous lens:
        // lenses at 100 and 250 in a span of 400 give gaps of 100, 150 and, after the loop, 150.
        m = lens[k] * (distance(z[k] - at, 1.0)[Tangential] * m);
        at = z[k];
    }
    return distance(span - at, 1.0)[Tangential] * m;
}

// The planes share the free-space matrix and differ only in their entrance matrix and starting
// beam parameter, so the lens chain is multiplied out once per evaluation. The entrance matrix
// stands on the left because the beam meets it last.
Coupling couplingOf(const MatchingProblem& problem, const Matrix2* lens, const double* z,
                    std::size_t lenses) {
    const Matrix2 m = freeSpaceMatrix(lens, z, lenses, problem.span);
    std::array<Complex, 2> q;
    for (const Plane plane : {Tangential, Sagittal})
        q[plane] = q_propagation(problem.entrance[plane] * m, problem.qStart[plane]);
    return modeCoupling(q, problem.target, problem.estimate);
}

Matrix2 lensMatrix(double f) {
    return thin_lens(f, 0.0)[Tangential];
}

// The focal lengths of a combination, the last slot's changing fastest.
SlotValues focalLengthsOf(const MatchingProblem& problem, std::uint64_t combination) {
    SlotValues f{};
    // Reads the index as a number with one digit per slot, the last slot being the lowest digit.
    // With lists of 3 and 4, combination 6 gives 6 % 4 = 2 for the second slot and 6 / 4 = 1 for
    // the first. The solver and the final decoding in solveMatching both depend on this order.
    for (std::size_t i = problem.lensSlots.size(); i-- > 0;) {
        const auto& list = problem.lensSlots[i].focalLengths;
        f[i] = list[combination % list.size()];
        combination /= list.size();
    }
    return f;
}

// Works through the combinations of focal lengths of one problem.
class CombinationSolver {
public:
    explicit CombinationSolver(const MatchingProblem& problem)
        : problem_(problem), lensCount_(problem.lensSlots.size()) {
        double combinations = 1.0;
        for (const LensSlot& slot : problem.lensSlots)
            combinations *= static_cast<double>(slot.focalLengths.size());
        // The budget left for one combination is spread evenly over the axes by taking the root.
        // Two slots and 1000 combinations leave 12000 points, whose square root of about 109.5
        // becomes 109 points per slot, between the limits of 9 and 161.
        const double perSlot = std::pow(gridBudget / combinations, 1.0 / static_cast<double>(lensCount_));
        const int points = std::clamp(static_cast<int>(perSlot), gridMinimum, gridLimits[lensCount_]);
        for (std::size_t i = 0; i < lensCount_; ++i) {
            const LensSlot& slot = problem.lensSlots[i];
            // A slot with equal ends gets a single point, since linspace over it would only repeat
            // one position. Its step is then 0, which refine has to cope with.
            grid_[i] = linspace(slot.from, slot.to, slot.from == slot.to ? 1 : points);
            step_[i] = grid_[i].size() > 1 ? grid_[i][1] - grid_[i][0] : 0.0;
            gridSize_ *= grid_[i].size();
        }
        // Allocated once and overwritten for each combination. This shared scratch space, with
        // lens_, is why every thread needs a solver of its own.
        values_.resize(gridSize_);
    }

    // The refined candidates of one combination of focal lengths.
    std::vector<Candidate> solve(std::uint64_t combination) {
        const SlotValues f = focalLengthsOf(problem_, combination);
        for (std::size_t i = 0; i < lensCount_; ++i)
            lens_[i] = lensMatrix(f[i]);
        // The order is fixed: total reads the lens_ set above, and bestLocalMaxima reads the
        // values_ filled here.
        fillGrid();
        std::vector<Candidate> found;
        for (const std::size_t seed : bestLocalMaxima()) {
            Candidate refined = refine(gridPoint(seed));
            refined.combination = combination;
            // Neighbouring seeds can climb to the same peak. Seeds come best first, so the result
            // from the better seed is the one kept; two results count as one only if every lens
            // agrees.
            const bool known = std::any_of(found.begin(), found.end(), [&](const Candidate& other) {
                for (std::size_t i = 0; i < lensCount_; ++i)
                    if (std::abs(other.z[i] - refined.z[i]) > sameArrangement)
                        return false;
                return true;
            });
            if (!known)
                found.push_back(refined);
        }
        return found;
    }

    // The total coupling, or -1 where the lenses are out of their slots' order or ranges.
    double total(const SlotValues& z) const {
        // Both ends of a range are allowed, and so are two lenses at the same position, with a gap
        // of 0 between them. The check comes before any matrix work, which spares the grid points
        // that are out of order.
        for (std::size_t i = 0; i < lensCount_; ++i) {
            if (z[i] < problem_.lensSlots[i].from || z[i] > problem_.lensSlots[i].to)
                return -1.0;
            if (i > 0 && z[i] < z[i - 1])
                return -1.0;
        }
        return couplingOf(problem_, lens_.data(), z.data(), lensCount_).total;
    }

private:
    SlotValues gridPoint(std::size_t index) const {
        SlotValues z{};
        // The last slot's index changes fastest. isLocalMaximum steps through values_ with the
        // same layout, so the two must change together.
        for (std::size_t i = lensCount_; i-- > 0;) {
            z[i] = grid_[i][index % grid_[i].size()];
            index /= grid_[i].size();
        }
        return z;
    }

    void fillGrid() {
        for (std::size_t index = 0; index < gridSize_; ++index)
            values_[index] = total(gridPoint(index));
    }

    // Grid points no neighbour along any axis beats, best first, at most seedsPerCombination.
    std::vector<std::size_t> bestLocalMaxima() const {
        std::vector<std::size_t> maxima;
        for (std::size_t index = 0; index < gridSize_; ++index) {
            const double value = values_[index];
            if (value < 0.0 || !isLocalMaximum(index, value))
                continue;
            maxima.push_back(index);
            // The list never holds more than four entries here, so sorting on each insertion is
            // cheap. The index breaks ties, which keeps the choice of seeds repeatable.
            std::sort(maxima.begin(), maxima.end(), [&](std::size_t a, std::size_t b) {
                return values_[a] != values_[b] ? values_[a] > values_[b] : a < b;
            });
            if (maxima.size() > seedsPerCombination)
                maxima.pop_back();
        }
        return maxima;
    }

    // A neighbour along an axis lies one stride away in values_. On a 5 × 7 grid, index 16 is
    // point 2 of the last slot (stride 1) and point 2 of the first (stride 7), so its neighbours
    // are 15, 17, 9 and 23. Diagonal neighbours are not compared, equal ones do not disqualify a
    // point, and a point on the edge is judged by the neighbours it has.
    bool isLocalMaximum(std::size_t index, double value) const {
        std::size_t stride = 1;
        for (std::size_t i = lensCount_; i-- > 0;) {
            const std::size_t size = grid_[i].size();
            const std::size_t at = (index / stride) % size;
            if (at > 0 && values_[index - stride] > value)
                return false;
            if (at + 1 < size && values_[index + stride] > value)
                return false;
            stride *= size;
        }
        return true;
    }

    // Bounded Nelder-Mead over the positions, from a grid point; steps leaving the slots'
    // ranges or order count as worse than any arrangement.
    Candidate refine(const SlotValues& start) const {
        // n lenses need n + 1 vertices: the start, and one more per lens, moved by a grid step
        // along that lens's axis. The array is sized for the most slots, so every loop and sort
        // has to stop at vertex n.
        const std::size_t n = lensCount_;
        std::array<Candidate, maxLensSlots + 1> simplex{};
        simplex[0].z = start;
        for (std::size_t i = 0; i < n; ++i) {
            simplex[i + 1].z = start;
            // A step of 0 leaves this vertex on the start. If the only lens is fixed, the simplex
            // has size 0 and the loop ends in its first round.
            const double step = step_[i] > 0.0 ? step_[i] : 0.0;
            // Toward the inside of the range, where the other vertices can be evaluated.
            simplex[i + 1].z[i] += start[i] + step <= problem_.lensSlots[i].to ? step : -step;
        }
        int evaluations = 0;
        for (std::size_t v = 0; v <= n; ++v) {
            simplex[v].total = total(simplex[v].z);
            ++evaluations;
        }
        const auto byTotal = [](const Candidate& a, const Candidate& b) { return a.total > b.total; };
        while (evaluations < refineEvaluations) {
            // The steps below rely on this order: vertex 0 is the best, n - 1 the second worst and
            // n the worst. simplexSize also measures from vertex 0.
            std::sort(simplex.begin(), simplex.begin() + static_cast<long>(n + 1), byTotal);
            if (simplexSize(simplex) < positionTolerance)
                break;
            // The mean of all vertices but the worst, which is the one to be replaced.
            SlotValues centroid{};
            for (std::size_t v = 0; v < n; ++v)
                for (std::size_t i = 0; i < n; ++i)
                    centroid[i] += simplex[v].z[i] / static_cast<double>(n);
            Candidate& worst = simplex[n];
            // Places a point on the line through the centroid and the worst vertex; factor 1 is
            // the worst vertex itself and negative factors lie beyond the centroid. With the worst
            // at 10 and the centroid at 12, -1 gives 14, -2 gives 16, -0.5 gives 13 and 0.5 gives
            // 11. It reads `worst` by reference, so it has to be called before that vertex is
            // replaced.
            const auto along = [&](double factor) {
                Candidate point;
                for (std::size_t i = 0; i < n; ++i)
                    point.z[i] = centroid[i] + factor * (worst.z[i] - centroid[i]);
                point.total = total(point.z);
                ++evaluations;
                return point;
            };
            const Candidate reflected = along(-1.0);
            if (reflected.total > simplex[0].total) {
                // The reflection beat the best vertex, so twice the distance is tried as well, and
                // the better of the two is kept.
                const Candidate expanded = along(-2.0);
                worst = expanded.total > reflected.total ? expanded : reflected;
            } else if (reflected.total > simplex[n - 1].total) {
                // Good enough not to become the worst vertex again at once. With one lens, n - 1
                // is the best vertex, so this branch is never reached.
                worst = reflected;
            } else {
                // Contracts on the side of the reflected point if that beat the worst vertex,
                // otherwise on the worst vertex's own side.
                const Candidate contracted = along(reflected.total > worst.total ? -0.5 : 0.5);
                if (contracted.total > std::max(worst.total, reflected.total)) {
                    worst = contracted;
                } else {
                    // No point on the line helped, so the other vertices move halfway toward the
                    // best one. Vertex 0 stays put, so the best total found is never lost.
                    for (std::size_t v = 1; v <= n; ++v) {
                        for (std::size_t i = 0; i < n; ++i)
                            simplex[v].z[i] = simplex[0].z[i] + 0.5 * (simplex[v].z[i] - simplex[0].z[i]);
                        simplex[v].total = total(simplex[v].z);
                        ++evaluations;
                    }
                }
            }
        }
        // Searched for instead of taking vertex 0, because leaving the loop on the evaluation
        // limit skips the sort. Swapping the arguments of `better` turns it into the "less than"
        // that max_element expects.
        Candidate best =
            *std::max_element(simplex.begin(), simplex.begin() + static_cast<long>(n + 1),
                              [&](const Candidate& a, const Candidate& b) { return better(b, a); });
        snapToRanges(best);
        return best;
    }

    // A lens that converged onto the end of its range is put exactly there.
    void snapToRanges(Candidate& candidate) const {
        for (std::size_t i = 0; i < lensCount_; ++i) {
            const LensSlot& slot = problem_.lensSlots[i];
            for (const double end : {slot.from, slot.to})
                if (std::abs(candidate.z[i] - end) < positionTolerance)
                    candidate.z[i] = end;
        }
        // Evaluated again so that the total belongs to the snapped positions.
        candidate.total = total(candidate.z);
    }

    // The largest distance along any one axis between the best vertex and another; refine compares
    // it with positionTolerance.
    double simplexSize(const std::array<Candidate, maxLensSlots + 1>& simplex) const {
        double size = 0.0;
        for (std::size_t v = 1; v <= lensCount_; ++v)
            for (std::size_t i = 0; i < lensCount_; ++i)
                size = std::max(size, std::abs(simplex[v].z[i] - simplex[0].z[i]));
        return size;
    }

    // Held by reference, so the problem must outlive the solver.
    const MatchingProblem& problem_;
    const std::size_t lensCount_;
    // The lens matrices of the combination being solved; the grids and steps below stay the same
    // for all combinations.
    std::array<Matrix2, maxLensSlots> lens_{};
    std::array<std::vector<double>, maxLensSlots> grid_;
    SlotValues step_{};
    std::size_t gridSize_ = 1;
    std::vector<double> values_;
};

// The best `keep` candidates of a growing list, trimmed now and then.
class BestCandidates {
public:
    explicit BestCandidates(std::size_t keep) : keep_(keep) {}

    void add(const std::vector<Candidate>& found) {
        list_.insert(list_.end(), found.begin(), found.end());
        // Letting the list grow past keep_ avoids a sort on each call. With keep_ = 10 it is cut
        // back to 10 once it exceeds 104. A candidate cut here has keep_ better ones ahead of it,
        // so it could not have reached the final list.
        if (list_.size() > 4 * keep_ + 64)
            trim();
    }
    void merge(BestCandidates&& other) {
        add(other.list_);
        other.list_.clear();
    }
    std::vector<Candidate> sorted() {
        trim();
        return list_;
    }

private:
    void trim() {
        std::sort(list_.begin(), list_.end(), better);
        if (list_.size() > keep_)
            list_.resize(keep_);
    }
    std::size_t keep_;
    std::vector<Candidate> list_;
};

int threadCount(int requested) {
    if (requested > 0)
        return requested;
    // hardware_concurrency may return 0 when the number is unknown, hence the lower bound of 1.
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

// The smallest move of lens `lens` in one direction after which the coupling falls to `floor`,
// within the span.
std::optional<double> moveToFloor(const MatchingProblem& problem, std::vector<PlacedLens> lenses,
                                  std::size_t lens, double direction, double floor) {
    const double start = lenses[lens].z;
    // Depends on the span alone: the slot's own range does not limit the move. `lenses` is a copy,
    // so `below` can shift the lens freely.
    const double reach = direction > 0 ? problem.span - start : start;
    const auto below = [&](double move) {
        lenses[lens].z = start + direction * move;
        return arrangementCoupling(problem, lenses).total <= floor;
    };
    // `inside` is a move that still keeps the coupling above the floor. Doubling from 0.001 mm
    // finds a first move that does not: if the floor is crossed at 0.005, the tries are 0.001,
    // 0.002, 0.004 and 0.008, leaving 0.004 to 0.008 to be halved.
    double inside = 0.0;
    double move = std::min(1e-3, reach);
    while (move > 0.0 && !below(move)) {
        // Even the longest move within the span keeps the coupling above the floor.
        if (move >= reach)
            return std::nullopt;
        inside = move;
        move = std::min(2.0 * move, reach);
    }
    // The lens already stands at this end of the span, so there is no move to test.
    if (!(move > 0.0))
        return std::nullopt;
    // Halving keeps `move` at or below the floor and `inside` above it. The accuracy is relative
    // for long moves and absolute for short ones, and 60 rounds bound the loop in either case.
    for (int i = 0; i < 60 && move - inside > 1e-9 * (1.0 + move); ++i) {
        const double middle = 0.5 * (inside + move);
        (below(middle) ? move : inside) = middle;
    }
    return move;
}

std::vector<std::optional<double>> tolerances(const MatchingProblem& problem,
                                              const Arrangement& arrangement) {
    std::vector<std::optional<double>> result;
    // Without any coupling there is no share to lose, so the list stays empty instead of holding
    // one entry per lens.
    if (!(arrangement.coupling.total > 0.0))
        return result;
    // A coupling of 0.9 gives a floor of 0.891.
    const double floor = (1.0 - toleranceLoss) * arrangement.coupling.total;
    for (std::size_t k = 0; k < arrangement.lenses.size(); ++k) {
        const std::optional<double> forward = moveToFloor(problem, arrangement.lenses, k, 1.0, floor);
        const std::optional<double> backward = moveToFloor(problem, arrangement.lenses, k, -1.0, floor);
        // The more sensitive direction decides. If only one direction reaches the floor, its move
        // is used; if neither does, the entry is empty.
        if (forward && backward)
            result.push_back(std::min(*forward, *backward));
        else
            result.push_back(forward ? forward : backward);
    }
    return result;
}

// The lenses lie in slot order along the chain: a slot whose range ends before an earlier slot's
// range begins leaves no arrangement.
std::optional<std::string> slotOrderProblem(const std::vector<LensSlot>& lensSlots) {
    std::size_t latest = 0; // the earlier slot whose range begins last
    for (std::size_t i = 1; i < lensSlots.size(); ++i) {
        // Comparing neighbours alone would not be enough. With ranges 50 to 60, 0 to 100 and 10 to
        // 40, each neighbouring pair fits, yet the third lens cannot lie after the first. Ranges
        // that just touch are accepted, as `total` allows equal positions.
        if (lensSlots[i].to < lensSlots[latest].from)
            return "Error: the lenses lie in slot order along the chain, but the positions of lens " +
                   std::to_string(i + 1) + " end at " + formatNumber(lensSlots[i].to) +
                   " mm, before those of lens " + std::to_string(latest + 1) + " begin at " +
                   formatNumber(lensSlots[latest].from) + " mm: no arrangement fits.";
        if (lensSlots[i].from > lensSlots[latest].from)
            latest = i;
    }
    return std::nullopt;
}

std::optional<std::string> combinationCountProblem(const std::vector<LensSlot>& lensSlots) {
    double combinations = 1.0;
    std::string sizes;
    for (const LensSlot& slot : lensSlots) {
        combinations *= static_cast<double>(slot.focalLengths.size());
        sizes += (sizes.empty() ? "" : " × ") + std::to_string(slot.focalLengths.size());
    }
    // (in floating point, which cannot overflow for lists that fit in memory)
    if (combinations <= static_cast<double>(maxLensCombinations))
        return std::nullopt;
    return "Error: the lists of focal lengths (" + sizes + ") make more than " +
           std::to_string(maxLensCombinations) + " combinations, the most a search takes; shorten them.";
}

} // namespace

std::optional<std::string> lensSlotsProblem(const std::vector<LensSlot>& lensSlots, double span) {
    // Written as a negation so that NaN is rejected too; the range check below uses the same form.
    // The span is checked first because the ranges are measured against it.
    if (!(span > 0.0) || !std::isfinite(span))
        return "Error: the distance to the entrance mirror must be greater than 0.";
    if (lensSlots.empty() || lensSlots.size() > maxLensSlots)
        return "Error: give one, two or three lens slots.";
    for (std::size_t i = 0; i < lensSlots.size(); ++i) {
        const LensSlot& slot = lensSlots[i];
        const std::string name = "lens " + std::to_string(i + 1);
        if (slot.focalLengths.empty())
            return "Error: " + name + " has no focal lengths.";
        // Negative focal lengths pass, so diverging lenses can be used.
        for (const double f : slot.focalLengths)
            if (f == 0.0 || !std::isfinite(f))
                return "Error: " + name + " has the focal length " + formatNumber(f) +
                       ": focal lengths must be numbers other than 0.";
        if (!(slot.from >= 0.0 && slot.from <= slot.to && slot.to <= span))
            return "Error: the positions of " + name + " must run from a start to an end within 0 to " +
                   formatNumber(span) + " mm.";
    }
    // Runs after the loop, so it can count on each range being finite and running from start to
    // end.
    if (std::optional<std::string> problem = slotOrderProblem(lensSlots))
        return problem;
    return combinationCountProblem(lensSlots);
}

// Returns either a problem with an empty message or no problem with the message of the first check
// that failed.
MatchingProblemOutcome matchingProblem(const MatchingSetup& setup, const cavity& model) {
    if (std::optional<std::string> problem = inputBeamProblem(setup.input))
        return {std::nullopt, *problem};
    if (std::optional<std::string> problem = lensSlotsProblem(setup.lensSlots, setup.span))
        return {std::nullopt, *problem};
    const std::optional<MatchingTarget> target = matchingTarget(model, setup.end);
    if (!target)
        return {std::nullopt,
                "Error: the cavity has no eigenmode to match: calculate a stable cavity first."};
    const ChainRecords substrate = entranceRecords({}, setup.substrate, *target);
    if (substrate.fault)
        return {std::nullopt, substrate.message};

    MatchingProblem problem;
    for (const Plane plane : {Tangential, Sagittal}) {
        problem.qStart[plane] = inputBeamParameter(setup.input[plane], model.wl_mm);
        problem.target[plane] = target->q[plane];
        Matrix2 m;
        // The substrate's elements are multiplied up once per plane, later ones from the left, so
        // each evaluation in the search needs only the one product.
        for (const ElementRecord& record : substrate.records)
            m = record.matrix->at(plane) * m;
        problem.entrance[plane] = m;
    }
    problem.span = setup.span;
    problem.lensSlots = setup.lensSlots;
    problem.estimate = isEstimate(setup.input);
    return {problem, {}};
}

// Unlike CombinationSolver::total, this takes the lenses as given and checks neither ranges nor
// order, which lets moveToFloor shift a lens out of its slot.
Coupling arrangementCoupling(const MatchingProblem& problem, const std::vector<PlacedLens>& lenses) {
    std::vector<Matrix2> lens;
    std::vector<double> z;
    for (const PlacedLens& placed : lenses) {
        lens.push_back(lensMatrix(placed.f));
        z.push_back(placed.z);
    }
    return couplingOf(problem, lens.data(), z.data(), lenses.size());
}

std::vector<ChainElement> arrangementChain(const std::vector<PlacedLens>& lenses, double span) {
    std::vector<ChainElement> chain;
    double at = 0.0;
    const auto freeSpace = [&](double to) {
        // A gap of 0 adds no element. Lenses at 0 and 120 in a span of 300 give lens, distance
        // 120, lens, distance 180. The lenses have to be listed in order of position.
        if (to - at > 0.0)
            chain.push_back({ElementType::Distance, to - at, 1.0, std::nullopt});
        at = to;
    };
    for (const PlacedLens& lens : lenses) {
        freeSpace(lens.z);
        chain.push_back({ElementType::ThinLens, lens.f, 0.0, std::nullopt});
    }
    freeSpace(span);
    return chain;
}

MatchingSolutions solveMatching(const MatchingRequest& request, SearchProgress* progress) {
    const MatchingProblem& problem = request.problem;
    MatchingSolutions solutions;
    solutions.combinationsTotal = 1;
    for (const LensSlot& slot : problem.lensSlots)
        solutions.combinationsTotal *= slot.focalLengths.size();
    if (progress)
        progress->total = solutions.combinationsTotal;

    // Rounded up so that a partial block is included: 40 combinations make 3 blocks, the last with
    // 8.
    const std::uint64_t blocks =
        (solutions.combinationsTotal + combinationsPerBlock - 1) / combinationsPerBlock;
    std::atomic<std::uint64_t> nextBlock{0};
    std::atomic<std::uint64_t> examined{0};
    std::atomic<bool> cancelled{false};
    std::mutex mutex;
    BestCandidates best(request.keep);

    // Each worker collects into its own list and takes the lock once, at the end. A cancelled
    // worker also merges, so a cancelled search still returns what it found.
    const auto work = [&] {
        CombinationSolver solver(problem);
        BestCandidates found(request.keep);
        for (;;) {
            if (progress && progress->cancelRequested.load()) {
                cancelled = true;
                break;
            }
            // Each block number goes to exactly one thread. The counter runs past `blocks` as the
            // threads find nothing left, which is how they stop.
            const std::uint64_t block = nextBlock.fetch_add(1);
            if (block >= blocks)
                break;
            const std::uint64_t first = block * combinationsPerBlock;
            const std::uint64_t last = std::min(solutions.combinationsTotal, first + combinationsPerBlock);
            for (std::uint64_t combination = first; combination < last; ++combination)
                found.add(solver.solve(combination));
            // Counted only once the whole block is solved; `progress` gets the same amount for
            // whoever is watching.
            examined += last - first;
            if (progress)
                progress->examined += last - first;
        }
        const std::lock_guard<std::mutex> lock(mutex);
        best.merge(std::move(found));
    };
    std::vector<std::thread> helpers;
    // Starts at 1 because the calling thread works as well. The helpers use this function's locals
    // by reference, so all must be joined before the results are read or the function returns.
    for (int t = 1; t < threadCount(request.threads); ++t)
        helpers.emplace_back(work);
    work();
    for (std::thread& helper : helpers)
        helper.join();

    solutions.status = cancelled ? SearchStatus::Cancelled : SearchStatus::Finished;
    solutions.combinationsExamined = examined;
    // `better` orders by values that do not depend on which thread found a candidate, so a
    // finished search lists the same arrangements for any number of threads.
    for (const Candidate& candidate : best.sorted()) {
        Arrangement arrangement;
        const SlotValues f = focalLengthsOf(problem, candidate.combination);
        for (std::size_t i = 0; i < problem.lensSlots.size(); ++i)
            arrangement.lenses.push_back({f[i], candidate.z[i]});
        // A Candidate carries only the total, so the full coupling is computed again here. It has
        // to be set before `tolerances`, which derives its floor from it.
        arrangement.coupling = arrangementCoupling(problem, arrangement.lenses);
        arrangement.tolerance = tolerances(problem, arrangement);
        solutions.arrangements.push_back(std::move(arrangement));
    }
    return solutions;
}

} // namespace orlenz
