#include "Crc.h"

#include <cmath>

namespace ecc {

namespace {

constexpr CrcTable make_crc_table(u32 width, u32 poly, bool reflected) {
  CrcTable tab{width, poly, reflected, {}};
  const u32 top = 1u << (width - 1);
  const u32 mask = width == 32 ? 0xFFFFFFFFu : (1u << width) - 1u;
  for (u32 v = 0; v < 256; ++v) {
    u32 r = reflected ? v : v << (width - 8);
    for (int i = 0; i < 8; ++i) {
      if (reflected)
        r = (r & 1u) ? (r >> 1) ^ poly : r >> 1;
      else
        r = (r & top) ? ((r << 1) ^ poly) & mask : (r << 1) & mask;
    }
    tab.t[v] = r;
  }
  return tab;
}

struct Table16 {
  u16 t[256];
};
constexpr Table16 narrow(const CrcTable& tab) {
  Table16 n{};
  for (u32 v = 0; v < 256; ++v) n.t[v] = (u16)tab.t[v];
  return n;
}

constexpr CrcTable kCrc32Msb = make_crc_table(32, 0x04C11DB7u, false);
constexpr CrcTable kCrc32Refl = make_crc_table(32, 0xEDB88320u, true);
constexpr CrcTable kCrc32Hcc = make_crc_table(32, 0x84088000u, true);
constexpr CrcTable kCrc16Refl = make_crc_table(16, 0x8408u, true);
constexpr CrcTable kCrc16Msb = make_crc_table(16, 0x8005u, false);
constexpr Table16 kCrctbl = narrow(kCrc16Refl);

u32 swap_bytes(u32 v, u32 width) {
  if (width == 16) return ((v & 0xFFu) << 8) | ((v >> 8) & 0xFFu);
  return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

}  // namespace

const CrcTable& CRC32_04C11DB7 = kCrc32Msb;
const CrcTable& CRC32_REFL_EDB88320 = kCrc32Refl;
const CrcTable& CRC32_REFL_84088000 = kCrc32Hcc;
const CrcTable& CRC16_REFL_8408 = kCrc16Refl;
const CrcTable& CRC16_8005 = kCrc16Msb;

const u32 (&crctab4ZIMG)[256] = kCrc32Msb.t;
const u32 (&rgulCrc32Table)[256] = kCrc32Refl.t;
const u32 (&crc32_table)[256] = kCrc32Refl.t;
const u16 (&crctbl)[256] = kCrctbl.t;

u32 crc_update(const CrcTable& table, u32 reg, const u8* data, u32 length) {
  const u32* t = table.t;
  if (table.reflected) {
    for (u32 i = 0; i < length; ++i) reg = (reg >> 8) ^ t[(reg ^ data[i]) & 0xFFu];
    return reg;
  }
  if (table.width == 32) {
    for (u32 i = 0; i < length; ++i) reg = (reg << 8) ^ t[((reg >> 24) ^ data[i]) & 0xFFu];
    return reg;
  }
  const u32 shift = table.width - 8;
  const u32 mask = (1u << table.width) - 1u;
  for (u32 i = 0; i < length; ++i) reg = ((reg << 8) ^ t[((reg >> shift) ^ data[i]) & 0xFFu]) & mask;
  return reg;
}

u32 crc_compute(const CrcModel& model, const u8* data, u32 length) {
  u32 r = crc_update(*model.table, model.init, data, length) ^ model.xorout;
  return model.swap_result ? swap_bytes(r, model.table->width) : r;
}

// ---- CRCs ----

namespace BBMgr_Skip_PalmOne {

const u32 (&crctab)[256] = kCrc32Msb.t;

void crc32_init() {}

u32 calc_crc(const u8* data, int n) {
  if (n < 4) {
    // A message shorter than the register is its own remainder.
    u32 v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | data[i];
    return v;
  }
  u32 r = ~be32_get(data);
  for (int i = 4; i < n; ++i) r = crctab[r >> 24] ^ ((r << 8) | data[i]);
  return ~r;
}

}  // namespace BBMgr_Skip_PalmOne

namespace BBMgr_BBM_ZIMG {

u32 crc32word(const void* data, u32 length) {
  if (length == 0 || length % 4 != 0) return 0xFFFFFFFFu;
  const u8* p = static_cast<const u8*>(data);
  u32 r = ~be32_get(p);
  for (u32 off = 4; off < length; off += 4) {
    for (int i = 0; i < 4; ++i) r = crctab4ZIMG[r & 0xFFu] ^ (r >> 8);
    r ^= be32_get(p + off);
  }
  return ~r;
}

}  // namespace BBMgr_BBM_ZIMG

namespace BBMgr_HUMAXUBI {

u32 crc32(u32 crc, const u8* data, int n) {
  if (n <= 0) return crc;
  return crc_update(kCrc32Refl, crc, data, (u32)n);
}

}  // namespace BBMgr_HUMAXUBI

namespace BBMgr_MPF_BTTS {

int CalcCRC(const u8* data, u32 length) {
  static const CrcModel model{&kCrc16Msb, 0x4F4Eu, 0, true};
  return (int)crc_compute(model, data, length);
}

}  // namespace BBMgr_MPF_BTTS

namespace BBMgr_Skip_HCC_EFFS {

u32 CRC32Helper(u32 crc, u8 byte) { return crc_update(kCrc32Hcc, crc, &byte, 1); }

u32 CalculateECC_Page63_CRC32(u8* out, const u8* data, u32 length) {
  static const CrcModel model{&kCrc32Hcc, 1u, 0, false};
  u32 r = data ? crc_compute(model, data, length) : 1u;
  le32_put(out, r);
  return r;
}

}  // namespace BBMgr_Skip_HCC_EFFS

// ---- Checksums ----

namespace BBMgr_ICERA {

int CalculateChecksumI4(const u8* data, int length) {
  u32 s = 0;
  for (int g = 0; g < length / 4; ++g) {
    const u8* d = data + 4 * g;
    s += ((u32)d[1] << 16) + ((u32)d[0] << 8) + d[2];
  }
  if (s >= 0x10000u) s = (s & 0xFFFFu) | (s >> 16);
  return (int)~s;
}

}  // namespace BBMgr_ICERA

namespace BBMgr_ADI_HiFFS {

int calc_checksum(const u32* words, int length) {
  const u8* p = reinterpret_cast<const u8*>(words);
  u32 s = 0;
  for (int left = length; left > 0; left -= 4, p += 4) {
    if (left >= 4) {
      s += le32_get(p);
    } else {
      u32 v = 0;
      for (int i = 0; i < left; ++i) v |= (u32)p[i] << (8 * i);
      s += v;
    }
  }
  return (int)s;
}

}  // namespace BBMgr_ADI_HiFFS

namespace BBMgr_GMPF_NFC_IMX28_BBT {

void ComputeCheckSum_IMX28(const u8* data, u8* out, int pos, int count) {
  u32 s = 0;
  for (int i = 0; i < count; ++i) s += data[pos + i];
  le32_put(out, ~s);
}

}  // namespace BBMgr_GMPF_NFC_IMX28_BBT

// ---- Parity bits ----

namespace BBMgrDatalight_v3 {

namespace {
template <typename W>
void insert_parity_bit(const EccHost& host, W& word, int kind, int position) {
  const int bits = (int)(8 * sizeof(W));
  if (position < 0 || position >= bits) {
    host.raise(EXC_CONFIG, __LINE__, "parity bit location invalid");
    return;
  }
  const u32 bit = 1u << position;
  const u32 others = (u32)word & ~bit;
  const u32 c = parity32(others);  // 1 when the other bits hold an odd count
  const bool set = kind == 1 ? c == 0 : c == 1;
  word = (W)(set ? others | bit : others);
}
}  // namespace

void InsertParityBit(const EccHost& host, u16& word, int kind, int position) {
  insert_parity_bit(host, word, kind, position);
}
void InsertParityBit(const EccHost& host, u32& word, int kind, int position) {
  insert_parity_bit(host, word, kind, position);
}

}  // namespace BBMgrDatalight_v3

}  // namespace ecc

u8 CalcBitWiseParity(u8 value, u8 mask) { return (u8)ecc::parity8(value & mask); }

u8 CalcRowParityBits(const char* rows, bool from_start, double step) {
  const double kRows = 512.0;
  if (!(step >= 1.0)) return 0;  // a smaller step (or NaN) would never advance
  double first = from_start ? 0.0 : std::trunc(step);
  const double take = std::ceil(step);
  u8 acc = 0;
  while (first < kRows) {
    const double end = first + take < kRows ? first + take : kRows;
    for (int i = (int)first; i < (int)end; ++i) acc ^= (u8)rows[i];
    first = std::trunc(first + 2.0 * step);
  }
  return acc & 1u;
}
