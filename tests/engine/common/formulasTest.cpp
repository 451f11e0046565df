/*
 * Checks how formulas over named parameters are recognised, evaluated and refused. A table of
 * names and texts goes into ParameterValues, which works out each row, including rows that read
 * other rows; evaluate and find then give a result that holds either a value or the reason there
 * is none. Calling set holds one parameter at a number, and the rows that read it are worked out
 * anew while the table itself stays as given. Several tests share one folded-cavity table, in
 * which d2 depends on three rows and half_d2 on d2, so a change to its numbers or its row order
 * reaches many expectations.
 */
#include "common/formulas.h"

#include "common/numericEntry.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace orlenz {
namespace {

// A folded cavity's lengths tied together: d2 keeps the total length while d1 or d3 change.
ParameterTable foldedLengths() {
    // The values work out to d2 = 1000 - 300 - 250 = 450 and half_d2 = 225. A formula may stand
    // with or without the leading "=", as these two rows show. The order of the rows matters to
    // the test of namesRead.
    return {
        {"L_total", "1000", "the whole cavity"},
        {"d1", "300", ""},
        {"d3", "250", ""},
        {"d2", "=L_total - d1 - d3", "the middle arm"},
        {"half_d2", "d2 / 2", ""},
        {"f", "50", ""},
        {"theta", "7.6116", "fold angle, degrees"},
        {"n", "1,76", "index, typed with a comma"},
    };
}

// The "=" alone decides: "theta" is not a formula text even if a parameter has that name.
// formulaOf drops the sign and the blanks around the rest, returns a text without the sign
// unchanged, and turns a lone "=" into an empty formula, which evaluate refuses.
TEST(FormulaTexts, AreTheTextsThatStartWithAnEqualsSign) {
    EXPECT_TRUE(isFormulaText("=theta"));
    EXPECT_TRUE(isFormulaText("  = 2*f"));
    EXPECT_FALSE(isFormulaText("12.5"));
    EXPECT_FALSE(isFormulaText("theta"));
    EXPECT_FALSE(isFormulaText(""));
    EXPECT_EQ(formulaOf("  = 2*f  "), "2*f");
    EXPECT_EQ(formulaOf("d1 + d3"), "d1 + d3");
    EXPECT_EQ(formulaOf("="), "");
}

struct FormulaCase {
    const char* formula;
    double value;     // worked by hand
    double tolerance; // 0: bit for bit
};

TEST(Formulas, EvaluateAgainstTheParameters) {
    const ParameterValues parameters(foldedLengths());
    // If the table itself had a bad row, the cases below would fail for reasons unrelated to their
    // formulas, so the test stops here.
    ASSERT_EQ(parameters.problem(), std::nullopt);
    // Cases traced by hand: d1 < d3 is 300 < 250, which is false, so the choice gives 2; (300 +
    // 250) / 5 = 110; -2^2 is -(2^2) = -4.
    const FormulaCase cases[] = {
        // A name alone, or a plain number, is the value the numeric-entry rule reads, bit for bit.
        {"theta", 7.6116, 0},
        {"n", 1.76, 0},
        {"1,5", 1.5, 0},
        {"  f  ", 50, 0},
        {"2.5e-4", 0.00025, 0},
        // Parameters that are formulas of others.
        {"d2", 450, 0},
        {"half_d2", 225, 0},
        {"L_total - d1 - d3", 450, 0},
        {"2*f", 100, 0},
        {"1e3*f", 50000, 0},
        // Operators and their precedence: a power binds tighter than the sign.
        {"2^10", 1024, 0},
        {"-2^2", -4, 0},
        {"(d1 + d3) / 5", 110, 0},
        {"d1 < d3 ? 1 : 2", 2, 0},
        {"min(d1, d3)", 250, 0},
        {"max(3, 4, 2)", 4, 0},
        {"abs(-3)", 3, 0},
        {"sqrt(f*f*4)", 100, 0},
        {"log10(1000)", 3, 1e-15},
        {"ln(exp(2))", 2, 1e-15},
        // Angles: the functions take radians, deg and rad convert.
        {"pi", 3.141592653589793, 0},
        {"rad(180)", 3.141592653589793, 0},
        {"deg(pi/4)", 45, 1e-13},
        {"sin(rad(30))", 0.5, 1e-15},
        {"deg(atan(n))", 60.3955, 1e-4}, // Brewster angle of n = 1.76
        // One folding mirror at the angle that compensates a Brewster plate (n = 1.76, t = 4 mm):
        // R sin(theta) tan(theta) = 2 N t = 3.5402 mm.
        {"100*sin(rad(10.748))*tan(rad(10.748))", 3.5402, 1e-3},
    };
    for (const FormulaCase& c : cases) {
        SCOPED_TRACE(c.formula);
        const FormulaResult result = parameters.evaluate(c.formula);
        // Stops the test before the dereferences below when there is no value, and prints the
        // reason.
        ASSERT_TRUE(result.value) << result.problem;
        EXPECT_TRUE(result.problem.empty());
        if (c.tolerance == 0)
            EXPECT_EQ(*result.value, c.value);
        else
            EXPECT_NEAR(*result.value, c.value, c.tolerance);
    }
}

TEST(Formulas, EqualsTheValueTypedForTheParameterBitForBit) {
    // 0.1 has no exact binary form, so a second way of reading numbers could differ in the last
    // bit and would show here. "2,54" works because the comma stands in the parameter's own text,
    // not in the formula.
    for (const char* typed : {"7.6116", "0.1", "1e-7", "2,54", "123456.789012345"}) {
        SCOPED_TRACE(typed);
        const ParameterValues parameters(ParameterTable{{"p", typed, ""}});
        const FormulaResult result = parameters.evaluate(formulaOf("=p"));
        ASSERT_TRUE(result.value);
        EXPECT_EQ(*result.value, *readNumericText(typed).value);
    }
}

// The tests of names and of tables reuse this pair with a parameter name in `formula`.
struct ProblemCase {
    const char* formula;
    const char* problem; // a part of the message
};

TEST(Formulas, RefuseWhatGivesNoFiniteValueWithAReason) {
    const ParameterValues parameters(foldedLengths());
    // Some near neighbours get different reasons. f/0 is a division by zero, 0/0 is not a number.
    // "1e400" alone is read as a number and is out of range, while inside a formula it is taken
    // for neither number nor name. A decimal comma is accepted in a plain number such as "1,5" but
    // refused in "2,5*f". "f=3" is refused with a pointer to '=='.
    const ProblemCase cases[] = {
        {"x + 1", "unknown name \"x\""},
        {"_pi", "unknown name \"_pi\""},
        {"2*", "does not parse"},
        {"sin", "\"sin\" is a function"},
        {"(d1", "does not parse"},
        {"f/0", "division by zero"},
        {"exp(1000)", "infinite"},
        {"0/0", "not a number"},
        {"sqrt(-f)", "not a number"},
        {"asin(2)", "not a number"},
        {"2,5*f", "decimal point of a formula is '.'"},
        {"f=3", "'=='"},
        {"", "empty"},
        {"   ", "empty"},
        {"1e400", "out of range"},
        {"2*1e400", "\"1e400\" is neither a number nor a name"},
    };
    for (const ProblemCase& c : cases) {
        SCOPED_TRACE(c.formula);
        const FormulaResult result = parameters.evaluate(c.formula);
        EXPECT_FALSE(result.value);
        EXPECT_NE(result.problem.find(c.problem), std::string::npos) << result.problem;
    }
    // A refused assignment leaves the parameter alone.
    EXPECT_EQ(*parameters.evaluate("f").value, 50);
}

TEST(ParameterNames, AreIdentifiersThatShadowNoFunctionOrConstant) {
    // "e" is free to use as a name; of the constants, pi is the one refused below. An underscore
    // may stand inside a name but not at its start.
    for (const char* name : {"theta", "L_total", "d1", "R2_fold", "e", "x"})
        EXPECT_EQ(parameterNameProblem(name), std::nullopt) << name;
    const ProblemCase refused[] = {
        {"", "needs a name"},  {"2x", "not a name"},  {"_a", "not a name"},
        {"a b", "not a name"}, {"d-1", "not a name"}, {"\xc3\xa9t\xc3\xa9", "not a name"},
        {"sin", "function"},   {"sqrt", "function"},  {"deg", "function"},
        {"rad", "function"},   {"atan2", "function"}, {"pi", "constant"},
    };
    for (const ProblemCase& c : refused) {
        SCOPED_TRACE(c.formula);
        // The result is empty for a usable name and holds the reason otherwise, so a true value
        // here means refused.
        const auto problem = parameterNameProblem(c.formula);
        ASSERT_TRUE(problem);
        EXPECT_NE(problem->find(c.problem), std::string::npos) << *problem;
    }
}

TEST(ParameterTables, RefuseBadRowsAndWhatReadsThem) {
    // a and b read each other, and c reads a without being part of the cycle. r reads the failing
    // q, d1 is defined twice, and ok shows that a sound row still gets its value among the bad
    // ones.
    const ParameterValues parameters(ParameterTable{
        {"a", "=b + 1", ""},
        {"b", "2*a", ""},
        {"c", "=a", ""},
        {"x", "=x + 1", ""},
        {"sin", "3", ""},
        {"d1", "10", ""},
        {"d1", "20", ""},
        {"q", "=d1 / 0", ""},
        {"r", "=q + 1", ""},
        {"s", "1e400", ""},
        {"t", "=", ""},
        {"u", "=zz", ""},
        {"ok", "=d1 * 2", ""},
    });
    // A row on a cycle is told the whole path, starting from itself or from the first member met.
    // A row that merely reads a failing one names that row instead: c blames "a", r blames "q".
    const ProblemCase rows[] = {
        {"a", "a cycle: a \u2192 b \u2192 a"},
        {"b", "a cycle: a \u2192 b \u2192 a"},
        {"c", "\"a\" has no value"},
        {"x", "a cycle: x \u2192 x"},
        {"sin", "function"},
        {"q", "division by zero"},
        {"r", "\"q\" has no value"},
        {"s", "out of range"},
        {"t", "no value"},
        {"u", "unknown name \"zz\""},
    };
    for (const ProblemCase& row : rows) {
        SCOPED_TRACE(row.formula);
        // A refused row is still found and carries its problem; a null pointer means that the
        // table has no such name, as the check of "nothing" below shows.
        const FormulaResult* result = parameters.find(row.formula);
        ASSERT_NE(result, nullptr);
        EXPECT_FALSE(result->value);
        EXPECT_NE(result->problem.find(row.problem), std::string::npos) << result->problem;
    }
    // The first definition of a name counts; the second is refused.
    EXPECT_EQ(*parameters.find("d1")->value, 10);
    // 10 * 2 = 20: readers of d1 get the first definition too, as the second would give 40.
    EXPECT_EQ(*parameters.find("ok")->value, 20);
    const auto& table = parameters.table();
    // Refused and duplicate rows stay in the table, so all 13 are counted.
    EXPECT_EQ(table.size(), 13u);
    EXPECT_EQ(parameters.find("nothing"), nullptr);
    // With several bad rows the summary reports the first in table order, here a.
    EXPECT_EQ(parameters.problem(), "parameter \"a\": a cycle: a \u2192 b \u2192 a");
    EXPECT_NE(parameters.evaluate("c * 2").problem.find("\"c\" has no value"), std::string::npos);
}

TEST(ParameterTables, WithoutParametersEvaluateNumbersAndFormulasOfConstants) {
    // Without a table the constants, operators and functions still work; just the names are
    // missing.
    const ParameterValues none;
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none.problem(), std::nullopt);
    EXPECT_EQ(*none.evaluate("2*pi").value, 2 * 3.141592653589793);
    EXPECT_NE(none.evaluate("d").problem.find("unknown name"), std::string::npos);
    EXPECT_FALSE(ParameterValues(foldedLengths()).empty());
}

