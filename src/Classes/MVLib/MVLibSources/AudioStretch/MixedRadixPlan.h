#pragma once
#include <vector>

// The passes of a mixed-radix transform of one length over split real and imaginary arrays, with every rotation
// factor computed once: a self-sorting (Stockham) sequence of radix-16, 8, 4, 2 passes, special butterflies for
// the primes up to 13 and a general one for larger primes.
//
// Where the first pass keeps its columns and the last is a special butterfly, the first pass reads the caller's
// interleaved array and the last writes it, saving two copies between that array and split ones.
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

    // Whether transformInterleaved can be used: the passes then read and write the caller's array themselves.
    bool interleavedInPlace() const { return m_interleavedInPlace; }

    // Transforms n interleaved values (real, imaginary, …) in place, the results multiplied by scale.
    void transformInterleaved(float* data, bool inverse, float scale);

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
    void runInPlace(float* data, float scale);
    // fromCaller and toCaller: x or y is the caller's interleaved array.
    template<bool Inverse>
    void runPass(const Pass& pass, const float* xr, const float* xi, float* yr, float* yi, bool fromCaller,
                 bool toCaller, float scale);

    int m_n;
    std::vector<Pass> m_passes;
    std::vector<float> m_twiddleRe, m_twiddleIm;   // forward rotations; an inverse pass negates the sines
    std::vector<float> m_rootRe, m_rootIm;
    std::vector<float> m_scratchRe, m_scratchIm;
    std::vector<float> m_workRe, m_workIm;   // the second buffer of a transform in the caller's array
    bool m_interleavedInPlace = false;
    std::vector<float> m_oddRe, m_oddIm;   // one general butterfly's values
    std::vector<float> m_halfCos, m_halfSin;
};
