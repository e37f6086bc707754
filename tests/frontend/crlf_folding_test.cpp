#include "platform/crlf_folding.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Line ends of every kind, carriage returns alone, doubled and last.
const std::string STREAM = "go\r\nquit\r\n\r\r\nx\ry\r\r\n\n\rz\r";
const std::string FOLDED = "go\nquit\n\r\nx\ry\r\n\n\rz\r";

// The stream folded as it arrives in reads of the given sizes (the last takes the
// rest), each into an output exactly as large as the fold may need, so that a write
// past it is a heap overflow the sanitizers report.
std::string foldInReads(const std::string& stream, const std::vector<std::size_t>& sizes) {
    CrlfFolding folding;
    std::string folded;
    std::size_t start = 0;
    for (std::size_t read = 0; read <= sizes.size(); ++read) {
        const std::size_t length = read < sizes.size()
                                       ? std::min(sizes[read], stream.size() - start)
                                       : stream.size() - start;
        const std::unique_ptr<char[]> output(new char[length + CrlfFolding::MOST_ADDED]);
        folded.append(output.get(), folding.fold(stream.data() + start, length, output.get()));
        start += length;
    }
    char last[CrlfFolding::MOST_ADDED];
    folded.append(last, folding.finish(last));
    return folded;
}

TEST(CrlfFolding, EverySplitIntoTwoOrThreeReads) {
    for (std::size_t first = 0; first <= STREAM.size(); ++first) {
        EXPECT_EQ(foldInReads(STREAM, {first}), FOLDED) << "split at " << first;
        for (std::size_t second = 0; first + second <= STREAM.size(); ++second)
            EXPECT_EQ(foldInReads(STREAM, {first, second}), FOLDED)
                << "split at " << first << " and " << first + second;
    }
}

TEST(CrlfFolding, OneByteReads) {
    EXPECT_EQ(foldInReads(STREAM, std::vector<std::size_t>(STREAM.size(), 1)), FOLDED);
}

// A read that ends on a carriage return gives it back at the front of the next one
// when no newline follows: the case that once put the output one byte ahead.
TEST(CrlfFolding, HeldCarriageReturnLeadsTheNextRead) {
    CrlfFolding folding;
    char output[16];
    EXPECT_EQ(folding.fold("ping 1\r", 7, output), 6u);
    EXPECT_EQ(std::string(output, 6), "ping 1");
    ASSERT_EQ(folding.fold("ping 2\n", 7, output), 8u);
    EXPECT_EQ(std::string(output, 8), "\rping 2\n");
    EXPECT_EQ(folding.finish(output), 0u);
}

}  // namespace
