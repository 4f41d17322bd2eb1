// The text scanners give the same answers in each of their forms (AVX2,
// SSE2, byte by byte), whatever the processor running the test has: each
// form is forced in turn, and the widest the processor lacks is left out.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "search/PageLines.h"
#include "search/Scanning.h"
#include "settings/CpuFeatures.h"
#include "settings/PageCapture.h"

namespace pelorin {
namespace {

// Each form this machine can run, narrowest first.
std::vector<VectorForm> Forms() {
    std::vector<VectorForm> forms;
    for (const VectorForm form : {VectorForm::Plain, VectorForm::Sse2, VectorForm::Avx2}) {
        if (UseVectorForm(form)) forms.push_back(form);
    }
    return forms;
}

const char* Name(VectorForm form) {
    return form == VectorForm::Plain ? "plain" : form == VectorForm::Sse2 ? "SSE2" : "AVX2";
}

TEST(VectorForms, TheNarrowerFormsRunOnThisMachine) {
    const auto forms = Forms();
    ASSERT_GE(forms.size(), 1u);
    EXPECT_EQ(forms.front(), VectorForm::Plain);
    {
        const NarrowVectorForm plain(VectorForm::Plain);
        EXPECT_FALSE(UseVectorForm(VectorForm::Sse2));
        EXPECT_FALSE(UseVectorForm(VectorForm::Avx2));
    }
    EXPECT_EQ(UseVectorForm(VectorForm::Avx2), HasAvx2()) << "the cap is put back";
}

// Random texts of few letters and many breaks, long enough for the blocks
// of 16 and 32 bytes and their ends: every form finds what the widest finds.
TEST(VectorForms, EveryFormFindsWhatTheOthersFind) {
    std::mt19937 random(7);
    const auto text = [&](std::size_t size, const char* letters, std::size_t count) {
        std::string s(size, ' ');
        for (char& c : s) c = letters[random() % count];
        return s;
    };
    for (int round = 0; round < 3000; ++round) {
        const std::string page = text(random() % 300, "ab<>\"\r\n", round % 3 ? 7 : 5);
        const std::string marker = text(random() % 12, "ab<>\"", 5);
        const std::size_t from = random() % (page.size() + 2);
        const std::string meta = page.substr(0, page.size() / 2) +
                                 (round % 2 ? "<META charset=\"utf-8\">" : "<met") +
                                 page.substr(page.size() / 2);
        std::vector<std::string> answers;
        for (const VectorForm form : Forms()) {
            const NarrowVectorForm narrowed(form);
            PageLines lines;
            lines.Assign(page);
            std::string answer = std::to_string(FindMarker(page, marker, from)) + "|" +
                                 lines.Text() + "|" + std::to_string(lines.Lines().size()) + "|" +
                                 CharsetOfMeta(meta);
            for (const std::string& line : SplitPageLines(page)) answer += "|" + line;
            if (!answers.empty()) {
                ASSERT_EQ(answer, answers.front())
                    << Name(form) << " " << testing::PrintToString(page) << " "
                    << testing::PrintToString(marker) << " " << from;
            }
            answers.push_back(std::move(answer));
        }
        ASSERT_EQ(FindMarker(page, marker, from), page.find(marker, from));
    }
}

}  // namespace
}  // namespace pelorin
