/*
 * Keeps each distinct page content once and hands out entry indices as references. Intern compares
 * with the last content, then walks the hash bucket's chain, and copies the words into an arena
 * only when nothing matches. Release undoes this at the last reference, keeping both the entry and
 * its space for reuse, so arenas never shrink.
 */
#include "nand/SimPageStore.h"

#include <atomic>
#include <cstring>

namespace {
std::atomic<u64> g_peak_bytes{0};
}

// Entry 0 is a placeholder, which lets index 0 end every chain and mean "none" in m_last and the
// free list. The bucket count must stay a power of two, because Bucket masks with size - 1.
SimPageStore::SimPageStore() : m_entries(1, Entry{0, 1, 0, 0}), m_buckets(1024, 0) {}

u64 SimPageStore::Hash(const u16* words, u32 n) {
  u64 h = 0x9E3779B97F4A7C15ull ^ n;
  u32 i = 0;
  for (; i + 4 <= n; i += 4) {
    u64 v;
    std::memcpy(&v, words + i, 8);
    h = (h ^ v) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 29;
  }
  for (; i < n; ++i) h = (h ^ words[i]) * 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 32;
  return h * 0x9E3779B97F4A7C15ull;
}

u32 SimPageStore::Allocate(u32 words) {
  // Freed space is reused only for the same length; it is never split or merged.
  if (words < m_free_space.size() && !m_free_space[words].empty()) {
    const u32 pos = m_free_space[words].back();
    m_free_space[words].pop_back();
    --m_free_positions;
    return pos;
  }
  if (m_arenas.empty() || m_arena_used + words > (1u << kArenaBits)) {
    m_arenas.emplace_back();
    // Reserving the whole arena keeps the later resize from moving words that Data pointers refer
    // to. A content never straddles two arenas: offset 5 of arena 1 is position 2097152 + 5.
    m_arenas.back().reserve((size_t)1 << kArenaBits);
    m_arena_used = 0;
  }
  std::vector<u16>& arena = m_arenas.back();
  arena.resize(m_arena_used + words);
  const u32 pos = (u32)(m_arenas.size() - 1) << kArenaBits | m_arena_used;
  m_arena_used += words;
  return pos;
}

void SimPageStore::Grow() {
  std::vector<u32> buckets(m_buckets.size() * 2, 0);
  m_buckets.swap(buckets);
  for (u32 r = 1; r < m_entries.size(); ++r) {
    Entry& e = m_entries[r];
    // A free entry's next links the free list, so it must not be put into a bucket.
    if (!e.refs) continue;
    u32& b = Bucket(Hash(Data(r), e.words));
    e.next = b;
    b = r;
  }
}

SimPageStore::Ref SimPageStore::Intern(const u16* words, u32 n) {
  if (m_last && m_entries[m_last].words == n && std::memcmp(Data(m_last), words, n * 2u) == 0) {
    ++m_entries[m_last].refs;
    return m_last;
  }
  const u64 h = Hash(words, n);
  for (u32 r = Bucket(h); r; r = m_entries[r].next) {
    if (m_entries[r].words == n && std::memcmp(Data(r), words, n * 2u) == 0) {
      ++m_entries[r].refs;
      return m_last = r;
    }
  }
  Ref r = m_free_entries;
  if (r) {
    m_free_entries = m_entries[r].next;
  } else {
    r = (Ref)m_entries.size();
    m_entries.push_back(Entry{0, 0, 0, 0});
  }
  const u32 pos = Allocate(n);
  // Taken only after push_back, which may move the entries.
  Entry& e = m_entries[r];
  e.pos = pos;
  e.refs = 1;
  e.words = n;
  std::memcpy(&m_arenas[pos >> kArenaBits][pos & kArenaMask], words, n * 2u);
  u32& b = Bucket(h);
  e.next = b;
  b = r;
  if (m_entries.size() > m_buckets.size()) Grow();
  NoteBytes();
  return m_last = r;
}

void SimPageStore::Release(Ref r) {
  if (!r || --m_entries[r].refs) return;
  Entry& e = m_entries[r];
  for (u32* link = &Bucket(Hash(Data(r), e.words)); *link; link = &m_entries[*link].next) {
    if (*link == r) {
      *link = e.next;
      break;
    }
  }
  if (e.words >= m_free_space.size()) m_free_space.resize(e.words + 1);
  m_free_space[e.words].push_back(e.pos);
  ++m_free_positions;
  e.next = m_free_entries;
  m_free_entries = r;
  // The freed words still lie in the arena, so a stale m_last could match them and revive a free
  // entry.
  if (m_last == r) m_last = 0;
}

u64 SimPageStore::Bytes() const {
  u64 arena_words = m_arenas.empty() ? 0 : ((u64)(m_arenas.size() - 1) << kArenaBits) + m_arena_used;
  return arena_words * 2u + m_entries.size() * sizeof(Entry) + m_buckets.size() * sizeof(u32) +
         m_free_positions * sizeof(u32) + m_table_bytes;
}

void SimPageStore::NoteBytes() {
  const u64 b = Bytes();
  u64 peak = g_peak_bytes.load();
  // A failed exchange reloads peak, so a higher value from another thread's store is kept.
  while (b > peak && !g_peak_bytes.compare_exchange_weak(peak, b)) {
  }
}

u64 SimPageStore::PeakBytes() { return g_peak_bytes.load(); }
void SimPageStore::ResetPeak() { g_peak_bytes.store(0); }
