// The row blend used for alpha shadows and pictures against the per-pixel
// exact blend: every (source channel, destination channel, source alpha)
// triple at several constant alphas, with and without a forced-opaque
// destination, must give the same bytes.
#include "graphics/alpha_dib.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace rf;

namespace {

struct Case {
    uint8_t constantAlpha;
    bool forceOpaque;
};

class BlendRowEveryTriple : public ::testing::TestWithParam<Case> {};

TEST_P(BlendRowEveryTriple, SameBytesAsTheExactBlend)
{
    const Case c = GetParam();
    std::vector<uint32_t> src(256), dst(256), want(256);
    int64_t mismatches = 0;
    uint32_t firstS = 0, firstD = 0;
    for (uint32_t sa = 0; sa < 256; ++sa) {
        for (uint32_t s = 0; s < 256; ++s) {
            // Red carries (s, d) as they are, green and blue their mirror
            // and a scramble, the alpha byte the pixel's own alpha (source)
            // and d (destination): each channel sees every triple.
            const uint32_t sp = (sa << 24) | (s << 16) | ((255 - s) << 8) | (s ^ 0x5A);
            for (uint32_t d = 0; d < 256; ++d) {
                src[d] = sp;
                dst[d] = (d << 24) | (d << 16) | ((255 - d) << 8) | (d ^ 0xA5);
                want[d] = BlendPixelExact(sp, dst[d], c.constantAlpha, c.forceOpaque);
            }
            BlendRow(src.data(), dst.data(), 256, c.constantAlpha, c.forceOpaque);
            for (uint32_t d = 0; d < 256; ++d) {
                if (dst[d] != want[d]) {
                    if (mismatches == 0) {
                        firstS = sp;
                        firstD = d;
                    }
                    ++mismatches;
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0) << "first at source " << std::hex << firstS << " d " << std::dec << firstD;
}

INSTANTIATE_TEST_SUITE_P(ConstantAlphas, BlendRowEveryTriple,
                         ::testing::Values(Case{255, false}, Case{255, true}, Case{254, false}, Case{128, true},
                                           Case{127, false}, Case{1, false}, Case{0, true}, Case{0, false}));

// A source of 0 leaves the destination untouched, its alpha byte too, also
// when the destination is taken as opaque; an opaque source at full
// constant alpha replaces it.
TEST(BlendRow, TransparentSourceKeepsDestinationOpaqueSourceReplacesIt)
{
    uint32_t src[3] = {0, 0xFF102030u, 0x80402010u};
    uint32_t dst[3] = {0x12345678u, 0x00ABCDEFu, 0x7F7F7F7Fu};
    const uint32_t want2 = BlendPixelExact(src[2], dst[2], 255, true);
    BlendRow(src, dst, 3, 255, true);
    EXPECT_EQ(dst[0], 0x12345678u);
    EXPECT_EQ(dst[1], 0xFF102030u);
    EXPECT_EQ(dst[2], want2);
    EXPECT_EQ(dst[2] >> 24, 0xFFu);
}

}  // namespace