TEST(ParameterTables, SetHoldsAValueAndTheFormulasThatReadItFollow) {
    ParameterValues parameters(foldedLengths());
    // Copied before the first set, to show further down that the copy shares no state with the
    // original.
    const ParameterValues before = parameters;

    // d2 becomes 1000 - 400 - 250 = 350 and half_d2, two steps away, 175.
    ASSERT_TRUE(parameters.set("d1", 400));
    EXPECT_EQ(*parameters.find("d2")->value, 350);
    EXPECT_EQ(*parameters.find("half_d2")->value, 175);
    EXPECT_EQ(*parameters.evaluate("d2 + d1").value, 750);
    ASSERT_TRUE(parameters.set("d1", 500)); // again, on the parameter already held
    EXPECT_EQ(*parameters.find("d2")->value, 250);
    EXPECT_EQ(*parameters.find("half_d2")->value, 125);

    // A parameter that is a formula, once held, no longer follows what its formula reads.
    ASSERT_TRUE(parameters.set("d2", 10));
    EXPECT_EQ(*parameters.find("half_d2")->value, 5);
    // By its formula d2 would now be 1000 - 1 - 250 = 749; the held 10 stays.
    ASSERT_TRUE(parameters.set("d1", 1));
    EXPECT_EQ(*parameters.find("d2")->value, 10);
    EXPECT_EQ(*parameters.find("d1")->value, 1);

    // An unknown name changes nothing; a copy made before keeps its own values.
    EXPECT_FALSE(parameters.set("d9", 3));
    EXPECT_EQ(*parameters.find("d1")->value, 1);
    EXPECT_EQ(*before.find("d1")->value, 300);
    EXPECT_EQ(*before.find("d2")->value, 450);
    // Held values are kept apart from the table, which still has the text "300" for d1.
    EXPECT_EQ(parameters.table(), before.table()); // the table as given

    // A value that is not finite is no value, for the parameter and what reads it.
    ParameterValues other(foldedLengths());
    // set returns true because the name is known, even though the value cannot be used; false is
    // kept for unknown names.
    ASSERT_TRUE(other.set("d3", 1.0 / 0.0));
    EXPECT_FALSE(other.find("d3")->value);
    EXPECT_NE(other.find("d2")->problem.find("\"d3\" has no value"), std::string::npos);
    // A finite value afterwards repairs the whole chain: d2 = 1000 - 300 - 100 = 600, so half_d2 =
    // 300.
    ASSERT_TRUE(other.set("d3", 100));
    EXPECT_EQ(*other.find("half_d2")->value, 300);
}

