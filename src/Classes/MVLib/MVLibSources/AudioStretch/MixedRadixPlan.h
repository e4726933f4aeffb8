#pragma once
#include <vector>

// The passes of a mixed-radix transform of one length over split real and imaginary arrays, with every rotation
// factor computed once: a self-sorting (Stockham) sequence of radix-8, 4, 2, 3, 5 and general odd-radix passes.
//
// Pass i splits the data into s columns of n/s values (s = product of the earlier radices). Early passes, whose
// columns are long, keep each column contiguous ("column-major") so that the innermost loop runs along it;
// later passes, with many short columns, keep the columns interleaved (the classic Stockham order) so that the
// innermost loop runs across them. Both orders are the natural order at the ends of the sequence, and the last
// column-major pass writes the interleaved order.
class MixedRadixPlan {
public:
    explicit MixedRadixPlan(int n);

    // The plan of length n for this thread, made on first use and kept among the few most recently used.
    static MixedRadixPlan& forLength(int n);

    int length() const { return m_n; }

    struct Split {
        float* re;
        float* im;
    };

    // Transforms n contiguous values, unscaled: e^(-2πi jk/n) forward, e^(+2πi jk/n) inverse. The result is in
    // the given arrays or in the plan's own, which hold it until the next transform; data is overwritten.
    Split transform(Split data, bool inverse);

    // cos(πk/n) and -sin(πk/n) for k = 0 … n/2: the rotations that split a half-length transform of real data.
    const std::vector<float>& halfTurnCos();
    const std::vector<float>& halfTurnSin();

private:
    struct Pass {
        int radix;
        int stride;               // s: the number of columns before this pass
        int groups;               // m: butterflies per column, each with its own rotation
        bool columnMajor;         // the innermost loop runs along a column
        bool writesInterleaved;   // the last column-major pass hands over to the interleaved order
        int twiddleOffset;        // (radix - 1) rows of `groups` rotations in m_twiddleRe/Im
        int rootOffset;           // general odd radix: its roots of unity in m_rootRe/Im
    };

    template<bool Inverse>
    Split run(Split data);
    template<bool Inverse>
    void runPass(const Pass& pass, const float* xr, const float* xi, float* yr, float* yi);

    int m_n;
    std::vector<Pass> m_passes;
    std::vector<float> m_twiddleRe, m_twiddleIm;   // forward rotations; an inverse pass negates the sines
    std::vector<float> m_rootRe, m_rootIm;
    std::vector<float> m_scratchRe, m_scratchIm;
    std::vector<float> m_oddRe, m_oddIm;   // one general butterfly's values
    std::vector<float> m_halfCos, m_halfSin;
};
