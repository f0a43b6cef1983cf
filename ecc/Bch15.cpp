// Boot-ROM BCH code over GF(2^15).
#include "Bch15.h"

#include <new>

#include "Bch.h"
#include "dbgport.h"

namespace {

constexpr int kOrder = 32767;
constexpr int kCodeBits = 16880;
constexpr int kParityBits = 240;
constexpr int kDataBytes = 2080;

struct Tables {
  int exp[32768];
  int root[240];
  constexpr Tables() : exp(), root() {
    int v = 1;
    for (int i = 0; i < kOrder; ++i) {
      exp[i] = v;
      v <<= 1;
      if (v & 0x8000) v ^= 0x8003;
    }
    exp[kOrder] = 0;
    // Union of the cyclotomic cosets of 1 .. 32, listed in increasing order.
    bool mark[kOrder] = {};
    for (int i = 1; i <= 32; ++i) {
      int e = i;
      for (int j = 0; j < 15; ++j) {
        mark[e] = true;
        e = (2 * e) % kOrder;
      }
    }
    int n = 0;
    for (int e = 0; e < kOrder && n < 240; ++e)
      if (mark[e]) root[n++] = e;
  }
};
constexpr Tables kTables;

}  // namespace

const int (&BCH::exp2IntConversionTable)[32768] = kTables.exp;
const int (&BCH::root)[240] = kTables.root;
const int BCH::pp[16] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1};

BCH::BCH() {
  for (int a = 0; a <= kOrder; ++a) int2exp[exp2IntConversionTable[a]] = a;

  generator[0] = 0;
  for (int i = 1; i <= kParityBits; ++i) generator[i] = kZero;
  int product[kParityBits + 2];
  for (int i = 0; i < kParityBits; ++i) {
    const int factor[2] = {root[i], 0};  // x + alpha^r
    polyMult(generator, i, factor, 1, product);
    for (int j = 0; j < i + 2; ++j) generator[j] = product[j];
  }
  for (int i = 0; i <= kParityBits; ++i) {
    if (generator[i] == kZero)
      generator[i] = 0;
    else if (generator[i] == 0)
      generator[i] = 1;
    else
      dbgprintf("BCH constructor error!\n");
  }
}

int BCH::multiply(int a, int b) {
  if (a == kZero || b == kZero) return kZero;
  return (a + b) % kZero;
}

int BCH::add(int a, int b) const {
  return int2exp[exp2IntConversionTable[a & 0x7FFF] ^ exp2IntConversionTable[b & 0x7FFF]];
}

void BCH::polyMult(const int* a, int deg_a, const int* b, int deg_b, int* out) const {
  for (int i = 0; i <= deg_a + deg_b; ++i) out[i] = kZero;
  for (int i = 0; i <= deg_a; ++i)
    for (int j = 0; j <= deg_b; ++j) out[i + j] = add(out[i + j], multiply(a[i], b[j]));
}

void BCH::findRemainderGF2(const int* src, int deg_src, const int* div, int deg_div, int* rem) {
  if (deg_div <= 0) return;
  if (deg_src < deg_div) {
    for (int i = 0; i < deg_div; ++i) rem[i] = i <= deg_src ? src[i] : 0;
    return;
  }
  const int base = deg_src - deg_div + 1;  // lowest coefficient loaded
  for (int i = 0; i < deg_div; ++i) rem[i] = src[base + i];
  for (int p = base - 1; p >= 0; --p) {
    const int fb = rem[deg_div - 1];
    for (int i = deg_div - 1; i >= 1; --i) rem[i] = rem[i - 1] ^ (fb & div[i]);
    rem[0] = fb ^ src[p];
  }
}

void BCH::encode(int* codeword, int* rem) const {
  for (int i = 0; i < kParityBits; ++i) codeword[i] = 0;
  findRemainderGF2(codeword, kCodeBits - 1, generator, kParityBits, rem);
}

namespace {

alignas(BCH) unsigned char g_bch_storage[sizeof(BCH)];
bool g_bch_built = false;

BCH* ModuleBch() {
  if (!g_bch_built) {
    g_bch_built = true;
    new (g_bch_storage) BCH();
  }
  return std::launder(reinterpret_cast<BCH*>(g_bch_storage));
}

// The core's form of the object's generator. The division above adds a
// coefficient only through (fb AND div[i]) with fb = 0 or 1, and never reads
// div[0] (taken as 1): bit 0 of each coefficient is what counts.
ecc::bch::Generator CoreGenerator(const BCH& b) {
  u8 c[kParityBits + 1];
  for (int i = 0; i <= kParityBits; ++i) c[i] = (u8)(b.generator[i] & 1);
  c[0] = 1;
  c[kParityBits] = 1;
  return ecc::bch::Generator(c, kParityBits);
}

}  // namespace

void CalBootRomEcc(const u8* data, u8* ecc) {
  BCH* b = ModuleBch();
  static const ecc::bch::Generator gen = CoreGenerator(*b);
  ecc::bch::Encoder enc(gen);
  enc.UpdateReflected(data, kDataBytes);
  enc.PackLowFirst(ecc, kParityBits / 8, true);
}
