// Fixed-width types of the module. The target is a 32-bit big-endian PowerPC:
// `unsigned long` of the device interfaces is u32 here.
#pragma once
#include <cstddef>
#include <cstdint>

typedef uint8_t u8;
typedef uint16_t u16;
typedef uint32_t u32;
typedef uint64_t u64;
typedef int8_t s8;
typedef int16_t s16;
typedef int32_t s32;
typedef int64_t s64;

// An integer wide enough for a pointer (32 bits on the target, 64 on a 64-bit host).
typedef uintptr_t uptr;

// Explicit big-endian byte access: the processor's byte order on the target.
inline u16 be16_get(const u8* p) { return (u16)((p[0] << 8) | p[1]); }
inline u32 be32_get(const u8* p) {
  return ((u32)p[0] << 24) | ((u32)p[1] << 16) | ((u32)p[2] << 8) | (u32)p[3];
}
inline void be16_put(u8* p, u16 v) { p[0] = (u8)(v >> 8); p[1] = (u8)v; }
inline void be32_put(u8* p, u32 v) {
  p[0] = (u8)(v >> 24); p[1] = (u8)(v >> 16); p[2] = (u8)(v >> 8); p[3] = (u8)v;
}
inline u16 le16_get(const u8* p) { return (u16)(p[0] | (p[1] << 8)); }
inline u32 le32_get(const u8* p) {
  return (u32)p[0] | ((u32)p[1] << 8) | ((u32)p[2] << 16) | ((u32)p[3] << 24);
}
inline void le16_put(u8* p, u16 v) { p[0] = (u8)v; p[1] = (u8)(v >> 8); }
inline void le32_put(u8* p, u32 v) {
  p[0] = (u8)v; p[1] = (u8)(v >> 8); p[2] = (u8)(v >> 16); p[3] = (u8)(v >> 24);
}