TEST(ParameterTables, HoldingAMemberOfACycleGivesTheOthersValues) {
    ParameterValues parameters(ParameterTable{{"a", "=b", ""}, {"b", "=2*a", ""}});
    ASSERT_TRUE(parameters.problem());
    // Holding a cuts its link to b, so the cycle is gone: b = 2 * 3 = 6, and the problem reported
    // before disappears.
    ASSERT_TRUE(parameters.set("a", 3));
    EXPECT_EQ(*parameters.find("b")->value, 6);
    EXPECT_EQ(parameters.problem(), std::nullopt);
}

TEST(ParameterTables, NamesReadAreEveryParameterAFormulaReachesInTableOrder) {
    const ParameterValues parameters(foldedLengths());
    using Names = std::vector<std::string>;
    // half_d2 leads to d2 and from there to L_total, d1 and d3. The names come back in the order
    // of the table rows, not in that of the formula.
    EXPECT_EQ(parameters.namesRead("2*half_d2 + f"), (Names{"L_total", "d1", "d3", "d2", "half_d2", "f"}));
    EXPECT_EQ(parameters.namesRead("d3 + d3*d3"), (Names{"d3"}));
    EXPECT_EQ(parameters.namesRead("theta + unknown"), (Names{"theta"}));
    EXPECT_EQ(parameters.namesRead("deg(pi)"), Names{});
    EXPECT_EQ(parameters.namesRead("3"), Names{});
    // A formula that does not parse reads nothing, although d1 appears in it.
    EXPECT_EQ(parameters.namesRead("2*(d1"), Names{});

    // A held parameter reads nothing any more.
    ParameterValues held = parameters;
    // With d2 held, the search stops there: L_total, d1 and d3 no longer count as read.
    held.set("d2", 5);
    EXPECT_EQ(held.namesRead("half_d2"), (Names{"d2", "half_d2"}));
}

