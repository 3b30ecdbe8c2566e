/*
 * Exercises FormulaEvaluator, which runs an expression in its own evaluator process and returns a
 * FormulaResult. The result's text is empty on any failure, its number flag marks numeric results
 * and its interrupted flag marks a stopped run. The tests cover the entry check built by
 * build_formula_test_expression, texts that must survive the trip intact, values that throw while
 * being converted, endless loops, and evaluations that must not change what the next one sees.
 * CompiledFormula prepares a formula once and hands cells over as arguments where FormulaTemplate
 * allows it; it is held to exactly what writing the cell texts into the formula gives.
 */
#include "printing/formula_evaluator.h"
#include "printing/report_formulas.h"
#include "printing/report_grid.h"

#include <gtest/gtest.h>

#include <array>

namespace printing {
namespace {

// The check at entry: every reference becomes " 5" and the result must not be empty.
std::string check_at_entry(FormulaEvaluator& evaluator, const std::string& formula) {
    // An empty optional and a failed evaluation both end as empty text, so a case expecting ""
    // does not show which of the two refused the formula.
    const std::optional<std::string> test = build_formula_test_expression(formula);
    return test ? evaluator.evaluate(*test).text : "";
}

TEST(FormulaEvaluator, ChecksFormulasAtEntry) {
    FormulaEvaluator evaluator;
    struct Case {
        const char* formula;
        const char* result; // "" fails with "公式设置有误！"
    };
    // Traced with each reference as " 5": case 1 is " 5*2", giving 10; case 5 is "( 5+ 5)/(14-3)",
    // giving 10/11; case 6 is " 5- 5", giving 0. The leading space is why case 2 fails: "2 5" is a
    // syntax error, where "25" would have passed.
    static const std::array<Case, 8> kCases{{
        /* 0*/ {"[第一列]*12(52+13)/(14-3)-[第三列]", ""}, // 12(...) calls a number
        /* 1*/ {"[零售价格]*2", "10"},
        /* 2*/ {"2[零售价格]", ""}, // "2 5"
        /* 3*/ {"1+1", "2"},
        /* 4*/ {"[零售价格", ""},
        /* 5*/ {"([a]+[b])/(14-3)", "0.9090909090909091"},
        /* 6*/ {"[a]-[b]", "0"},
        /* 7*/ {"1)+(1", "2"}, // stays one expression inside the wrapper
    }};
    for (std::size_t i = 0; i < kCases.size(); ++i)
        EXPECT_EQ(check_at_entry(evaluator, kCases[i].formula), kCases[i].result) << "case " << i;
}

// Non-finite numbers count as failures just like syntax and runtime errors, so 1/0, 0/0 and -1/0
// give no text. "while(1){}" fails without being marked interrupted, so it is refused before it
// can loop.
TEST(FormulaEvaluator, FailuresGiveEmptyTextNeverTheErrorMessage) {
    FormulaEvaluator evaluator;
    static const std::array<const char*, 7> kFailing{
        "1/0", "0/0", "-1/0", "1+", "undefinedName*2", "null.x", "while(1){}"};
    for (const char* expression : kFailing) {
        const FormulaResult result = evaluator.evaluate(expression);
        EXPECT_EQ(result.text, "") << expression;
        EXPECT_FALSE(result.number) << expression;
        EXPECT_FALSE(result.interrupted) << expression;
    }
    // A string result comes back without its quotes and is not marked as a number; 12.5*3 comes
    // back as "37.5" and is marked.
    const FormulaResult text = evaluator.evaluate("'abc'");
    EXPECT_EQ(text.text, "abc");
    EXPECT_FALSE(text.number);
    EXPECT_TRUE(evaluator.evaluate("12.5* 3").number);
    EXPECT_EQ(evaluator.evaluate("12.5* 3").text, "37.5");
}

// Expressions and their texts travel to the evaluator process and back whole, whatever they hold.
TEST(FormulaEvaluator, TextsTravelWhole) {
    FormulaEvaluator evaluator;
    struct Case {
        std::string expression;
        std::string text;
    };
    // Case 1 holds a NUL byte, so texts must travel with their length rather than up to a
    // terminator. Cases 2 and 3 send a result and an expression of 100000 characters or more, and
    // case 4 keeps line breaks inside the expression.
    const std::array<Case, 5> cases{{
        /* 0*/ {"'a\\nb\\r\\n'", "a\nb\r\n"},
        /* 1*/ {"'\\u0000R\\u0005'", std::string("\0R\x05", 3)},
        /* 2*/ {"'x'.repeat(200000)", std::string(200000, 'x')},
        /* 3*/ {"'" + std::string(100000, 'y') + "'.length", "100000"},
        /* 4*/ {"1\n+\n2", "3"},
    }};
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(evaluator.evaluate(cases[i].expression).text, cases[i].text) << "case " << i;
}

// A value is turned into its number or text inside the evaluation: a throw while it is turned
// fails the evaluation, however the expression was handed over.
TEST(FormulaEvaluator, AThrowWhileTheValueIsTurnedFailsIt) {
    FormulaEvaluator evaluator;
    // Each value throws when turned into a primitive: Object.create(null) has neither toString nor
    // valueOf, and the proxy throws on every property read.
    static const std::array<const char*, 5> kThrowingValues{
        "({toString: function(){throw 7}})",
        "({valueOf: function(){return 1}, toString: function(){throw 7}})",
        "({[Symbol.toPrimitive]: function(){throw 7}})",
        "new Proxy({}, {get: function(){throw 7}})",
        "Object.create(null)",
    };
    for (const char* value : kThrowingValues) {
        EXPECT_EQ(evaluator.evaluate(value).text, "") << value;
        // Wrapped in a conditional, the same value reaches the result as the outcome of a larger
        // expression and must still fail.
        EXPECT_EQ(evaluator.evaluate(std::string("1 ? ") + value + " : 0").text, "") << value;
    }
    // number_name(0) is the name the prepared function gives its first argument, so
    // call_prepared({1}) takes the throwing branch and {0} takes the literal 0.
    ASSERT_TRUE(
        evaluator.prepare(FormulaEvaluator::number_name(0) + " ? Object.create(null) : 0", 1));
    EXPECT_EQ(evaluator.call_prepared({1}).text, "");
    EXPECT_EQ(evaluator.call_prepared({0}).text, "0");
    // An object whose toString works is turned into the text that toString returns.
    EXPECT_EQ(evaluator.evaluate("({toString: function(){return 'x'}})").text, "x");
}

TEST(FormulaEvaluator, InterruptsEndlessLoopsAndGoesOn) {
    FormulaEvaluator evaluator;
    // After the loop is stopped, the same evaluator must answer the next expression; an
    // arrow-function loop is stopped in the same way.
    const FormulaResult endless = evaluator.evaluate("(function(){for(;;);})()");
    EXPECT_TRUE(endless.interrupted);
    EXPECT_EQ(endless.text, "");
    EXPECT_EQ(evaluator.evaluate("6*7").text, "42");
    EXPECT_TRUE(evaluator.evaluate("(()=>{while(1){}})()").interrupted);
    EXPECT_EQ(evaluator.evaluate("1+2").text, "3");
}

TEST(FormulaEvaluator, NoEvaluationLeavesStateForTheNext) {
    FormulaEvaluator evaluator;
    // Each assignment targets the global object or a shared built-in. After it, a fresh evaluation
    // must still find x undefined, no x on a new object, and Math.abs working.
    static const std::array<const char*, 5> kAssignments{
        "x = 5", "globalThis.x = 5", "this.x = 5", "Math.abs = null", "Object.prototype.x = 5"};
    for (const char* assignment : kAssignments) {
        evaluator.evaluate(assignment);
        EXPECT_EQ(evaluator.evaluate("typeof x").text, "undefined") << assignment;
        EXPECT_EQ(evaluator.evaluate("({}).x === undefined").text, "true") << assignment;
        EXPECT_EQ(evaluator.evaluate("Math.abs(-2)").text, "2") << assignment;
    }
}

// A formula compiled once with its numbers handed over must give exactly what the formula with
// the numbers written in gives, for every cell; where it could not, it is not compiled.
TEST(CompiledFormula, GivesWhatTheNumbersWrittenInGive) {
    struct Case {
        const char* formula;
        bool handed_over; // compiled once, the numbers passed as they are
    };
    // The formulas marked false put a reference where a value passed as an argument could act
    // differently from its text written in. Examples are a member access after it, digits or an
    // exponent joined to it, a string, regex, template or comment around it, an assignment or
    // update target, a parameter, eval, an unknown column, or code that sees the call itself
    // through arguments or an error stack. These still have to match.
    static const std::array<Case, 37> kCases{{
        /* 0*/ {"[a]*[b]", true},
        /* 1*/ {"Math.round([a]*1.1)/[b]", true},
        /* 2*/ {"([a]+[b])/(14-3) >= 1 ? [a] : -[b]", true},
        /* 3*/ {"[a]**2", true},
        /* 4*/ {"typeof [a]", true},
        /* 5*/ {"[a] in Math", true},
        /* 6*/ {"[[a], [b]].length", true},
        /* 7*/ {"[a]!==[b]", true},
        /* 8*/ {"2[a]", true},
        /* 9*/ {"x.[a]", false},
        /*10*/ {"[a].toFixed(1)", false},
        /*11*/ {"[a] .toFixed(1)", false},
        /*12*/ {"[a]e3", false},
        /*13*/ {"[a]0", false},
        /*14*/ {"'[a]'", false},
        /*15*/ {"/[a]/.source", false},
        /*16*/ {"[a]=1", false},
        /*17*/ {"[a]+=1", false},
        /*18*/ {"[a]>>=1", false},
        /*19*/ {"([a])=>1", false},
        /*20*/ {"[[a]]=[1]", false},
        /*21*/ {"++[a]", false},
        /*22*/ {"[a]--", false},
        /*23*/ {"delete [a]", false},
        /*24*/ {"eval('[a]')", false},
        /*25*/ {"[a] //x", false},
        /*26*/ {"typeof /[a]/", false},
        /*27*/ {"[a]+[未知]", false},
        /*28*/ {"(function(){return [a]})()", false},
        /*29*/ {"`${[a]}`", false},
        /*30*/ {"[a]+1)+(1", true},
        /*31*/ {"[a]+", true},
        /*32*/ {"[b]/[a]", true},
        /*33*/ {"[a]<=[b]", true},
        /*34*/ {"[A]*[B]", true},
        /*35*/ {"(new Error).stack+[a]", false},
        /*36*/ {"arguments.length+[a]", false},
    }};
    // Cells whose text and number can differ once written into a formula: leading and trailing
    // zeros, "5." and ".5", an exponent, a thousands separator, a currency sign and a plain word.
    static const std::array<const char*, 12> kCells{"12.50", "12", "007",     "08",  "-5",  "0",
                                                    "5.",    ".5", "1,234.5", "￥3", "abc", "1e3"};
    FormulaEvaluator written;
    FormulaEvaluator compiled_in;
    for (std::size_t i = 0; i < kCases.size(); ++i) {
        ReportGrid grid(3 + static_cast<int>(kCells.size()), 2);
        grid.set_text(3, 1, "a");
        grid.set_text(3, 2, "b");
        for (std::size_t r = 0; r < kCells.size(); ++r) {
            grid.set_text(4 + static_cast<int>(r), 1, kCells[r]);
            // Column b takes the next cell round, so row 4 pairs "12.50" with "12" and row 15
            // pairs "1e3" with "12.50".
            grid.set_text(4 + static_cast<int>(r), 2, kCells[(r + 1) % kCells.size()]);
        }
        // handed_over in the table says whether FormulaTemplate yields an expression with argument
        // names for the formula.
        EXPECT_EQ(FormulaTemplate(kCases[i].formula, grid, 2).expression_with_names().has_value(),
                  kCases[i].handed_over)
            << "case " << i;
        // compiled_in and written are separate evaluators, so neither side's evaluations can
        // affect the other's.
        CompiledFormula compiled(kCases[i].formula, grid, 2, compiled_in);
        // Rows 4 to 15 hold the twelve cells; row 3 holds the column names a and b.
        for (int row = 4; row <= grid.row_count(); ++row) {
            const std::optional<std::string> expression =
                substitute_formula_columns(kCases[i].formula, grid, 2, row);
            const std::optional<FormulaResult> expected =
                expression ? std::optional(written.evaluate(*expression)) : std::nullopt;
            const std::optional<FormulaResult> result = compiled.evaluate(grid, row);
            // Both sides must first agree on rows where no expression can be built at all; only
            // then are their texts and number flags compared.
            ASSERT_EQ(result.has_value(), expected.has_value()) << "case " << i << " row " << row;
            if (expected) {
                EXPECT_EQ(result->text, expected->text) << "case " << i << " row " << row;
                EXPECT_EQ(result->number, expected->number) << "case " << i << " row " << row;
            }
        }
    }
}

TEST(CompiledFormula, IsInterruptedLikeAnyEvaluation) {
    FormulaEvaluator evaluator;
    // The prepared formula adds its argument to an endless loop, so each call runs into the
    // interruption.
    ASSERT_TRUE(evaluator.prepare(FormulaEvaluator::number_name(0) + "+(()=>{for(;;);})()", 1));
    EXPECT_TRUE(evaluator.call_prepared({1}).interrupted);
    EXPECT_EQ(evaluator.call_prepared({1}).text, "") << "dropped with its engine";
    EXPECT_EQ(evaluator.evaluate("6*7").text, "42");
    // Preparing again after the interruption gives a working function, so 21*2 returns 42.
    ASSERT_TRUE(evaluator.prepare(FormulaEvaluator::number_name(0) + "*2", 1));
    EXPECT_EQ(evaluator.call_prepared({21}).text, "42");
}

TEST(FormulaEvaluator, SeesNoHostObjects) {
    // Only the script language's own globals are visible; none of the four names tested is
    // defined.
    FormulaEvaluator evaluator;
    EXPECT_EQ(evaluator.evaluate("typeof print + typeof console + typeof qsTr + typeof Qt").text,
              "undefinedundefinedundefinedundefined");
}

} // namespace
} // namespace printing
