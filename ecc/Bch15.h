// Boot-ROM BCH code over GF(2^15) (x^15 + x + 1), t = 16: 2080 message bytes,
// 240 parity bits. Field arithmetic of `BCH` works on exponents, 0x7FFF
// standing for the zero element.
#pragma once
#include "types.h"

class BCH {
 public:
  static constexpr int kZero = 0x7FFF;
  // Entry i = alpha^i (i < 32767); entry 32767 = 0.
  static const int (&exp2IntConversionTable)[32768];
  // Exponents of the generator's roots, increasing: the cyclotomic cosets of 1 .. 32.
  static const int (&root)[240];
  // Coefficients of x^15 down to x^0 of the field polynomial.
  static const int pp[16];

  // int2exp[v] = e with alpha^e = v; int2exp[0] = 0x7FFF.
  int int2exp[32768];
  // The generator's coefficients as 0/1, generator[i] for x^i.
  int generator[241];

  BCH();

  // Exponent-form product and sum.
  static int multiply(int a, int b);
  int add(int a, int b) const;
  // out[0 .. deg_a + deg_b] = a(x) * b(x), exponent form, index = power of x.
  void polyMult(const int* a, int deg_a, const int* b, int deg_b, int* out) const;
  // rem[0 .. deg_div - 1] = src(x) mod div(x) over GF(2), arrays of 0/1.
  static void findRemainderGF2(const int* src, int deg_src, const int* div, int deg_div, int* rem);
  // Clears codeword[0 .. 239] and leaves the remainder of the 16880-bit codeword in rem.
  void encode(int* codeword, int* rem) const;
};

// 2080 bytes (bit 0 of each byte first) in, 30 bytes out (the parity from x^0
// up, x^0 in bit 7 of ecc[0]). Builds the module's `BCH` object on the first call.
void CalBootRomEcc(const u8* data, u8* ecc);
