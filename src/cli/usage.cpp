/*
 * Keeps the command-line help as a single constant text and turns a bad command line into an error
 * report. The reporting function takes the caller's description of the problem, prints it with the
 * full help behind it and hands back the exit status for wrong usage. Nothing is parsed or checked
 * here and no state is kept, so the functions can be called in any order.
 */
#include "cli/commands.h"

#include <iostream>

namespace orlenz::cli {

// The returned pointer refers to a string literal, which lives as long as the program: callers
// must neither free nor modify it. The text ends with a newline, so a caller printing it need not
// add one.
const char* usageText() {
    // The compiler joins these adjacent literals into one string, so a line of help ends only
    // where a \n is written. The piece ending in "[--condition " has none and runs on into
    // "NAME:START:END", with its trailing blank as the separator. A comma between two pieces would
    // break the join. The limits (256 threads, 2000 grid values) and the exit statuses are plain
    // words here, so a change to the real ones must be repeated by hand. As the text describes
    // design, two --vary options with counts of 11 and 6 give 11 * 6 = 66 combinations.
    return "Usage:\n"
           "  orlenz-cli calc FILE [--json] [--param NAME=VALUE]... [--custom A,B,C,D]...\n"
           "  orlenz-cli sweep stability FILE --element QUANTITY [--entry entry1|entry2] --from X --to Y\n"
           "             [--json] [--param NAME=VALUE]... [--custom A,B,C,D]...\n"
           "  orlenz-cli sweep beamsize FILE --watch W --element QUANTITY [--entry entry1|entry2] --from X\n"
           "             --to Y [--json] [--param NAME=VALUE]... [--custom A,B,C,D]...\n"
           "  orlenz-cli convert IN OUT        (OUT ending in .oz or .json gives that form)\n"
           "  orlenz-cli design FILE [--vary QUANTITY:START:END:COUNT]... [--condition "
           "NAME:START:END[:ELEMENT][:physical|reduced]]...\n"
           "             [--threads N] [--param NAME=VALUE]... [--custom A,B,C,D]...\n"
           "  orlenz-cli match FILE --input W0T[,W0S]:ZT[,ZS] [--m2 MT[,MS]] --lens F1,F2,...[@FROM:TO]...\n"
           "             --span MM [--end first|last] [--json] [--param NAME=VALUE]...\n"
           "             [--custom A,B,C,D]...\n"
           "  orlenz-cli map FILE --x QUANTITY:FROM:TO:N --y QUANTITY:FROM:TO:N\n"
           "             --quantity stability|beamsize|ratio [--element K] [--plane "
           "tangential|sagittal|both]\n"
           "             [--json] [--param NAME=VALUE]... [--custom A,B,C,D]...\n"
           "  orlenz-cli compensate FILE [--json] [--param NAME=VALUE]... [--custom A,B,C,D]...\n"
           "\n"
           "FILE is a cavity file (.oz) or its JSON form: an array of records with \"type\",\n"
           "\"entry1_val\", \"entry2_val\" (a number or false) and \"wavelength\" (mm); an entry holding\n"
           "a formula adds \"entry1_formula\" or \"entry2_formula\", and the first record may hold the\n"
           "cavity's \"parameters\" ({\"NAME\": a number or a formula}).\n"
           "Every option takes its value as the next word or after \"=\" (--lens=-50,100@0:200).\n"
           "--custom gives the matrix of the next Custom Element, in cavity order.\n"
           "--param holds the cavity's parameter NAME at the number VALUE for the command: the entries\n"
           "whose formulas read it follow. An entry whose formula gives no value stops every command\n"
           "but convert (exit status 1); convert keeps formulas and parameters as they are.\n"
           "QUANTITY is what a command varies: ORDER, the element's first entry (for design, the entry\n"
           "its row varies); ORDER:entry1 or ORDER:entry2, that entry of the element; or NAME, a\n"
           "parameter of the cavity, which moves every entry whose formula reads it.\n"
           "sweep varies QUANTITY, an element's entry being the one --entry names where given.\n"
           "design searches every combination of the values of the varied quantities (COUNT values from\n"
           "START to END; the others keep their value) and writes the stable ones that meet every\n"
           "condition as CSV. NAME is \"Stability\", \"w(0)\", \"w(element)\" (on the element ELEMENT,\n"
           "not length-bearing), \"Waist\" (along the length-bearing element ELEMENT), in micrometres,\n"
           "or \"Cav. length\" in mm. \"Stability:0:1\" is always the first condition. Inside a Brewster\n"
           "element a \"Waist\" measures the reduced tangential radius (the equivalent beam the cavity plot\n"
           "draws) unless :physical asks for the physical one, n / n outside times larger; its CSV columns\n"
           "say which.\n"
           "design writes each row as soon as the rows before it are written; --threads (at most 256)\n"
           "sets how many threads search. Ctrl+C stops it after writing the rows found so far.\n"
           "match finds the one to three lenses (one --lens per lens, in order along the beam, each with\n"
           "its focal lengths and the range of its position) that couple the input beam best into the\n"
           "cavity's eigenmode. W0 are the input waist radii and Z the waists' positions from the chain's\n"
           "start (negative: before it), in mm, tangential then sagittal; --span is the distance from the\n"
           "chain's start to the end mirror the beam enters by (--end, the first by default). A mirror\n"
           "substrate and entrance stored with the cavity are used.\n"
           "map computes the quantity at every point of the grid of N values of the two quantities (X\n"
           "and Y; at most 2000 each) and writes \"x,y,value\" lines, X changing\n"
           "fastest: the normalised stability (0 where unstable; for \"both\", the smaller), or the\n"
           "radius (µm) or the ratio w_tangential / w_sagittal of the beam arriving at element K\n"
           "(\"both\": the larger radius); nan where there is no beam or the point cannot be calculated.\n"
           "compensate finds the angle of incidence of the curved mirrors that fold the arm of the\n"
           "cavity's Brewster plate or crystal at which they compensate its astigmatism: where the inner\n"
           "stability limits of both planes coincide (Kogelnik et al. 1972), and where the stable ranges of\n"
           "both planes over the arm's first distance share their centre; with those ranges (mm).\n"
           "Exit status: 0 done, 1 cannot be calculated, 2 usage error, 3 unreadable input,\n"
           "4 output not written, 130 design stopped by Ctrl+C.\n";
}

// Pass the bare message, without a prefix or closing newline, since both are added here: "no FILE"
// comes out as "Error: no FILE" on its own line above the help. The function does not end the
// program, so the caller has to stop its work and pass the returned status on.
int usageError(const std::string& problem) {
    // Standard error keeps the message and the help out of standard output, so output redirected
    // to a file or pipe does not pick them up. std::cerr flushes after each output operation, so
    // no explicit flush is needed before returning.
    std::cerr << "Error: " << problem << "\n" << usageText();
    // The help text promises status 2 for a usage error, so this constant and that line have to
    // stay in agreement for scripts that test the exit status.
    return UsageError;
}

} // namespace orlenz::cli