// Each worker thread holds its own copy, as the designer's workers do; the parsers must not be
// shared behind their backs.
TEST(ParameterTables, CopiesEvaluateOnThreadsOfTheirOwn) {
    const ParameterValues shared(foldedLengths());
    constexpr int threadCount = 4;
    // One counter per thread, so no two threads write the same element and no lock is needed.
    std::vector<int> wrong(threadCount, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        // `shared` and `wrong` are captured by reference, so they have to outlive the threads; t
        // is copied because the loop goes on changing it.
        threads.emplace_back([&shared, &wrong, t] {
            ParameterValues own = shared;
            for (int k = 0; k < 2000; ++k) {
                // The offset of 1000 * t gives the threads different values at the same step, so a
                // mix-up would show as a wrong result. All numbers are whole, which makes the
                // exact comparison below valid.
                const double d1 = 100 + k + 1000 * t;
                own.set("d1", d1);
                // The term 0*theta brings in a second parameter without changing the result: for
                // d1 = 100 it is 2 * (1000 - 100 - 250) = 1300.
                const FormulaResult twice = own.evaluate("2*d2 + 0*theta");
                if (!twice.value || *twice.value != 2 * (1000 - d1 - 250))
                    ++wrong[t];
            }
        });
    }
    // The counters may be read only after all threads have ended, and a std::thread destroyed
    // before its join would end the program.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(threadCount, 0));
}

} // namespace
} // namespace orlenz
