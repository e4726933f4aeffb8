#pragma once
#include <vector>

// The passes of a mixed-radix transform of one length: a self-sorting (Stockham) sequence of radix-4, 2, 3, 5
// and general odd-radix passes over split real and imaginary arrays, with every rotation factor computed once.
class MixedRadixPlan {
public:
    explicit MixedRadixPlan(int n);

    // The plan of length n for this thread, made on first use and kept among the few most recently used.
    static MixedRadixPlan& forLength(int n);

    int length() const { return m_n; }

    // Transforms n contiguous values in place, unscaled: e^(-2πi jk/n) forward, e^(+2πi jk/n) inverse.
    void transform(float* re, float* im, bool inverse);

    // cos(πk/n) and -sin(πk/n) for k = 0 … n/2: the rotations that split a half-length transform of real data.
    const std::vector<float>& halfTurnCos();
    const std::vector<float>& halfTurnSin();

    // The radices of the passes, in order; their product is the length.
    const std::vector<int>& radices() const { return m_radices; }

private:
    struct Pass {
        int radix;
        int stride;        // s: distance between the values of one butterfly's column
        int groups;        // m: butterflies per column, each with its own rotation
        int twiddleOffset; // first rotation of this pass in m_twiddleRe/Im: (radix - 1) rows of `groups` values
        int rootOffset;    // general odd radix: its radix-th roots of unity in m_rootRe/Im
    };

    template<bool Inverse> void run(float* re, float* im);

    int m_n;
    std::vector<int> m_radices;
    std::vector<Pass> m_passes;
    std::vector<float> m_twiddleRe, m_twiddleIm;   // forward rotations; an inverse pass negates the sines
    std::vector<float> m_rootRe, m_rootIm;
    std::vector<float> m_scratchRe, m_scratchIm;
    std::vector<float> m_oddRe, m_oddIm;           // one general butterfly's inputs
    std::vector<float> m_halfCos, m_halfSin;
};
