// Page contents shared by the devices of a board: each distinct content is held
// once, with a count of the device pages holding it, and only up to its last
// word that is not erased (the rest reads erased). Not thread-safe: one board's
// devices are driven by one bus.
#pragma once
#include <vector>

#include "types.h"

class SimPageStore {
 public:
  typedef u32 Ref;
  static constexpr Ref kErased = 0;  // the page of all ones: nothing held

  SimPageStore();
  SimPageStore(const SimPageStore&) = delete;
  SimPageStore& operator=(const SimPageStore&) = delete;

  // A reference held for the caller to the content words[0..n) (n > 0, the
  // last word not erased).
  Ref Intern(const u16* words, u32 n);
  void Retain(Ref r) {
    if (r) ++m_entries[r].refs;
  }
  void Release(Ref r);
  const u16* Data(Ref r) const { return &m_arenas[m_entries[r].pos >> kArenaBits][m_entries[r].pos & kArenaMask]; }
  u32 Length(Ref r) const { return r ? m_entries[r].words : 0; }

  // The devices' own page tables, counted with the store.
  void AddTableBytes(u64 bytes) {
    m_table_bytes += bytes;
    NoteBytes();
  }
  void SubTableBytes(u64 bytes) { m_table_bytes -= bytes; }
  // Bytes held now: contents, free space kept for reuse and the tables.
  u64 Bytes() const;
  // The most any store of this process has held since ResetPeak.
  static u64 PeakBytes();
  static void ResetPeak();

 private:
  struct Entry {
    u32 pos;    // word position: arena << kArenaBits | offset
    u32 refs;   // 0: free entry
    u32 next;   // next entry of the bucket, or of the free list
    u32 words;
  };
  static constexpr u32 kArenaBits = 21;  // 2 Mi words (4 MiB) per arena
  static constexpr u32 kArenaMask = (1u << kArenaBits) - 1;

  static u64 Hash(const u16* words, u32 n);
  u32& Bucket(u64 hash) { return m_buckets[(u32)(hash >> 32) & (u32)(m_buckets.size() - 1)]; }
  u32 Allocate(u32 words);
  void Grow();
  void NoteBytes();

  std::vector<Entry> m_entries;             // entry 0 stands for the erased page
  u32 m_free_entries = 0;
  std::vector<u32> m_buckets;
  std::vector<std::vector<u16>> m_arenas;
  u32 m_arena_used = 0;                      // words used of the last arena
  std::vector<std::vector<u32>> m_free_space;  // positions of freed contents by length
  u64 m_free_positions = 0;
  u64 m_table_bytes = 0;
  u32 m_last = 0;                            // the last content interned: often the next one too
};
