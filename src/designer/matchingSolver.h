#pragma once
// The mode-matching solver: one to three thin lenses placed in free space between the input
// beam's chain start and the entrance mirror, each chosen from its own list of focal lengths and
// placed within its own range, in slot order along the chain. Every combination of focal lengths
// is examined; for each, a grid of positions finds the best regions and a bounded Nelder-Mead
// search refines them. The best arrangements come back sorted by coupling, each with the
// position change of every lens that costs 1 % of its coupling.
// Units: focal lengths, positions and distances in mm; couplings from 0 to 1.

#include "designer/designSearch.h"
#include "optics/modeMatching.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orlenz {

class cavity;

inline constexpr std::size_t maxLensSlots = 3;
// The most combinations of focal lengths a search examines (about half a millisecond each on one
// processor core): larger lists are refused before the search starts.
inline constexpr std::uint64_t maxLensCombinations = 1000000;

// What the solver works from: plain data, computed once.
struct MatchingProblem {
    std::array<Complex, 2> qStart{}; // the input beam at the chain's start, in air
    MatrixPair entrance{};           // from the entrance mirror's back face into the cavity
    std::array<Complex, 2> target{}; // the eigenmode just inside the entrance mirror
    double span = 0.0;               // from the chain's start to the entrance mirror
    std::vector<LensSlot> lensSlots;
    bool estimate = false; // an input beam with M² > 1
};

// The problem of a setup on a calculated cavity: the setup's input beam, entrance mirror,
// substrate, lens slots and span (its chain rows are what an arrangement replaces).
struct MatchingProblemOutcome {
    std::optional<MatchingProblem> problem;
    std::string message; // "Error: ..." when there is no problem to solve
};
MatchingProblemOutcome matchingProblem(const MatchingSetup& setup, const cavity& model);

// The first fault of the slots and span ("Error: ..."), or no value: a span greater than 0, one
// to three slots, each with at least one focal length (finite, not 0) and a range from <= to
// within 0 .. span, ranges that leave room for the lenses in slot order along the chain (no slot's
// range ends before an earlier slot's begins), and at most maxLensCombinations combinations of
// focal lengths.
std::optional<std::string> lensSlotsProblem(const std::vector<LensSlot>& lensSlots, double span);

struct PlacedLens {
    double f = 0.0; // focal length
    double z = 0.0; // position from the chain's start
};

struct Arrangement {
    std::vector<PlacedLens> lenses; // in slot order, positions ascending
    Coupling coupling;
    // Per lens: the smallest move, either way, after which the coupling is 1 % below the
    // arrangement's; no value when no move within the span costs that much. Empty when the
    // arrangement couples nothing: there is no coupling to lose, so no tolerance.
    std::vector<std::optional<double>> tolerance;
};

// The coupling of lenses placed as given.
Coupling arrangementCoupling(const MatchingProblem& problem, const std::vector<PlacedLens>& lenses);

// The chain rows that hold an arrangement: a "Distance" up to each lens, the "Thin Lens", and a
// "Distance" from the last lens to the entrance mirror; distances of 0 are left out.
std::vector<ChainElement> arrangementChain(const std::vector<PlacedLens>& lenses, double span);

struct MatchingRequest {
    MatchingProblem problem;
    std::size_t keep = 10; // arrangements returned
    int threads = 0;       // 0: one per processor core
};

struct MatchingSolutions {
    SearchStatus status = SearchStatus::Finished; // Finished or Cancelled
    std::vector<Arrangement> arrangements;        // best first
    std::uint64_t combinationsTotal = 0;          // combinations of focal lengths
    std::uint64_t combinationsExamined = 0;
};

// Runs the solver on a request whose slots passed lensSlotsProblem. progress, when given, counts
// combinations of focal lengths and is asked between blocks of them whether to stop; a cancelled
// run returns the best of the combinations examined.
MatchingSolutions solveMatching(const MatchingRequest& request, SearchProgress* progress = nullptr);

} // namespace orlenz
