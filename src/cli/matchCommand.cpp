// orlenz-cli match: the lenses that bring an input beam into the cavity's eigenmode, and the
// coupling of a stored mode-matching setup for orlenz-cli calc.

#include "cli/commandSupport.h"
#include "cli/commands.h"
#include "cli/jsonWriter.h"
#include "cli/matchingReport.h"

#include "common/numberText.h"
#include "designer/matchingSolver.h"
#include "document/matchingStore.h"

#include <iostream>

namespace orlenz::cli {

namespace {

// Goes into the request to solveMatching(), so the JSON and the table list the same arrangements.
constexpr std::size_t arrangementsShown = 10;

// Empty fields are kept and there is always at least one field, so callers may use front() and
// back() unchecked. "1,,2" gives "1", "" and "2".
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> fields(1);
    for (const char c : text) {
        if (c == separator)
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

// "T" or "T,S": one number for both planes, or the tangential and the sagittal one.
std::optional<std::array<double, 2>> planePair(const std::string& text) {
    const std::vector<std::string> fields = split(text, ',');
    if (fields.size() > 2)
        return std::nullopt;
    // With a single number front() and back() are the same field: "0.3" gives 0.3 for both planes,
    // "0.3,0.4" gives 0.3 tangential and 0.4 sagittal.
    const auto tangential = toDouble(fields.front());
    const auto sagittal = toDouble(fields.back());
    if (!tangential || !sagittal)
        return std::nullopt;
    return std::array<double, 2>{*tangential, *sagittal};
}

// --input W0T[,W0S]:ZT[,ZS] and --m2 MT[,MS].
std::optional<InputBeam> parseInput(const std::string& input, const std::optional<std::string>& m2) {
    // The colon is split before the commas: "0.3,0.4:100" gives the waists 0.3 and 0.4 and the
    // position 100 in both planes.
    const std::vector<std::string> fields = split(input, ':');
    if (fields.size() != 2)
        return std::nullopt;
    const auto w0 = planePair(fields[0]);
    const auto z = planePair(fields[1]);
    // Without --m2 both planes get 1, the M² of an ideal Gaussian beam. An --m2 that does not
    // parse makes the whole input fail instead of falling back to 1.
    const auto quality = m2 ? planePair(*m2) : std::array<double, 2>{1.0, 1.0};
    if (!w0 || !z || !quality)
        return std::nullopt;
    InputBeam beam;
    // Relies on Tangential and Sagittal indexing the pairs in the order planePair() fills them,
    // tangential first.
    for (const Plane plane : {Tangential, Sagittal})
        beam[plane] = {(*w0)[plane], (*z)[plane], (*quality)[plane]};
    return beam;
}

// --lens F1,F2,...[@FROM:TO]; without a range, the whole span.
std::optional<LensSlot> parseLens(const std::string& text, double span) {
    // The '@' is split first, then the commas on its left and the colon on its right.
    // "50,100@20:300" gives the focal lengths 50 and 100 and the range 20 to 300. Whether the
    // range suits the span is left to lensSlotsProblem() in runMatch().
    const std::vector<std::string> parts = split(text, '@');
    if (parts.size() > 2)
        return std::nullopt;
    LensSlot slot{{}, 0.0, span};
    for (const std::string& field : split(parts[0], ',')) {
        const auto f = toDouble(field);
        if (!f)
            return std::nullopt;
        slot.focalLengths.push_back(*f);
    }
    if (parts.size() == 2) {
        const std::vector<std::string> range = split(parts[1], ':');
        // The size test keeps range[1] from being read when there is no colon, and makes "20" or
        // "20:30:40" fail like a bad number.
        const auto from = range.size() == 2 ? toDouble(range[0]) : std::nullopt;
        const auto to = range.size() == 2 ? toDouble(range[1]) : std::nullopt;
        if (!from || !to)
            return std::nullopt;
        slot.from = *from;
        slot.to = *to;
    }
    return slot;
}

// Takes a fraction, not a percentage: 0.9876 becomes "98.76 %".
std::string percent(double coupling) {
    return formatFixed(100.0 * coupling, 2) + " %";
}

// Writes a value without its key, so the caller must have written the key just before.
void writeCoupling(JsonWriter& json, const Coupling& coupling) {
    json.beginObject();
    json.key("tangential").value(coupling.plane[Tangential]);
    json.key("sagittal").value(coupling.plane[Sagittal]);
    json.key("total").value(coupling.total);
    json.endObject();
}

void writeArrangements(const MatchingSolutions& solutions) {
    JsonWriter json(std::cout);
    json.beginObject().key("arrangements").beginArray();
    for (const Arrangement& arrangement : solutions.arrangements) {
        json.beginObject().key("lenses").beginArray();
        for (const PlacedLens& lens : arrangement.lenses)
            json.beginObject().key("f").value(lens.f).key("z").value(lens.z).endObject();
        json.endArray().key("coupling");
        writeCoupling(json, arrangement.coupling);
        // null where the arrangement couples nothing and so has no tolerance.
        json.key("tolerance");
        // Two things can be missing. An empty list gives null for the whole arrangement; an unset
        // entry in the list gives null in that lens's place, which the table words as "more than
        // the span".
        if (arrangement.tolerance.empty())
            json.value(std::optional<double>());
        else
            json.array(arrangement.tolerance);
        json.endObject();
    }
    json.endArray().endObject();
    std::cout << "\n";
}

// " ± 0.025 mm"; no tolerance where the arrangement couples nothing.
std::string toleranceText(const Arrangement& arrangement, std::size_t lens) {
    // Tested before the list is indexed: a list that is not empty must have an entry for each
    // lens, in the order of the lenses.
    if (arrangement.tolerance.empty())
        return ", no tolerance (no coupling)";
    const std::optional<double>& tolerance = arrangement.tolerance[lens];
    return " ± " + (tolerance ? formatFixed(*tolerance, 3) + " mm" : std::string("more than the span"));
}

void printArrangements(const MatchingSolutions& solutions) {
    std::cout << "Best arrangements of " << solutions.combinationsTotal
              << " combinations of focal lengths (positions from the chain's start; ± the move that "
                 "costs 1 % of the coupling):\n";
    std::cout << "  #      total  tangential    sagittal   lenses\n";
    int rank = 0;
    for (const Arrangement& arrangement : solutions.arrangements) {
        char head[96];
        // The widths 3, 10, 11 and 11 match the heading line above the loop, so change them
        // together. The strings from percent() live until the call ends, which keeps the c_str()
        // pointers valid. A row that outgrew the buffer would be cut, not overrun it.
        std::snprintf(head, sizeof head, "%3d %10s %11s %11s  ", ++rank,
                      percent(arrangement.coupling.total).c_str(),
                      percent(arrangement.coupling.plane[Tangential]).c_str(),
                      percent(arrangement.coupling.plane[Sagittal]).c_str());
        std::cout << head;
        for (std::size_t k = 0; k < arrangement.lenses.size(); ++k) {
            const PlacedLens& lens = arrangement.lenses[k];
            std::cout << " f " << formatNumber(lens.f) << " mm at " << formatFixed(lens.z, 3) << " mm"
                      << toleranceText(arrangement, k) << ";";
        }
        std::cout << "\n";
    }
}

// The stored setup of the input, or a fresh one; a damaged setup is reported and left out.
MatchingSetup storedSetup(const CavityInput& input) {
    // A problem does not stop the command. The warning goes to standard error, so it stays out of
    // the JSON or table on standard output.
    const MatchingSetupResult stored = matchingSetupOf(input.snapshot);
    if (!stored.problem.empty())
        std::cerr << "Warning: " << stored.problem << "; it is not used.\n";
    return stored.setup.value_or(MatchingSetup{});
}

const char* estimateNote =
    "Note: with M² above 1 the couplings are estimates (the embedded Gaussian beam's).";

} // namespace

int runMatch(const Arguments& arguments) {
    int status = Success;
    auto input = prepareCavity(arguments, 1, {"--input", "--m2", "--lens", "--span", "--end"}, status);
    if (!input)
        return status;

    // The stored setup is only the starting point: the options replace its input beam, span and
    // lens slots, and its entrance end only when --end is given.
    MatchingSetup setup = storedSetup(*input);
    const auto inputText = arguments.value("--input");
    if (!inputText)
        return usageError("--input W0T[,W0S]:ZT[,ZS] is required");
    const auto beam = parseInput(*inputText, arguments.value("--m2"));
    if (!beam)
        return usageError("--input takes W0T[,W0S]:ZT[,ZS] and --m2 MT[,MS], in mm");
    setup.input = *beam;
    const auto spanText = arguments.value("--span");
    // The span has to be known before the lenses are read, because a lens without a range takes it
    // as its upper limit.
    const auto span = spanText ? toDouble(*spanText) : std::nullopt;
    if (!span)
        return usageError("--span MM, the distance to the entrance mirror, is required");
    setup.span = *span;
    // Without this the stored setup's slots would stay in front of those from the command line.
    setup.lensSlots.clear();
    for (const std::string& text : arguments.values("--lens")) {
        const auto slot = parseLens(text, *span);
        if (!slot)
            return usageError("--lens takes F1,F2,...[@FROM:TO] in mm, not \"" + text + "\"");
        setup.lensSlots.push_back(*slot);
    }
    if (const auto end = arguments.value("--end")) {
        if (*end != "first" && *end != "last")
            return usageError("--end takes first or last");
        setup.end = *end == "first" ? EntranceMirror::First : EntranceMirror::Last;
    }
    // Both problem texts must start with "Error: ", as its seven characters are cut off unchecked
    // before usageError() gets the rest.
    if (const auto problem = inputBeamProblem(setup.input))
        return usageError(problem->substr(std::string("Error: ").size()));
    if (const auto problem = lensSlotsProblem(setup.lensSlots, setup.span))
        return usageError(problem->substr(std::string("Error: ").size()));

    cavity& model = input->cavity->model;
    bool calculated = false;
    {
        // The inner block ends the diagnostics object right after the calculation, before the
        // messages below are written.
        DiagnosticsToStderr diagnostics;
        calculated = model.calcCavity();
    }
    if (!calculated) {
        // A failed calculation must have left a setup fault or a beam fault: when there is no
        // setup fault, the beam fault is dereferenced without a test.
        std::cerr << (model.lastSetupFault() ? setupFaultMessage(*model.lastSetupFault(), model.elementList)
                                             : beamFaultMessage(*model.lastBeamFault(), *model.cavityMatrix))
                  << "\n";
        return NotCalculated;
    }
    // Comes after the calculation because it takes the calculated model. Having no problem to
    // solve counts as NotCalculated, not as a usage error.
    const MatchingProblemOutcome problem = matchingProblem(setup, model);
    if (!problem.problem) {
        std::cerr << problem.message << "\n";
        return NotCalculated;
    }
    const MatchingSolutions solutions =
        solveMatching(MatchingRequest{*problem.problem, arrangementsShown, 0});
    if (arguments.has("--json"))
        writeArrangements(solutions);
    else
        printArrangements(solutions);
    // The note goes to standard error so that the JSON stays parseable.
    if (problem.problem->estimate)
        std::cerr << estimateNote << "\n";
    return Success;
}

// Writes a key, so the caller must have an object open. The setup is read from the snapshot, but
// evaluated against the model.
void writeStoredCoupling(JsonWriter& json, const CavitySnapshot& snapshot, const cavity& model) {
    const MatchingSetupResult stored = matchingSetupOf(snapshot);
    // No setup and no problem means that none is stored, and no key is written. A problem without
    // a setup goes on, to be written as the error.
    if (!stored.setup && stored.problem.empty())
        return;
    json.key("mode_matching").beginObject();
    // A setup that could not be read is not evaluated. The default outcome has no coupling, which
    // leads to the error branch below.
    const MatchingOutcome outcome = stored.setup ? evaluateMatching(*stored.setup, model) : MatchingOutcome{};
    if (outcome.coupling) {
        json.key("coupling");
        writeCoupling(json, *outcome.coupling);
        json.key("estimate").value(outcome.coupling->estimate);
    } else {
        // The stored problem is a bare phrase and gets "Error: " and a full stop; the message from
        // evaluateMatching() is written as it is.
        json.key("error").value(stored.setup ? outcome.message : "Error: " + stored.problem + ".");
    }
    json.endObject();
}

// Tells apart the same cases as writeStoredCoupling(), but by returning early, so the setup is
// known to exist when it is evaluated.
void printStoredCoupling(const CavitySnapshot& snapshot, const cavity& model) {
    const MatchingSetupResult stored = matchingSetupOf(snapshot);
    if (!stored.setup && stored.problem.empty())
        return;
    std::cout << "\nMode matching (the stored setup)\n";
    if (!stored.setup) {
        std::cout << "Error: " << stored.problem << ".\n";
        return;
    }
    const MatchingOutcome outcome = evaluateMatching(*stored.setup, model);
    if (!outcome.coupling) {
        std::cout << outcome.message << "\n";
        return;
    }
    const Coupling& coupling = *outcome.coupling;
    std::cout << "Coupling: " << percent(coupling.total) << " (tangential "
              << percent(coupling.plane[Tangential]) << ", sagittal " << percent(coupling.plane[Sagittal])
              << ")\n";
    // Here the note is part of the report and goes to standard output, unlike in runMatch().
    if (coupling.estimate)
        std::cout << estimateNote << "\n";
}

} // namespace orlenz::cli
