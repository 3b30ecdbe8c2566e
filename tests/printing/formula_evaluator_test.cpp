#include "printing/formula_evaluator.h"
#include "printing/report_formulas.h"

#include <gtest/gtest.h>

#include <array>

namespace printing {
namespace {

// The check at entry: every reference becomes " 5" and the result must not be empty.
std::string check_at_entry(FormulaEvaluator& evaluator, const std::string& formula) {
    const std::optional<std::string> test = build_formula_test_expression(formula);
    return test ? evaluator.evaluate(*test).text : "";
}

TEST(FormulaEvaluator, ChecksFormulasAtEntry) {
    FormulaEvaluator evaluator;
    struct Case {
        const char* formula;
        const char* result; // "" fails with "公式设置有误！"
    };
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
    const FormulaResult text = evaluator.evaluate("'abc'");
    EXPECT_EQ(text.text, "abc");
    EXPECT_FALSE(text.number);
    EXPECT_TRUE(evaluator.evaluate("12.5* 3").number);
    EXPECT_EQ(evaluator.evaluate("12.5* 3").text, "37.5");
}

TEST(FormulaEvaluator, InterruptsEndlessLoopsAndGoesOn) {
    FormulaEvaluator evaluator;
    const FormulaResult endless = evaluator.evaluate("(function(){for(;;);})()");
    EXPECT_TRUE(endless.interrupted);
    EXPECT_EQ(endless.text, "");
    EXPECT_EQ(evaluator.evaluate("6*7").text, "42");
    EXPECT_TRUE(evaluator.evaluate("(()=>{while(1){}})()").interrupted);
    EXPECT_EQ(evaluator.evaluate("1+2").text, "3");
}

TEST(FormulaEvaluator, NoEvaluationLeavesStateForTheNext) {
    FormulaEvaluator evaluator;
    static const std::array<const char*, 5> kAssignments{
        "x = 5", "globalThis.x = 5", "this.x = 5", "Math.abs = null", "Object.prototype.x = 5"};
    for (const char* assignment : kAssignments) {
        evaluator.evaluate(assignment);
        EXPECT_EQ(evaluator.evaluate("typeof x").text, "undefined") << assignment;
        EXPECT_EQ(evaluator.evaluate("({}).x === undefined").text, "true") << assignment;
        EXPECT_EQ(evaluator.evaluate("Math.abs(-2)").text, "2") << assignment;
    }
}

TEST(FormulaEvaluator, SeesNoHostObjects) {
    FormulaEvaluator evaluator;
    EXPECT_EQ(evaluator.evaluate("typeof print + typeof console + typeof qsTr + typeof Qt").text,
              "undefinedundefinedundefinedundefined");
}

} // namespace
} // namespace printing
